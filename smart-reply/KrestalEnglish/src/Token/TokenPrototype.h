#ifndef KRESTAL_TOKEN_TOKEN_PROTOTYPE_H
#define KRESTAL_TOKEN_TOKEN_PROTOTYPE_H

#include <string>
#include <utility>
#include <vector>

#include "Token/FeatureSet.h"

namespace qzu {
namespace vrmal {
namespace oxa {

// Template of a token that a rule emits: its symbol lists (a list may hold several
// alternatives) and the rule's type name. Emitted tokens point at these symbols.
struct TokenPrototype {
  TokenPrototype(FeatureSet symbols_, std::string type_)
      : symbols(std::move(symbols_)), type(std::move(type_)) {}

  FeatureSet symbols;
  std::string type;
};

typedef std::vector<TokenPrototype> TokenPrototypes;

}  // namespace oxa
}  // namespace vrmal
}  // namespace qzu

#endif  // KRESTAL_TOKEN_TOKEN_PROTOTYPE_H
