/*
 * Evaluates rule programs. run takes each mapper of a Program in order, evaluates its symbols with
 * run_expression on a fresh stack and stores the single remaining value under the mapper's output
 * path in the result dictionary. A symbol found in the operator table calls that operator; any
 * other symbol is pushed as a string literal. Failures reach the caller as an RpnProgramException
 * carrying the joined expression and the index of the failing symbol.
 */
#include "Rpn/RpnMachine.h"

#include <exception>
#include <sstream>

namespace qzu {
namespace vrmal {
namespace oxa {
namespace SemanticExtraction {
namespace RpnMachine {

namespace {

std::string join_symbols(const std::vector<std::string>& symbols) {
  // An empty expression still gets readable text for the error report.
  if (symbols.empty()) return "expression is empty";
  std::string joined;
  for (size_t i = 0; i < symbols.size(); ++i) {
    if (i > 0) joined += ' ';
    joined += symbols[i];
  }
  return joined;
}

}  // namespace

RpnProgramException::RpnProgramException(const std::string& message,
                                         const std::vector<std::string>& symbols, int position)
    : ICalculator::CalculatorException(message),
      expression(join_symbols(symbols)),
      position(position) {}

void RpnMachineCalculator::run(const ICalculator::Context& context, const std::string& /*text*/,
                               const ICalculator::IProgram& program, Var_ptr result) const {
  // A program of another class makes this cast throw std::bad_cast, outside the per-mapper try, so
  // that failure is not turned into an RpnProgramException.
  const Program& rpn = dynamic_cast<const Program&>(program);
  for (const auto& mapper : rpn.mappers) {
    try {
      Var_ptr value = run_expression(mapper.second, context);
      // A mapper without an output path has nowhere to store its value: it fails alone, after
      // the mappers before it have stored theirs.
      result->put(mapper.first, value);
    } catch (const RpnProgramException&) {
      // Rethrown unchanged so the symbol index set by run_expression is kept instead of being
      // replaced by -1.
      throw;
    } catch (const std::exception& e) {
      // Anything else is thrown by put, after the expression succeeded, so no symbol is blamed.
      throw RpnProgramException(e.what(), mapper.second, -1);
    }
  }
}

Var_ptr RpnMachineCalculator::run_expression(const std::vector<std::string>& symbols,
                                             const ICalculator::Context& context) const {
  Stack stack;
  for (size_t i = 0; i < symbols.size(); ++i) {
    try {
      auto op = operators.find(symbols[i]);
      if (op != operators.end()) {
        op->second(context, &stack);
      } else {
        stack.push(Var::mk(symbols[i]));
      }
    } catch (const std::exception& e) {
      // Operator failures are tied to the symbol being run: "0 3 /" fails at position 2 with
      // "division by zero".
      throw RpnProgramException(e.what(), symbols, static_cast<int>(i));
    }
  }
  // Zero or several leftover values fail at position symbols.size(), with the values listed top
  // first; "1 2" fails at position 2.
  if (stack.size() == 1) return stack.top();

  std::ostringstream message;
  message << "program done, but stack size is: " << stack.size();
  while (!stack.empty()) {
    message << '\t';
    stack.top()->jsonize(message);
    message << '\n';
    stack.pop();
  }
  throw RpnProgramException(message.str(), symbols, static_cast<int>(symbols.size()));
}

}  // namespace RpnMachine
}  // namespace SemanticExtraction
}  // namespace oxa
}  // namespace vrmal
}  // namespace qzu
