#include "AutomatonsCascade/TokenSource.h"

#include <algorithm>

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
}

void TokenSource::initial_tokens(TokenFactory* factory, TokenDoc_ptr doc) {
  const int length = static_cast<int>(doc->text.size());
  doc->tokens.push_back(beginning_sentinel);
  doc->tokens.push_back(factory->make_token(&factory->beginning_symbols, 0, 0));
  doc->tokens.push_back(factory->make_token(&factory->end_symbols, length, length));
  doc->tokens.push_back(end_sentinel);
  tokens = doc->tokens;
}

void TokenSource::next_layer() {
  // The order of cmp_token_ptrs; the sort makes the same comparisons, so tokens that are
  // equal in position keep the order they always had.
  std::sort(tokens.begin(), tokens.end(), TokenPositionOrder());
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

void TokenSource::add_token(Token* token) { tokens.push_back(token); }

}  // namespace oxa
}  // namespace vrmal
}  // namespace qzu
