/*
 * Implements the operator table of the reverse-Polish calculator. Each operator pops its operands
 * through the pop_ helpers, which throw "not enough parameters on stack" on an empty stack, and
 * pushes one value back. Numbers travel as decimal strings, so arithmetic reads them with as_int
 * and pushes to_string of the result. RV reads a child's computed result and token fields from the
 * evaluation Context, and ~ merges date and time between two result dictionaries.
 */
#include "Rpn/RpnOperators.h"

#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>

#include "Rpn/Context.h"

namespace qzu {
namespace vrmal {
namespace oxa {
namespace SemanticExtraction {

namespace {

using RpnMachine::Stack;
typedef ICalculator::CalculatorException CalculatorException;

void require_operand(const Stack* stack) {
  if (stack->empty()) throw CalculatorException("not enough parameters on stack");
}

int32_t pop_int(Stack* stack) {
  require_operand(stack);
  // The value is read before the pop, so a failing as_int throws with the operand still on the
  // stack. The stack is local to run_expression and is dropped on any throw.
  int32_t value = stack->top()->as_int();
  stack->pop();
  return value;
}

std::string pop_string(Stack* stack) {
  require_operand(stack);
  std::string value = stack->top()->as_string();
  stack->pop();
  return value;
}

Var_ptr pop_value(Stack* stack) {
  require_operand(stack);
  Var_ptr value = stack->top();
  stack->pop();
  return value;
}

// Two's complement arithmetic done on unsigned values, so overflow wraps without undefined
// behaviour.
int32_t wrap(uint32_t bits) { return static_cast<int32_t>(bits); }

void add(const ICalculator::Context&, Stack* stack) {
  int32_t a = pop_int(stack);
  int32_t b = pop_int(stack);
  // Example: "1 2147483647 +" gives the unsigned sum 2147483648, which wraps to -2147483648.
  stack->push(Var::mk(std::to_string(wrap(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)))));
}

void subtract(const ICalculator::Context&, Stack* stack) {
  // a is the top value: "10 4 -" gives 4 - 10 = -6.
  int32_t a = pop_int(stack);
  int32_t b = pop_int(stack);
  stack->push(Var::mk(std::to_string(wrap(static_cast<uint32_t>(a) - static_cast<uint32_t>(b)))));
}

void multiply(const ICalculator::Context&, Stack* stack) {
  int32_t a = pop_int(stack);
  int32_t b = pop_int(stack);
  stack->push(Var::mk(std::to_string(wrap(static_cast<uint32_t>(a) * static_cast<uint32_t>(b)))));
}

void divide(const ICalculator::Context&, Stack* stack) {
  int32_t a = pop_int(stack);
  int32_t b = pop_int(stack);
  // The divisor is the value below the top: "0 8 /" fails, and "8 2 /" gives 2 / 8 = 0, truncated
  // toward zero.
  if (b == 0) throw CalculatorException("division by zero");
  // The one quotient that does not fit wraps like the other operators' results.
  int32_t quotient = (a == std::numeric_limits<int32_t>::min() && b == -1) ? a : a / b;
  stack->push(Var::mk(std::to_string(quotient)));
}

void join(const ICalculator::Context&, Stack* stack) {
  std::string a = pop_string(stack);
  std::string b = pop_string(stack);
  stack->push(Var::mk(b + " " + a));
}

void child_result(const ICalculator::Context& context, Stack* stack) {
  int32_t n = pop_int(stack);
  const Context& ctx = dynamic_cast<const Context&>(context);
  // child_results is sized from children, so this check also keeps ctx.children[n] below in range.
  if (n < 0 || static_cast<size_t>(n) >= ctx.child_results.size()) {
    throw CalculatorException("wrong child index for variable retrieval");
  }
  Var_ptr value = ctx.child_results[n];
  // A missing or empty child result gets a fresh dictionary. A non-empty stored result is pushed
  // itself, so fill_token_fields adds its fields into the child's stored value.
  if (!value || value->size() == 0) value = Var::mkd();
  fill_token_fields(ctx.children[n], ctx.text, value);
  stack->push(value);
}

void field(const ICalculator::Context&, Stack* stack) {
  std::string name = pop_string(stack);
  Var_ptr dict = pop_value(stack);
  Var_ptr found = dict->get(name);
  // The message includes the dictionary's JSON, so it shows the names that do exist.
  if (found->isEmpty) {
    throw CalculatorException("can't find variable: " + name + " in variables\nvariables are: " +
                              dict->jsonize());
  }
  stack->push(found);
}

void new_sequence(const ICalculator::Context&, Stack* stack) { stack->push(Var::mks()); }

void append(const ICalculator::Context&, Stack* stack) {
  // Checked up front so that no operand is popped when the second one is missing.
  if (stack->size() < 2) throw CalculatorException("not enough parameters on stack");
  Var_ptr item = pop_value(stack);
  Var_ptr sequence = pop_value(stack);
  // The sequence is changed in place and pushed back, so "[] x << y <<" builds [x, y].
  sequence->append(item);
  stack->push(sequence);
}

void not_implemented(const ICalculator::Context&, Stack*) {
  // Thrown as std::runtime_error; run_expression turns it into an RpnProgramException at the
  // operator's index.
  throw std::runtime_error("operator >> not implemented");
}

// Gives `target` the entry `key` of `source` when it lacks one. An entry that `source` lacks too
// is not stored: an empty value inside a result would make the whole result unusable.
void complete_from(const Var_ptr& target, const Var_ptr& source, const std::string& key) {
  if (!target->get(key)->isEmpty) return;
  Var_ptr supplied = source->get(key);
  if (!supplied->isEmpty) target->put(key, supplied);
}

}  // namespace

namespace Functions {

void merge_date(const ICalculator::Context&, RpnMachine::Stack* stack) {
  Var_ptr a = pop_value(stack);
  Var_ptr b = pop_value(stack);
  // a keeps any date or time it already has, so the top value wins. Only these two keys move, and
  // b is left unchanged.
  complete_from(a, b, "date");
  complete_from(a, b, "time");
  stack->push(a);
}

}  // namespace Functions

// Lookups match the exact symbol text, so a literal spelled like an operator name, such as "RV",
// is always run as that operator and can never be pushed as text.
const RpnMachine::OperatorTable RPN_OPERATORS = {
    {"+", add},
    {"-", subtract},
    {"*", multiply},
    {"/", divide},
    {"&", join},
    {"RV", child_result},
    {"RF", field},
    {"[]", new_sequence},
    {"<<", append},
    {">>", not_implemented},
    {"~", Functions::merge_date},
};

}  // namespace SemanticExtraction
}  // namespace oxa
}  // namespace vrmal
}  // namespace qzu
