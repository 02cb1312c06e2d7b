#include "AutomatonsCascade/TokenSource.h"

#include <algorithm>
#include <cstdint>

#include "Token/InvariantCheck.h"

namespace qzu {
namespace vrmal {
namespace oxa {

const int TokenSource::kBeginningSentinelBegin;
const int TokenSource::kBeginningSentinelEnd;
const int TokenSource::kEndSentinelBegin;
const int TokenSource::kEndSentinelEnd;

TokenSource::TokenSource(TokenFactory* factory)
    : beginning_sentinel(factory->make_token(&factory->wildcard_symbols, kBeginningSentinelBegin,
                                             kBeginningSentinelEnd)),
      end_sentinel(
          factory->make_token(&factory->wildcard_symbols, kEndSentinelBegin, kEndSentinelEnd)),
      current_layer_tokens(0) {
  tokens.push_back(beginning_sentinel);
  tokens.push_back(end_sentinel);
  keyed_tokens.push_back(keyed(beginning_sentinel));
  keyed_tokens.push_back(keyed(end_sentinel));
}

void TokenSource::initial_tokens(TokenFactory* factory, TokenDoc_ptr doc) {
  const int length = static_cast<int>(doc->text.size());
  doc->tokens.push_back(beginning_sentinel);
  doc->tokens.push_back(factory->make_token(&factory->beginning_symbols, 0, 0));
  doc->tokens.push_back(factory->make_token(&factory->end_symbols, length, length));
  doc->tokens.push_back(end_sentinel);
  tokens = doc->tokens;
  keyed_tokens.clear();
  keyed_tokens.reserve(tokens.size());
  for (Token* token : tokens) keyed_tokens.push_back(keyed(token));
}

TokenSource::PositionKey TokenSource::keyed(Token* token) {
  // Flipping the sign bit maps int order onto unsigned order.
  const uint64_t begin = static_cast<uint32_t>(token->begin) ^ 0x80000000u;
  const uint64_t end = static_cast<uint32_t>(token->end) ^ 0x80000000u;
  FirstSymbols first{-1, Token::WILDCARD};
  const FeatureSet* set = token->symbols();
  if (set->get_features_size() > 0) {
    const Feature& symbols = (*set)[0];
    first.count = static_cast<int>(symbols.size());
    if (!symbols.empty()) first.first = symbols[0];
  }
  return PositionKey{(begin << 32) | end, token, first};
}

TokenSource::FirstSymbols TokenSource::first_symbols(size_t index) const {
  OXA_CHECK(index < current_layer_tokens);
  return keyed_tokens[index].first;
}

void TokenSource::next_layer() {
  // The order of cmp_token_ptrs. The sort runs over the packed positions kept next to the
  // pointers rather than reading every token on every comparison; it makes the very same
  // comparisons and moves as sorting the pointers would, so tokens that are equal in
  // position end up in the order they always had.
  std::sort(keyed_tokens.begin(), keyed_tokens.end(),
            [](const PositionKey& a, const PositionKey& b) { return a.key < b.key; });
  for (size_t k = 0; k < tokens.size(); ++k) tokens[k] = keyed_tokens[k].token;
  current_layer_tokens = static_cast<unsigned>(tokens.size());
}

Token* TokenSource::get_token(size_t index) const {
  OXA_CHECK(index < current_layer_tokens);
  return tokens[index];
}

void TokenSource::range_after(int token_index, size_t* first, size_t* last) const {
  OXA_CHECK(token_index < (long)tokens.size());
  OXA_CHECK(token_index >= 0);
  const int a = tokens[static_cast<size_t>(token_index)]->end;
  size_t f = static_cast<size_t>(token_index) + 1;
  while (f < tokens.size() && tokens[f]->begin < a) ++f;
  size_t l = f;
  while (l < tokens.size() && tokens[l]->begin == a) ++l;
  *first = f;
  *last = l;
}

void TokenSource::tokens_after(int token_index, std::vector<int>* indices) const {
  size_t first = 0, last = 0;
  range_after(token_index, &first, &last);
  for (size_t k = first; k < last; ++k) indices->push_back(static_cast<int>(k));
}

void TokenSource::tokens_after(int token_index, std::vector<Token*>* out) const {
  size_t first = 0, last = 0;
  range_after(token_index, &first, &last);
  for (size_t k = first; k < last; ++k) out->push_back(tokens[k]);
}

void TokenSource::add_token(Token* token) {
  tokens.push_back(token);
  keyed_tokens.push_back(keyed(token));
}

}  // namespace oxa
}  // namespace vrmal
}  // namespace qzu
