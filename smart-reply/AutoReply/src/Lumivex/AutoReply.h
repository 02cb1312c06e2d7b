#ifndef LUMIVEX_AUTOREPLY_AUTO_REPLY_H
#define LUMIVEX_AUTOREPLY_AUTO_REPLY_H

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Lumivex/Annotation.h"
#include "Lumivex/AutoReplyEngine.h"
#include "Lumivex/LanguageType.h"
#include "Lumivex/Reply.h"

namespace Lumivex {

// The reply engines by language, at most one each; the registry shares their ownership.
class AutoReply {
 public:
  AutoReply() = default;
  virtual ~AutoReply() = default;

  // Registers `engine` for `language` (replacing an earlier one) and initialises it unless it
  // already is; the result of that initialisation. The engine stays registered either way.
  bool addEngine(LanguageType language, std::shared_ptr<AutoReplyEngine>& engine);
  // True when an engine was registered and is now removed.
  bool removeEngine(LanguageType language);
  // The engine's replies for the message; false with "Unloaded Engine" when there is no engine.
  bool findReply(LanguageType language, const std::string& sender, const std::string& message,
                 std::vector<Reply>& replies, Annotation* annotation);
  // Passes the reply the user sent to the engine.
  void notifyReply(LanguageType language, const std::string& sender, const std::string& message,
                   const std::string& reply);
  void notifyReply(LanguageType language, const std::string& sender, const std::string& message,
                   const Reply& reply);

 private:
  std::map<LanguageType, std::shared_ptr<AutoReplyEngine>> engines_;
};

}  // namespace Lumivex

#endif  // LUMIVEX_AUTOREPLY_AUTO_REPLY_H
