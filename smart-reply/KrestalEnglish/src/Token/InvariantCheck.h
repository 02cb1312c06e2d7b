#ifndef KRESTAL_TOKEN_INVARIANT_CHECK_H
#define KRESTAL_TOKEN_INVARIANT_CHECK_H

#include <stdexcept>
#include <string>

namespace qzu {
namespace vrmal {
namespace oxa {

// Raised when an invariant of the engine or of the rules data does not hold. The recognition of
// the current text stops; the host process goes on. what() is the text of the violated condition.
class InvariantViolation : public std::runtime_error {
 public:
  explicit InvariantViolation(const std::string& condition) : std::runtime_error(condition) {}
};

}  // namespace oxa
}  // namespace vrmal
}  // namespace qzu

// Checks an invariant; when it does not hold, throws InvariantViolation whose text is the
// condition exactly as written here (for example "index < current_layer_tokens").
#define OXA_CHECK(condition)                                      \
  do {                                                            \
    if (!(condition)) {                                           \
      throw ::qzu::vrmal::oxa::InvariantViolation(#condition);    \
    }                                                             \
  } while (0)

#endif  // KRESTAL_TOKEN_INVARIANT_CHECK_H
