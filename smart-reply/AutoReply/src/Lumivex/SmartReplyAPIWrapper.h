#ifndef LUMIVEX_AUTOREPLY_SMART_REPLY_API_WRAPPER_H
#define LUMIVEX_AUTOREPLY_SMART_REPLY_API_WRAPPER_H

#include <string>
#include <vector>

namespace Lumivex {

// The plug-in's API object as the host sees it. The host obtains one from the exported `create`,
// calls openEngine once with the engine's data directory and the user's personal directory (which
// ends in "/", or is empty for no personalisation), then findReply for each incoming message and
// notify for each reply the user sent, then closeEngine, and releases it with `destroy`. Results
// are 1 for success and 0 otherwise. One thread at a time.
class SmartReplyAPIWrapper {
 public:
  virtual ~SmartReplyAPIWrapper() = default;
  // The language code of the object ("en_US").
  virtual const std::string& getLanguage() const = 0;
  virtual int openEngine(const std::string& dataDir, const std::string& personalDir) = 0;
  virtual int closeEngine() = 0;
  // Appends the suggestions for `message` from `sender` to `replies`; 1 when the engine found any.
  // `unused` is not read.
  virtual int findReply(const std::string& unused, const std::string& sender,
                        const std::string& message, std::vector<std::string>& replies) const = 0;
  // Learns from the reply the user sent to `sender`; always 0. `unused` and `flag` are not read.
  virtual int notify(const std::string& unused, const std::string& sender,
                     const std::string& message, const std::string& reply, bool flag) = 0;
};

}  // namespace Lumivex

extern "C" {
// A new API object for "en_US"; release it with destroy.
Lumivex::SmartReplyAPIWrapper* create();
// Deletes an object made by create; null is ignored.
void destroy(Lumivex::SmartReplyAPIWrapper* api);
}

#endif  // LUMIVEX_AUTOREPLY_SMART_REPLY_API_WRAPPER_H
