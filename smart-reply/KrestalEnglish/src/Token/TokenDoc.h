#ifndef KRESTAL_TOKEN_TOKEN_DOC_H
#define KRESTAL_TOKEN_TOKEN_DOC_H

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Token/Token.h"

namespace qzu {
namespace vrmal {
namespace oxa {
namespace SemanticExtraction {
class Var;
}

// One document under analysis: the UTF-8 text (every offset is a byte into it) and the current
// token list, which each pipeline module reads and replaces or extends.
struct TokenDoc {
  TokenDoc() {}
  explicit TokenDoc(std::string text_) : text(std::move(text_)) {}

  std::string text;
  std::vector<Token*> tokens;
  // Semantic values per token; the token side never touches them.
  std::map<Token*, std::shared_ptr<SemanticExtraction::Var>> token_values;
  // Named variables for the semantic programs; may be null.
  std::shared_ptr<SemanticExtraction::Var> variables;
};

typedef std::shared_ptr<TokenDoc> TokenDoc_ptr;

}  // namespace oxa
}  // namespace vrmal
}  // namespace qzu

#endif  // KRESTAL_TOKEN_TOKEN_DOC_H
