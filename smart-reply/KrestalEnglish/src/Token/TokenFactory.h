#ifndef KRESTAL_TOKEN_TOKEN_FACTORY_H
#define KRESTAL_TOKEN_TOKEN_FACTORY_H

#include "Token/FeatureSet.h"
#include "Token/MemoryPool.h"
#include "Token/Token.h"

namespace qzu {
namespace vrmal {
namespace oxa {

// The allocator of one recognition: every token of a text is built in its pool and dies with
// it. It also holds the feature sets shared by the base tokens.
class TokenFactory {
 public:
  // Id symbols of the tokens that the engine makes itself.
  static const int word_token = -10;
  static const int separator_token = -20;
  static const int filler_token = -30;
  static const int emoticon_token = -40;
  static const int beginning_token = -50;
  static const int end_token = -60;

  // n_symbols is the number of attribute positions of every token of the recognition.
  explicit TokenFactory(int n_symbols);
  TokenFactory(const TokenFactory&) = delete;
  TokenFactory& operator=(const TokenFactory&) = delete;

  // A new token over [begin, end) pointing at symbols (not owned; symbols must outlive the
  // token's uses). Throws InvariantViolation when symbols has not n_symbols positions.
  Token* make_token(const FeatureSet* symbols, int begin, int end);

  int get_n_symbols() const { return n_symbols; }
  // Number of tokens made so far.
  size_t token_count() const { return pool.size(); }

 private:
  int n_symbols;
  MemoryPool<Token> pool;

 public:
  // Shared sets: every position the wildcard, except list 0 of the id-carrying ones.
  const FeatureSet wildcard_symbols;
  const FeatureSet word_symbols;
  const FeatureSet separator_symbols;
  const FeatureSet filler_symbols;
  const FeatureSet beginning_symbols;
  const FeatureSet end_symbols;
};

}  // namespace oxa
}  // namespace vrmal
}  // namespace qzu

#endif  // KRESTAL_TOKEN_TOKEN_FACTORY_H
