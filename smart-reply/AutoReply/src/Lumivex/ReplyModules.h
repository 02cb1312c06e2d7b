#ifndef LUMIVEX_AUTOREPLY_REPLY_MODULES_H
#define LUMIVEX_AUTOREPLY_REPLY_MODULES_H

#include <string>
#include <vector>

#include "Lumivex/Annotation.h"
#include "Lumivex/ReplyScenario.h"

namespace Lumivex {

// Analyses a message into its annotation.
class _IMessageAnalyzer {
 public:
  virtual ~_IMessageAnalyzer() = default;
  virtual bool init() { return true; }
  virtual void analyze(const std::string& sender, const std::string& message,
                       Annotation& annotation) const = 0;
};

// Proposes reply scenarios for an analysed message, and may learn from the reply that was sent.
class _ICandidateReplyGenerator {
 public:
  virtual ~_ICandidateReplyGenerator() = default;
  virtual bool init() { return true; }
  // Adds scenarios to `out`.
  virtual void generate(const std::string& sender, const std::string& message,
                        const Annotation& annotation, std::vector<ReplyScenario>& out) const = 0;
  virtual void update(const std::string& /*sender*/, const std::string& /*message*/,
                      const Annotation& /*messageAnnotation*/, const std::string& /*reply*/,
                      const Annotation& /*replyAnnotation*/) {}
};

// Orders the proposed scenarios.
class _IReplyRanker {
 public:
  virtual ~_IReplyRanker() = default;
  virtual bool init() { return true; }
  virtual void rank(std::vector<ReplyScenario>& scenarios) const = 0;
};

}  // namespace Lumivex

#endif  // LUMIVEX_AUTOREPLY_REPLY_MODULES_H
