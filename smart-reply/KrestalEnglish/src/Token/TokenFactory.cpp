/*
 * Sets up the token pool of one recognition and the shared wildcard, word, separator, filler,
 * beginning and end symbol sets, and builds tokens only over sets of the agreed width.
 */
#include "Token/TokenFactory.h"

#include "Token/InvariantCheck.h"

namespace qzu {
namespace vrmal {
namespace oxa {

const int TokenFactory::word_token;
const int TokenFactory::separator_token;
const int TokenFactory::filler_token;
const int TokenFactory::emoticon_token;
const int TokenFactory::beginning_token;
const int TokenFactory::end_token;

namespace {
// A negative count would make the sets below meaningless; refuse it up front.
unsigned checked_count(int n_symbols) {
  OXA_CHECK(n_symbols >= 1);
  return static_cast<unsigned>(n_symbols);
}
}  // namespace

TokenFactory::TokenFactory(int n_symbols_)
    : n_symbols(n_symbols_),
      pool(MemoryPool<Token>::kDefaultBlockSize),
      wildcard_symbols(checked_count(n_symbols_), Token::WILDCARD),
      word_symbols(checked_count(n_symbols_), word_token),
      separator_symbols(checked_count(n_symbols_), separator_token),
      filler_symbols(checked_count(n_symbols_), filler_token),
      beginning_symbols(checked_count(n_symbols_), beginning_token),
      end_symbols(checked_count(n_symbols_), end_token) {}

Token* TokenFactory::make_token(const FeatureSet* symbols, int begin, int end) {
  // Every token of the factory thus has exactly n_symbols positions, the same width as the shared
  // sets.
  OXA_CHECK(symbols->get_features_size() == n_symbols);
  return pool.construct(symbols, begin, end);
}

}  // namespace oxa
}  // namespace vrmal
}  // namespace qzu
