// The calculator interface of semantic extraction: a calculator runs a token's program over an
// evaluation context and stores the values it computes into the token's result dictionary.
#ifndef KRESTAL_RPN_ICALCULATOR_H
#define KRESTAL_RPN_ICALCULATOR_H

#include <stdexcept>
#include <string>

#include "SemanticExtraction/Var.h"

namespace qzu {
namespace vrmal {
namespace oxa {
namespace SemanticExtraction {

class ICalculator {
 public:
  // Base of evaluation contexts; operators convert it to the concrete class they need.
  class Context {
   public:
    virtual ~Context() = default;
  };

  // Base of programs.
  class IProgram {
   public:
    virtual ~IProgram() = default;
  };

  // A failure of an operator or of a program.
  class CalculatorException : public std::runtime_error {
   public:
    explicit CalculatorException(const std::string& message) : std::runtime_error(message) {}
  };

  // Evaluates the program over the context and stores its values into `result`.
  virtual void run(const Context& context, const std::string& text, const IProgram& program,
                   Var_ptr result) const = 0;

 protected:
  // Calculators are owned through shared pointers made for the concrete class, never deleted
  // through this interface.
  ~ICalculator() = default;
};

}  // namespace SemanticExtraction
}  // namespace oxa
}  // namespace vrmal
}  // namespace qzu

#endif  // KRESTAL_RPN_ICALCULATOR_H
