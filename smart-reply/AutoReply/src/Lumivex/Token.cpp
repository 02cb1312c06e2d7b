/*
 * Looks up and stores a token's named attributes.
 */
#include "Lumivex/Token.h"

namespace Lumivex {

const std::string& Token::getAttribute(const std::string& key) const {
  // A function-local static, so the returned reference stays valid after the call for every
  // missing key.
  static const std::string kEmpty;
  auto found = attributes.find(key);
  return found == attributes.end() ? kEmpty : found->second;
}

void Token::addAttribute(const std::string& key, const std::string& value) {
  // operator[] inserts or overwrites, so the last call for a key wins.
  attributes[key] = value;
}

}  // namespace Lumivex
