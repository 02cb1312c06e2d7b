#ifndef LUMIVEX_AUTOREPLY_SMART_REPLY_API_WRAPPER_H
#define LUMIVEX_AUTOREPLY_SMART_REPLY_API_WRAPPER_H

#include <string>
#include <vector>

namespace Lumivex {

// The plug-in's API object as the host sees it. The host obtains one from the exported `create`,
// calls openEngine once with the engine's data directory and the user's personal directory (which
// ends in "/", or is empty for no personalisation), then findReply for each incoming message and
// notify for each reply the user sent, then closeEngine, and releases it with `destroy`. Results
// are 1 for success and 0 otherwise.
//
// One caller at a time per process. The plug-in is single-threaded: a call into it (`create`,
// `destroy`, any member of any API object, the exported logger settings) must return before the
// next one starts anywhere in the process, also when the two calls go to different API objects.
// Objects share process-wide state: the engine logger's minimum level (every `create` resets it
// to errors) and file filter, the extraction engine's token printer (every openEngine replaces
// it), and tables built on first use. A host that serves two chats at once, with one object
// each, on two threads, holds one lock of its own around every call into the plug-in. Which
// thread makes a call does not matter.
//
// The plug-in carries its own SQLCipher for the personal database, with its symbols kept local:
// the host may link or load its own SQLite or SQLCipher, before or after the plug-in. The
// personal database file (PERSONAL_DIR "personal_en_US.db") is created owner-only (0600); a link
// at that name is followed to an existing database, but never to create one.
//
// The plug-in registers nothing process-wide and binds its own names inside itself: a host may
// load a second copy of it (another path), after unloading the first or beside it.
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
