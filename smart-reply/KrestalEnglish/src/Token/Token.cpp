/*
 * Gives tokens their identity symbol and lets a token grow its own symbol lists by copy on write
 * through its envelope, leaving the factory's shared sets untouched.
 */
#include "Token/Token.h"

#include <algorithm>
#include <utility>

#include "Token/InvariantCheck.h"

namespace qzu {
namespace vrmal {
namespace oxa {

const int Token::WILDCARD;

Token::Token(const FeatureSet* symbols, int begin_, int end_)
    : begin(begin_), end(end_), features(symbols) {}

Token::Token(FlyweightEnvelope<FeatureSet>&& owned_symbols, int begin_, int end_, std::string type_)
    : begin(begin_), end(end_), type(std::move(type_)), features(std::move(owned_symbols)) {}

Token::~Token() {}

int Token::id_symbol() const {
  const FeatureSet* set = symbols();
  // A set with no positions or an empty ID list says nothing about identity, so the wildcard is
  // returned.
  if (set->get_features_size() == 0 || (*set)[FeatureSet::ID].empty()) return WILDCARD;
  return (*set)[FeatureSet::ID][0];
}

void Token::add_feature_value(FeatureSet::FeatureType ft, int value) {
  FeatureSet* own = features.mutable_object();
  OXA_CHECK(static_cast<int>(ft) >= 0 && static_cast<int>(ft) < own->get_features_size());
  Feature& cur_feature = (*own)[ft];
  OXA_CHECK(cur_feature.size() > 0);
  // Example: {-1} plus 7 gives {7}; {7} plus 9 gives {7, 9}; {7, 9} plus 7 stays as it is.
  if (cur_feature[0] == WILDCARD) {
    OXA_CHECK(cur_feature.size() == 1);
    cur_feature[0] = value;
    return;
  }
  if (std::find(cur_feature.begin(), cur_feature.end(), value) == cur_feature.end()) {
    cur_feature.push_back(value);
  }
}

bool cmp_token_ptrs(Token* const& a, Token* const& b) { return TokenPositionOrder()(a, b); }

}  // namespace oxa
}  // namespace vrmal
}  // namespace qzu
