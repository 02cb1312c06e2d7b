/*
 * Tests RpnMachineCalculator against an operator table of its own. run_expression reads the
 * symbols left to right: a symbol that exactly names an operator calls it on the stack, and any
 * other symbol is pushed as a string. The stack must end with exactly one value. Any failure comes
 * out as RpnProgramException, carrying the joined expression and the index of the failing symbol.
 * run evaluates each mapper of a Program in order and stores the value at the mapper's path in the
 * result dictionary.
 */
#include "Rpn/RpnMachine.h"

#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

#include "Rpn/Context.h"

namespace se = qzu::vrmal::oxa::SemanticExtraction;
using se::Var;
using se::Var_ptr;
using se::RpnMachine::Program;
using se::RpnMachine::RpnMachineCalculator;
using se::RpnMachine::RpnProgramException;
using se::RpnMachine::Stack;

namespace {

// A small table of its own, so the machine is tested apart from the system's operators.
const se::RpnMachine::OperatorTable kTable = {
    {"sum",
     [](const se::ICalculator::Context&, Stack* s) {
       // Pops the top value first. A non-numeric string fails in as_int ("can't convert [x] to
       // int"), which is reported at the operator's index.
       int a = s->top()->as_int();
       s->pop();
       int b = s->top()->as_int();
       s->pop();
       s->push(Var::mk(a + b));
     }},
    {"fail", [](const se::ICalculator::Context&, Stack*) {
       // This throws CalculatorException, and "cast" throws std::bad_cast. Both are wrapped into
       // RpnProgramException with their own message kept.
       throw se::ICalculator::CalculatorException("operator failed");
     }},
    {"cast", [](const se::ICalculator::Context&, Stack*) { throw std::bad_cast(); }},
    {"dict", [](const se::ICalculator::Context&, Stack* s) { s->push(Var::mkd()); }},
};

class RpnMachineTest : public ::testing::Test {
 protected:
  // text_ and children_ are declared before context_, so they are constructed before it.
  RpnMachineTest() : context_(text_, Var_ptr(), children_), calc_(kTable) {}

  RpnProgramException failure_of(const std::vector<std::string>& symbols) {
    try {
      calc_.run_expression(symbols, context_);
    } catch (const RpnProgramException& e) {
      return e;
    }
    ADD_FAILURE() << "no failure";
    // No case expects position -99, so the returned exception fails the checks that follow.
    return RpnProgramException("", {}, -99);
  }

  std::string text_ = "document";
  std::vector<qzu::vrmal::oxa::Token*> children_;
  se::Context context_;
  RpnMachineCalculator calc_;
};

TEST_F(RpnMachineTest, LiteralsAndOperators) {
  EXPECT_EQ("\"7\"", calc_.run_expression({"3", "4", "sum"}, context_)->jsonize());
  Var_ptr literal = calc_.run_expression({"0042"}, context_);
  // Digits are not parsed, so leading zeros survive.
  EXPECT_EQ(Var::kString, literal->value->which());  // digits stay text
  EXPECT_EQ("0042", literal->as_string());
  // Names match exactly: other spellings are literals.
  EXPECT_EQ("SUM", calc_.run_expression({"SUM"}, context_)->as_string());
  EXPECT_EQ(" sum", calc_.run_expression({" sum"}, context_)->as_string());
}

TEST_F(RpnMachineTest, FailuresCarryExpressionAndPosition) {
  struct Case {
    std::vector<std::string> symbols;
    std::string message;
    std::string expression;
    int position;
  };
  // A leftover stack lists its values top first, each after a tab, at position 2 (the symbol
  // count). An empty expression is reported as "expression is empty" at 0.
  const Case cases[] = {
      {{}, "program done, but stack size is: 0", "expression is empty", 0},
      {{"1", "2"}, "program done, but stack size is: 2\t\"2\"\n\t\"1\"\n", "1 2", 2},
      {{"a", "b", "fail", "c"}, "operator failed", "a b fail c", 2},
      {{"x", "sum"}, "can't convert [x] to int", "x sum", 1},
      {{"cast"}, std::bad_cast().what(), "cast", 0},
  };
  for (const auto& c : cases) {
    RpnProgramException e = failure_of(c.symbols);
    EXPECT_EQ(c.message, e.what()) << c.expression;
    EXPECT_EQ(c.expression, e.expression);
    EXPECT_EQ(c.position, e.position) << c.expression;
  }
  // The message is the given one: expression and position are not added to it.
  RpnProgramException made("msg", {"a", "b"}, 3);
  EXPECT_STREQ("msg", made.what());
  EXPECT_EQ("a b", made.expression);
}

TEST_F(RpnMachineTest, RunStoresMappersByPath) {
  Program program;
  program.mappers.push_back({{"n"}, {"1"}});
  // Mappers run in order; a two-name path nests a dictionary.
  program.mappers.push_back({{"n"}, {"2"}});  // same path: the later mapper wins
  program.mappers.push_back({{"date", "day"}, {"14"}});
  Var_ptr result = Var::mkd();
  calc_.run(context_, text_, program, result);
  EXPECT_EQ("{\"date\":{\"day\":\"14\"},\"n\":\"2\"}", result->jsonize());
}

TEST_F(RpnMachineTest, RunFailures) {
  Program program;
  program.mappers.push_back({{"kept"}, {"1"}});
  program.mappers.push_back({{"x"}, {"fail"}});
  Var_ptr result = Var::mkd();
  try {
    calc_.run(context_, text_, program, result);
    FAIL() << "no failure";
  } catch (const RpnProgramException& e) {
    // The position counts within the failing mapper's own expression, and the earlier mapper's
    // value stays stored.
    EXPECT_STREQ("operator failed", e.what());
    EXPECT_EQ(0, e.position);
  }
  EXPECT_EQ("{\"kept\":\"1\"}", result->jsonize());

  // A store that fails is the mapper's failure, at no symbol.
  Program into_string;
  into_string.mappers.push_back({{"a"}, {"dict"}});
  try {
    calc_.run(context_, text_, into_string, Var::mk(std::string("not a dict")));
    FAIL() << "no failure";
  } catch (const RpnProgramException& e) {
    EXPECT_STREQ("can't add key value pair to not a dict", e.what());
    EXPECT_EQ("dict", e.expression);
    // The expression itself succeeded, and the store into a string fails, so no symbol index
    // applies.
    EXPECT_EQ(-1, e.position);
  }

  // A mapper without an output path fails alone; the values before it stay.
  Program no_path;
  no_path.mappers.push_back({{"first"}, {"1"}});
  no_path.mappers.push_back({{}, {"2"}});
  Var_ptr partial = Var::mkd();
  EXPECT_THROW(calc_.run(context_, text_, no_path, partial), RpnProgramException);
  EXPECT_EQ("{\"first\":\"1\"}", partial->jsonize());

  // A program of another class is refused by the cast.
  struct OtherProgram : se::ICalculator::IProgram {};
  // run casts the program to Program; the std::bad_cast escapes unwrapped.
  EXPECT_THROW(calc_.run(context_, text_, OtherProgram(), Var::mkd()), std::bad_cast);
}

}  // namespace
