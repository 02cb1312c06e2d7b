// The exception of semantic extraction's own assertions: a condition that the event heuristic,
// the event extractor or the date-time normaliser requires of a value does not hold. It carries
// only its message.
#ifndef KRESTAL_SEMANTIC_EXTRACTION_OXA_ASSERTION_ERROR_H
#define KRESTAL_SEMANTIC_EXTRACTION_OXA_ASSERTION_ERROR_H

#include <stdexcept>
#include <string>

namespace qzu {
namespace vrmal {
namespace oxa {
namespace SemanticExtraction {

class OxaAssertionError : public std::runtime_error {
 public:
  explicit OxaAssertionError(const std::string& message);
  ~OxaAssertionError() override;
};

}  // namespace SemanticExtraction
}  // namespace oxa
}  // namespace vrmal
}  // namespace qzu

#endif  // KRESTAL_SEMANTIC_EXTRACTION_OXA_ASSERTION_ERROR_H
