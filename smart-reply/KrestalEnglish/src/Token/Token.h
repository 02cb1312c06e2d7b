#ifndef KRESTAL_TOKEN_TOKEN_H
#define KRESTAL_TOKEN_TOKEN_H

#include <string>
#include <vector>

#include "Token/FeatureSet.h"
#include "Token/FlyweightEnvelope.h"

namespace qzu {
namespace vrmal {
namespace oxa {

// One node of the token lattice: a byte range [begin, end) of the document text with one list
// of alternative symbols per attribute position. Tokens are made by a TokenFactory, live in its
// pool and are passed around as raw pointers; they never own each other.
class Token {
 public:
  // The any-symbol: an attribute position that says nothing.
  static const int WILDCARD = -1;

  // A token over [begin, end) that points at symbols without owning them.
  Token(const FeatureSet* symbols, int begin, int end);
  virtual ~Token();

  Token(const Token&) = delete;
  Token& operator=(const Token&) = delete;

  // The token's current symbol lists.
  const FeatureSet* symbols() const { return features.get(); }

  // The identity symbol: the first symbol at position ID (the wildcard when that list is empty).
  int id_symbol() const;

  // Adds value to the list at position ft. The first change gives the token its own copy of the
  // symbols (the shared set is never changed). A wildcard list becomes {value}; any other list
  // gets value appended unless it already holds it.
  void add_feature_value(FeatureSet::FeatureType ft, int value);

  int begin;                                // first byte covered
  int end;                                  // one past the last byte covered
  std::string type;                         // empty for base tokens, the rule's type otherwise
  FlyweightEnvelope<FeatureSet> features;   // the symbol lists, shared or owned
  std::vector<Token*> children;             // tokens this one was recognized from, not owned

 protected:
  // For DetachedToken: a token owning symbols.
  Token(FlyweightEnvelope<FeatureSet>&& owned_symbols, int begin, int end, std::string type);
};

typedef Token* TokenPtr;

// Strict weak order by begin, then by end.
bool cmp_token_ptrs(Token* const& a, Token* const& b);

// The same order as a function object, which the sorting algorithms inline (a function
// pointer costs a call per comparison).
struct TokenPositionOrder {
  bool operator()(const Token* a, const Token* b) const {
    if (a->begin != b->begin) return a->begin < b->begin;
    return a->end < b->end;
  }
};

}  // namespace oxa
}  // namespace vrmal
}  // namespace qzu

#endif  // KRESTAL_TOKEN_TOKEN_H
