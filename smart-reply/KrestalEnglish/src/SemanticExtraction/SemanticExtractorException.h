// The failure of semantic extraction for a token: its message, a self-contained copy of the token,
// the failing program's expression and position, and the id symbols of the tokens the failure
// passed through, innermost first.
#ifndef KRESTAL_SEMANTIC_EXTRACTION_SEMANTIC_EXTRACTOR_EXCEPTION_H
#define KRESTAL_SEMANTIC_EXTRACTION_SEMANTIC_EXTRACTOR_EXCEPTION_H

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "Rpn/RpnMachine.h"

namespace qzu {
namespace vrmal {
namespace oxa {

class Token;
class DetachedToken;

namespace SemanticExtraction {

class SemanticExtractorException : public std::runtime_error {
 public:
  // A failure that is not a program's: position 0, empty expression and trace; a copy of the
  // token when it is not null.
  SemanticExtractorException(const std::string& message, Token* const& token);
  // The failure of the token's own program: its message, expression and position, a trace
  // holding the token's id symbol. The token must not be null.
  SemanticExtractorException(const RpnMachine::RpnProgramException& failure, Token* const& token);
  // Deep copy: the copy owns its own copy of the token.
  SemanticExtractorException(const SemanticExtractorException& other);
  SemanticExtractorException& operator=(const SemanticExtractorException&) = delete;
  ~SemanticExtractorException() override;

  DetachedToken* token;
  std::string expression;
  int32_t position;
  std::vector<int32_t> token_trace;
};

// The readable form: the token's trace, "Normalizer error: ", the message, the position, the
// expression and one "at token" line per traced id symbol.
std::string to_string(const SemanticExtractorException& e);

}  // namespace SemanticExtraction
}  // namespace oxa
}  // namespace vrmal
}  // namespace qzu

#endif  // KRESTAL_SEMANTIC_EXTRACTION_SEMANTIC_EXTRACTOR_EXCEPTION_H
