#ifndef KRESTAL_AUTOMATONS_CASCADE_TOKEN_SOURCE_H
#define KRESTAL_AUTOMATONS_CASCADE_TOKEN_SOURCE_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Token/InvariantCheck.h"
#include "Token/TokenDoc.h"
#include "Token/TokenFactory.h"

namespace qzu {
namespace vrmal {
namespace oxa {

// The token lattice as the cascade sees it: the current layer (every token, sorted by begin
// then end, between two sentinels that bound every scan) followed by the tokens emitted while
// the current automaton runs.
class TokenSource {
 public:
  // Begin and end of the sentinels.
  static const int kBeginningSentinelBegin = -10;
  static const int kBeginningSentinelEnd = 0;
  static const int kEndSentinelBegin = 2000000000;
  static const int kEndSentinelEnd = 2000000001;

  // Makes the two sentinels; the list is [beginning sentinel, end sentinel], no layer yet.
  explicit TokenSource(TokenFactory* factory);
  virtual ~TokenSource() {}

  // Appends to the document's list the beginning sentinel, a beginning token [0,0), an end token
  // [L,L) (L the text's byte length) and the end sentinel, then takes a copy of that list.
  void initial_tokens(TokenFactory* factory, TokenDoc_ptr doc);

  // Sorts every token into the new layer.
  void next_layer();

  // Token number index of the current layer.
  Token* get_token(size_t index) const;

  // The run [first, last) of tokens after token_index that begin exactly where it ends.
  void range_after(int token_index, size_t* first, size_t* last) const;
  void tokens_after(int token_index, std::vector<int>* indices) const;
  void tokens_after(int token_index, std::vector<Token*>* out) const;

  virtual void add_token(Token* token);

  // What the cascade's start test reads of a token: the number of symbols at its position 0
  // (-1 when it has no positions) and the first kInline of them.
  struct FirstSymbols {
    static const int kInline = 4;
    int count;
    int symbols[kInline];
  };
  // Those of token number index of the current layer, recorded when the token entered the
  // source (tokens do not change while the cascade runs), so reading them touches no token.
  const FirstSymbols& first_symbols(size_t index) const {
    OXA_CHECK(index < current_layer_tokens);
    return first_symbols_[index];
  }

  const std::vector<Token*>& get_tokens() const { return tokens; }
  size_t get_current_layer_tokens() const { return current_layer_tokens; }
  Token* get_beginning_sentinel() const { return beginning_sentinel; }
  Token* get_end_sentinel() const { return end_sentinel; }

 private:
  // A position in `tokens` with the token's begin and end packed into one number that orders
  // as (begin, end) does.
  struct SortEntry {
    uint64_t key;
    size_t index;
  };
  // Appends token's packed position and first symbols to the lists kept beside `tokens`.
  void describe(const Token* token);

  Token* beginning_sentinel;
  Token* end_sentinel;
  std::vector<Token*> tokens;
  unsigned current_layer_tokens;
  // Entry for entry beside `tokens`: packed positions and first symbols, so that sorting a
  // layer and testing start tokens read no token.
  std::vector<uint64_t> keys_;
  std::vector<FirstSymbols> first_symbols_;
  // Scratch space of next_layer, kept to save allocations.
  std::vector<SortEntry> order_;
  std::vector<Token*> sorted_tokens_;
  std::vector<uint64_t> sorted_keys_;
  std::vector<FirstSymbols> sorted_first_symbols_;
};

}  // namespace oxa
}  // namespace vrmal
}  // namespace qzu

#endif  // KRESTAL_AUTOMATONS_CASCADE_TOKEN_SOURCE_H
