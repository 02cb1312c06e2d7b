#include "SemanticExtraction/OxaAssertionError.h"

namespace qzu {
namespace vrmal {
namespace oxa {
namespace SemanticExtraction {

OxaAssertionError::OxaAssertionError(const std::string& message) : std::runtime_error(message) {}

OxaAssertionError::~OxaAssertionError() = default;

}  // namespace SemanticExtraction
}  // namespace oxa
}  // namespace vrmal
}  // namespace qzu
