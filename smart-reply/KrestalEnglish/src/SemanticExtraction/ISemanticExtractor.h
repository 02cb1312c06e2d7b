// Semantic extractors turn the final tokens of a recognition into value trees, one Result per
// token.
#ifndef KRESTAL_SEMANTIC_EXTRACTION_ISEMANTIC_EXTRACTOR_H
#define KRESTAL_SEMANTIC_EXTRACTION_ISEMANTIC_EXTRACTOR_H

#include <string>
#include <vector>

#include "SemanticExtraction/Var.h"

namespace qzu {
namespace vrmal {
namespace oxa {

class Token;

namespace SemanticExtraction {

// One extraction result: the token (not owned) and its value tree.
struct Result {
  Token* token;
  Var_ptr var;
};

class ISemanticExtractor {
 public:
  // One result per token, in the extractor's order. Failures are thrown as exceptions derived
  // from std::runtime_error.
  virtual std::vector<Result> interpret(const std::vector<Token*>& tokens,
                                        const Var_ptr& variables) = 0;
  virtual std::string getType() const = 0;

 protected:
  // Extractors are owned through shared pointers made for the concrete class.
  ~ISemanticExtractor() = default;
};

}  // namespace SemanticExtraction
}  // namespace oxa
}  // namespace vrmal
}  // namespace qzu

#endif  // KRESTAL_SEMANTIC_EXTRACTION_ISEMANTIC_EXTRACTOR_H
