// The reverse-Polish calculator. A rule's program is a list of mappers, each an output path and an
// expression of symbols; every symbol is either an operator of the table the calculator refers to
// or a literal pushed as a string. An expression must leave exactly one value on the stack.
#ifndef KRESTAL_RPN_RPN_MACHINE_H
#define KRESTAL_RPN_RPN_MACHINE_H

#include <cstdint>
#include <functional>
#include <map>
#include <stack>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Rpn/ICalculator.h"
#include "SemanticExtraction/Var.h"

namespace qzu {
namespace vrmal {
namespace oxa {
namespace SemanticExtraction {
namespace RpnMachine {

// The evaluation stack; the top is the value pushed last.
typedef std::stack<Var_ptr, std::vector<Var_ptr>> Stack;
// An operator pops its operands from the stack and pushes its result.
typedef std::function<void(const ICalculator::Context&, Stack*)> Operator;
typedef std::map<std::string, Operator> OperatorTable;

// The program of one rule: mappers in rules-file order, each (output path, expression symbols).
class Program : public ICalculator::IProgram {
 public:
  typedef std::pair<std::vector<std::string>, std::vector<std::string>> Mapper;
  ~Program() override = default;

  std::vector<Mapper> mappers;
};

// The programs of a rules file, keyed by the id symbol of the rule they belong to.
typedef std::unordered_map<int32_t, Program> Programs;
typedef std::shared_ptr<Programs> Programs_ptr;

// A failed program: the message of the failure, the expression (its symbols joined with blanks,
// or "expression is empty") and the index of the symbol at which it failed (the number of symbols
// when the stack was wrong at the end; -1 when no symbol is to blame).
class RpnProgramException : public ICalculator::CalculatorException {
 public:
  RpnProgramException(const std::string& message, const std::vector<std::string>& symbols,
                      int position);
  ~RpnProgramException() override = default;

  std::string expression;
  int32_t position;
};

class RpnMachineCalculator final : public ICalculator {
 public:
  // Refers to `operators` without owning it.
  explicit RpnMachineCalculator(const OperatorTable& operators) : operators(operators) {}
  ~RpnMachineCalculator() = default;

  // Evaluates every mapper of `program` (which must be a Program) and puts its value into
  // `result` under the mapper's output path; a later mapper with the same path wins. Failures
  // leave as RpnProgramException; values stored before a failure stay in `result`.
  void run(const ICalculator::Context& context, const std::string& text,
           const ICalculator::IProgram& program, Var_ptr result) const override;

  // Evaluates one expression; the stack must hold exactly one value at the end.
  Var_ptr run_expression(const std::vector<std::string>& symbols,
                         const ICalculator::Context& context) const;

  const OperatorTable& operators;
};

}  // namespace RpnMachine
}  // namespace SemanticExtraction
}  // namespace oxa
}  // namespace vrmal
}  // namespace qzu

#endif  // KRESTAL_RPN_RPN_MACHINE_H
