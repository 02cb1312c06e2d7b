#ifndef LUMIVEX_AUTOREPLY_AUTO_REPLY_ENGINE_H
#define LUMIVEX_AUTOREPLY_AUTO_REPLY_ENGINE_H

#include <memory>
#include <string>
#include <vector>

#include "Lumivex/Annotation.h"
#include "Lumivex/Reply.h"
#include "Lumivex/ReplyModules.h"
#include "Lumivex/ReplyScenario.h"

namespace Lumivex {

class PersonalCorpusApplier;

// The reply pipeline of one language: analyse the message, let the generators propose scenarios,
// let the personal corpus rewrite their wording, rank them and hand out at most ten replies. The
// modules are installed by a concrete engine (EnglishAutoReplyEngine); the registry calls init once
// and then findReply and notifyReply. Used from one thread at a time.
class AutoReplyEngine {
 public:
  AutoReplyEngine() = default;
  virtual ~AutoReplyEngine() = default;

  // Initialises the analyzer, the generators in order, the ranker and the personal corpus
  // applier; stops at the first failure with its log line (a missing analyzer, generator or ranker
  // fails like one whose init returned false). True once all succeeded.
  virtual bool init();
  virtual bool isInit() const { return initialised_; }
  // Appends the replies for `message` to `replies` (existing entries count towards the ten and
  // suppress equal texts); true when `replies` is not empty afterwards. When `annotation` is not
  // null it receives the message's annotation.
  virtual bool findReply(const std::string& sender, const std::string& message,
                         std::vector<Reply>& replies, Annotation* annotation);
  // Lets the generators and the personal corpus learn from the reply the user sent.
  virtual void notifyReply(const std::string& sender, const std::string& message,
                           const std::string& reply, Annotation* annotation);
  // Does nothing.
  virtual void notifyReply(const std::string& sender, const std::string& message,
                           const Reply& reply, Annotation* annotation);

  void setModules(std::shared_ptr<_IMessageAnalyzer> analyzer,
                  std::vector<std::shared_ptr<_ICandidateReplyGenerator>> generators,
                  std::shared_ptr<_IReplyRanker> ranker);
  void addReplyGenerator(std::shared_ptr<_ICandidateReplyGenerator> generator);
  void setPersonalCorpusApplier(std::shared_ptr<PersonalCorpusApplier> applier);
  const std::shared_ptr<PersonalCorpusApplier>& personalCorpusApplier() const {
    return personalCorpusApplier_;
  }

  // The first text of each scenario list, in order, skipping texts that begin with "Select" and
  // texts already in `replies`, up to ten replies in all.
  void convertToReply(std::vector<ReplyScenario>& scenarios, std::vector<Reply>& replies);

 private:
  bool initialised_ = false;
  int maxReplies_ = 10;
  std::shared_ptr<_IMessageAnalyzer> analyzer_;
  std::vector<std::shared_ptr<_ICandidateReplyGenerator>> generators_;
  std::shared_ptr<_IReplyRanker> ranker_;
  std::shared_ptr<PersonalCorpusApplier> personalCorpusApplier_;
};

}  // namespace Lumivex

#endif  // LUMIVEX_AUTOREPLY_AUTO_REPLY_ENGINE_H
