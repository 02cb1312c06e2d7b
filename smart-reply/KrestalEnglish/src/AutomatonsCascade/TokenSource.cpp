/*
 * Holds a cascade layer's tokens with, at each index, a packed position key and the first
 * position's symbols, kept parallel by describe on every insertion. initial_tokens seeds a
 * document with sentinels and boundary tokens, and add_token appends. next_layer sorts all three
 * lists by position and opens them to get_token. range_after finds the tokens that start where a
 * given token ends.
 */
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
const int TokenSource::FirstSymbols::kInline;

TokenSource::TokenSource(TokenFactory* factory)
    : beginning_sentinel(factory->make_token(&factory->wildcard_symbols, kBeginningSentinelBegin,
                                             kBeginningSentinelEnd)),
      end_sentinel(
          factory->make_token(&factory->wildcard_symbols, kEndSentinelBegin, kEndSentinelEnd)),
      current_layer_tokens(0) {
  tokens.push_back(beginning_sentinel);
  tokens.push_back(end_sentinel);
  describe(beginning_sentinel);
  describe(end_sentinel);
}

void TokenSource::initial_tokens(TokenFactory* factory, TokenDoc_ptr doc) {
  const int length = static_cast<int>(doc->text.size());
  doc->tokens.push_back(beginning_sentinel);
  // Zero-width boundary tokens at the text's start and end; for a 12-character text they span
  // [0,0] and [12,12].
  doc->tokens.push_back(factory->make_token(&factory->beginning_symbols, 0, 0));
  doc->tokens.push_back(factory->make_token(&factory->end_symbols, length, length));
  doc->tokens.push_back(end_sentinel);
  tokens = doc->tokens;
  // Rebuilt from scratch so index k of keys_ and first_symbols_ describes tokens[k] again.
  keys_.clear();
  first_symbols_.clear();
  for (const Token* token : tokens) describe(token);
}

void TokenSource::describe(const Token* token) {
  // Flipping the sign bit maps int order onto unsigned order.
  const uint64_t begin = static_cast<uint32_t>(token->begin) ^ 0x80000000u;
  // Example: begin -1 gives 0x7FFFFFFF and begin 0 gives 0x80000000, so with begin in the high
  // half and end in the low, unsigned key order is begin first, then end.
  const uint64_t end = static_cast<uint32_t>(token->end) ^ 0x80000000u;
  keys_.push_back((begin << 32) | end);
  // count stays -1 for a token without positions; slots past the symbol count stay wildcard.
  FirstSymbols first{-1, {Token::WILDCARD, Token::WILDCARD, Token::WILDCARD, Token::WILDCARD}};
  const FeatureSet* set = token->symbols();
  if (set->get_features_size() > 0) {
    const Feature& symbols = (*set)[0];
    first.count = static_cast<int>(symbols.size());
    for (int k = 0; k < first.count && k < FirstSymbols::kInline; ++k) {
      first.symbols[k] = symbols[static_cast<size_t>(k)];
    }
  }
  first_symbols_.push_back(first);
}

void TokenSource::next_layer() {
  // The order of cmp_token_ptrs. The sort runs over the packed positions with each entry's
  // place rather than over the tokens; its comparisons give the same answers in the same
  // sequence as on the pointers, so it makes the same permutation, and tokens that are
  // equal in position end up in the order they always had. The lists beside `tokens`
  // follow that permutation.
  const size_t n = tokens.size();
  order_.resize(n);
  for (size_t k = 0; k < n; ++k) order_[k] = SortEntry{keys_[k], k};
  std::sort(order_.begin(), order_.end(),
            [](const SortEntry& a, const SortEntry& b) { return a.key < b.key; });
  sorted_tokens_.resize(n);
  sorted_keys_.resize(n);
  sorted_first_symbols_.resize(n);
  for (size_t k = 0; k < n; ++k) {
    const size_t from = order_[k].index;
    sorted_tokens_[k] = tokens[from];
    sorted_keys_[k] = order_[k].key;
    sorted_first_symbols_[k] = first_symbols_[from];
  }
  tokens.swap(sorted_tokens_);
  keys_.swap(sorted_keys_);
  first_symbols_.swap(sorted_first_symbols_);
  // Tokens added after this call lie at or past current_layer_tokens, so get_token refuses them
  // until the next sort.
  current_layer_tokens = static_cast<unsigned>(n);
}

Token* TokenSource::get_token(size_t index) const {
  OXA_CHECK(index < current_layer_tokens);
  return tokens[index];
}

void TokenSource::range_after(int token_index, size_t* first, size_t* last) const {
  OXA_CHECK(token_index < (long)tokens.size());
  OXA_CHECK(token_index >= 0);
  // Relies on begin order: skips tokens starting before this one's end, then takes the run
  // starting exactly there; for spans [0,3],[0,5],[3,4],[3,6],[5,7] and index 0 the range is
  // [2,4).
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
  describe(token);
}

}  // namespace oxa
}  // namespace vrmal
}  // namespace qzu
