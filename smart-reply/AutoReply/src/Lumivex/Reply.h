#ifndef LUMIVEX_AUTOREPLY_REPLY_H
#define LUMIVEX_AUTOREPLY_REPLY_H

#include <string>
#include <vector>

namespace Lumivex {

// One suggested reply: its text and a list of alternative texts (empty in every reply the engine
// makes). The two integers are zeroed by every constructor and only copied afterwards.
class Reply {
 public:
  Reply() = default;
  explicit Reply(const std::string& text) : text(text) {}
  virtual ~Reply() = default;

  const std::string& getText() const { return text; }

  int reserved1 = 0;
  int reserved2 = 0;
  std::string text;
  std::vector<std::string> alternatives;
};

}  // namespace Lumivex

#endif  // LUMIVEX_AUTOREPLY_REPLY_H
