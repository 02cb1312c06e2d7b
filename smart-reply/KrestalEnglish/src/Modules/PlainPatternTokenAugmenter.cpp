/*
 * Copies the rules' plain pattern table into a hash map once. For each document it lowers the
 * ASCII letters of every token's text, looks that text up, and merges the symbols of the single
 * matching prototype into the token. Bytes outside A-Z are compared as they are, so only ASCII
 * case differences are bridged. Tokens with no entry are left untouched.
 */
#include "Modules/PlainPatternTokenAugmenter.h"

#include "Token/InvariantCheck.h"

namespace qzu {
namespace vrmal {
namespace oxa {

std::shared_ptr<PlainPatternTokenAugmenter> PlainPatternTokenAugmenter::from_plaintext_patterns(
    const PatternMappings_ptr& patterns) {
  auto augmenter = std::make_shared<PlainPatternTokenAugmenter>();
  for (const auto& pattern : *patterns) augmenter->patterns_[pattern.first] = pattern.second;
  return augmenter;
}

void PlainPatternTokenAugmenter::run(TokenFactory* /*factory*/, TokenDoc_ptr doc) const {
  const std::string& text = doc->text;
  for (Token* token : doc->tokens) {
    // Throws std::out_of_range for a token that begins past the end of the text.
    std::string key = text.substr(static_cast<size_t>(static_cast<int64_t>(token->begin)),
                                  static_cast<size_t>(static_cast<int64_t>(token->end) - token->begin));
    for (char& c : key) {
      // Only A-Z are shifted, so "HeLLo" becomes "hello" and every other byte, non-ASCII ones
      // included, is kept.
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    auto r = patterns_.find(key);
    if (r == patterns_.end()) continue;
    OXA_CHECK(r->second->size() == 1);
    // The prototype's symbols are added on top of the token's own; none are removed.
    merge_features(r->second->front(), token);
  }
}

void merge_features(const TokenPrototype& prototype, TokenPtr t) {
  const FeatureSet& s = prototype.symbols;
  OXA_CHECK(s.get_features_size() == t->symbols()->get_features_size());
  for (int k = 0; k < s.get_features_size(); ++k) {
    // Feature position k of the prototype is added as FeatureType k, so both sets must list their
    // positions in the same order.
    for (int symbol : s[k]) t->add_feature_value(static_cast<FeatureSet::FeatureType>(k), symbol);
  }
}

}  // namespace oxa
}  // namespace vrmal
}  // namespace qzu
