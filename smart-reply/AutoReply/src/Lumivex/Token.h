#ifndef LUMIVEX_AUTOREPLY_TOKEN_H
#define LUMIVEX_AUTOREPLY_TOKEN_H

#include <map>
#include <string>

namespace Lumivex {

// One span of an annotation's text, [begin, end) in bytes, with named attributes (the rule-engine
// bridge writes "ne" and "cls"). Copied by value.
class Token {
 public:
  Token() = default;
  virtual ~Token() = default;

  // The value under `key`, or an empty text when the key is absent; never inserts.
  const std::string& getAttribute(const std::string& key) const;
  // Stores `value` under `key`, replacing an earlier value.
  void addAttribute(const std::string& key, const std::string& value);

  int begin = 0;
  int end = 0;
  std::map<std::string, std::string> attributes;
};

}  // namespace Lumivex

#endif  // LUMIVEX_AUTOREPLY_TOKEN_H
