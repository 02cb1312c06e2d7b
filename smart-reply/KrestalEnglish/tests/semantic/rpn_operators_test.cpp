/*
 * Exercises the RPN operator table and the calculator built from it, over a context whose two
 * child tokens cover "10 March". Each test gives a list of symbols to `eval`, which builds a fresh
 * `se::Context` from the fixture text and children, fills the requested child-result slots and
 * runs the expression. Results are checked through their JSON text, and failures through the
 * message and symbol position carried by `RpnProgramException`. The cases cover arithmetic with
 * 32-bit wrap-around, joining, sequences, reading child results with their token fields,
 * dictionary lookup, the date merge `~`, and refusing to build a value that holds itself.
 */
#include "Rpn/RpnOperators.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Rpn/Context.h"
#include "Token/FeatureSet.h"
#include "Token/TokenFactory.h"

namespace oxa = qzu::vrmal::oxa;
namespace se = qzu::vrmal::oxa::SemanticExtraction;
using se::Var;
using se::Var_ptr;
using se::RpnMachine::RpnMachineCalculator;
using se::RpnMachine::RpnProgramException;

namespace {

// A token over "10 March" with two children: "10" (id 7) and "March" (id 8).
class RpnOperatorsTest : public ::testing::Test {
 protected:
  RpnOperatorsTest()
      : factory_(2),
        day_symbols_(std::vector<int>{7, -1}),
        month_symbols_(std::vector<int>{8, -1}),
        calc_(se::RPN_OPERATORS) {
    // Children are pushed in order, so index 0 is the token over offsets 0..2 ("10") and index 1
    // the token over 3..8 ("March"); the numbers given to RV refer to this order.
    children_.push_back(factory_.make_token(&day_symbols_, 0, 2));
    children_.push_back(factory_.make_token(&month_symbols_, 3, 8));
  }

  // Evaluates in a context whose child results are `slots` (null slots allowed).
  Var_ptr eval(const std::vector<std::string>& symbols, std::vector<Var_ptr> slots = {}) {
    // A new Context on every call keeps slot contents from leaking between evaluations.
    se::Context context(text_, Var_ptr(), children_);
    // Only the first `slots.size()` entries are overwritten; the rest keep whatever the Context
    // starts with, which is what the tests without slots rely on.
    for (size_t i = 0; i < slots.size(); ++i) context.child_results[i] = slots[i];
    return calc_.run_expression(symbols, context);
  }

  // The fixed "<no failure>" text lets a program that unexpectedly succeeds show up as a message
  // mismatch instead of aborting the loop.
  std::string failure(const std::vector<std::string>& symbols, int* position = nullptr) {
    try {
      eval(symbols);
    } catch (const RpnProgramException& e) {
      // The position is written only on a throw, so a caller's sentinel survives when nothing
      // fails.
      if (position != nullptr) *position = e.position;
      return e.what();
    }
    return "<no failure>";
  }

  std::string text_ = "10 March";
  oxa::TokenFactory factory_;
  oxa::FeatureSet day_symbols_;
  oxa::FeatureSet month_symbols_;
  std::vector<oxa::Token*> children_;
  RpnMachineCalculator calc_;
};

// The expected list is in ascending byte order ("&" 0x26 up to "~" 0x7E), so the test pins both
// the eleven names and the order in which the table is iterated.
TEST_F(RpnOperatorsTest, TableHoldsTheElevenOperators) {
  std::vector<std::string> names;
  for (const auto& entry : se::RPN_OPERATORS) names.push_back(entry.first);
  EXPECT_EQ((std::vector<std::string>{"&", "*", "+", "-", "/", "<<", ">>", "RF", "RV", "[]", "~"}),
            names);
}

TEST_F(RpnOperatorsTest, ResultsTable) {
  struct Case {
    std::vector<std::string> symbols;
    const char* json;
  };
  // Binary arithmetic takes the top of the stack as the left operand: "8 2 /" computes 2/8 = 0 and
  // "2 -7 /" computes -7/2 = -3. "&" joins in push order with one space, "[]" pushes an empty
  // sequence, and "<<" appends the top onto the sequence below it. Results are stored as text, so
  // every scalar appears quoted.
  const Case cases[] = {
      {{"3", "4", "+"}, "\"7\""},
      {{"3", "5", "-"}, "\"2\""},           // the top is the left operand
      {{"5", "3", "-"}, "\"-2\""},
      {{"6", "-7", "*"}, "\"-42\""},
      {{"8", "2", "/"}, "\"0\""},
      {{"2", "8", "/"}, "\"4\""},
      {{"2", "-7", "/"}, "\"-3\""},         // truncated toward zero
      {{"-5", "3", "+"}, "\"-2\""},
      {{"007", "1", "+"}, "\"8\""},
      {{"1", "2", "+", "3", "*"}, "\"9\""},  // results are text, converted again
      // 32-bit wrap-around, without undefined behaviour.
      {{"2147483647", "1", "+"}, "\"-2147483648\""},
      {{"1", "-2147483648", "-"}, "\"2147483647\""},
      {{"65536", "65536", "*"}, "\"0\""},
      {{"-1", "-2147483648", "/"}, "\"-2147483648\""},  // the quotient that does not fit wraps
      {{"a", "b", "&"}, "\"a b\""},
      {{"a", "b", "c", "&", "&"}, "\"a b c\""},
      {{"12", "x", "&"}, "\"12 x\""},
      {{"[]"}, "[]"},
      {{"[]", "x", "<<", "y", "<<"}, "[\"x\",\"y\"]"},
  };
  for (const auto& c : cases) {
    std::string joined;
    // The joined program text is only used to label a failing case.
    for (const auto& s : c.symbols) joined += s + " ";
    EXPECT_EQ(c.json, eval(c.symbols)->jsonize()) << joined;
  }
}

TEST_F(RpnOperatorsTest, FailuresTable) {
  struct Case {
    std::vector<std::string> symbols;
    const char* message;
    int position;
  };
  // Positions count symbols from 0, so they point at the symbol that failed. ">>" fails even on an
  // empty stack, so it is refused before operands are checked. For RF the key is on top and the
  // dictionary below it, and a missing key reports the dictionary's JSON. Only indices 0 and 1 are
  // valid for RV because the fixture has two children.
  const Case cases[] = {
      {{"+"}, "not enough parameters on stack", 0},
      {{"1", "-"}, "not enough parameters on stack", 1},
      {{"&"}, "not enough parameters on stack", 0},
      {{"RF"}, "not enough parameters on stack", 0},
      {{"~"}, "not enough parameters on stack", 0},
      {{"x", "<<"}, "not enough parameters on stack", 1},
      {{"y", "x", "<<"}, "can't append to not a seq", 2},
      {{"+5", "1", "+"}, "can't convert [+5] to int", 2},
      {{"1", "x", "*"}, "can't convert [x] to int", 2},
      {{"[]", "1", "+"}, "can't convert to int", 2},
      {{"[]", "a", "&"}, "can't convert to string", 2},
      {{"0", "1", "/"}, "division by zero", 2},
      {{"2", "RV"}, "wrong child index for variable retrieval", 1},
      {{"-1", "RV"}, "wrong child index for variable retrieval", 1},
      {{"a", "b", ">>"}, "operator >> not implemented", 2},
      {{">>"}, "operator >> not implemented", 0},
      {{"d", "k", "RF"}, "[\"d\"] is not a dict", 2},
      {{"1", "RV", "year", "RF"},
       "can't find variable: year in variables\nvariables are: "
       "{\"__ruleId\":\"[8]\",\"beginIndex\":\"3\",\"endIndex\":\"8\",\"raw\":\"March\"}",
       3},
      {{"s", "[]", "~"}, "[[]] is not a dict", 2},
  };
  for (const auto& c : cases) {
    // -99 is a sentinel that stays when no exception sets a position.
    int position = -99;
    EXPECT_EQ(c.message, failure(c.symbols, &position)) << c.symbols.back();
    EXPECT_EQ(c.position, position) << c.message;
  }
}

TEST_F(RpnOperatorsTest, ChildResultAddsTokenFieldsToTheChild) {
  // No program for the child: a new dictionary of the four token fields; the slot is untouched.
  Var_ptr empty_slot = Var::mkd();
  // The first slot is an empty dictionary and the second is null; both lead to a new dictionary of
  // token fields. "__ruleId" comes from the child's feature set, "[7]" here.
  Var_ptr fresh = eval({"0", "RV"}, {empty_slot, nullptr});
  EXPECT_EQ("{\"__ruleId\":\"[7]\",\"beginIndex\":\"0\",\"endIndex\":\"2\",\"raw\":\"10\"}",
            fresh->jsonize());
  EXPECT_EQ(0u, empty_slot->size());
  EXPECT_EQ("\"March\"", eval({"1", "RV", "raw", "RF"})->jsonize());  // null slot

  // A child result with values: the same value is pushed and gains the missing fields.
  Var_ptr child = Var::mk({{"beginIndex", Var::mk(0)}, {"endIndex", Var::mk(2)},
                           {"day", Var::mk(std::string("10"))}});
  // A non-empty dictionary in the slot is pushed as the same object, not a copy, and the token
  // fields it lacks are added to it in place.
  Var_ptr pushed = eval({"0", "RV"}, {child, nullptr});
  EXPECT_EQ(child, pushed);
  EXPECT_EQ("{\"__ruleId\":\"[7]\",\"beginIndex\":\"0\",\"day\":\"10\",\"endIndex\":\"2\",\"raw\":\"10\"}",
            child->jsonize());
  EXPECT_EQ("\"10\"", eval({"0", "RV", "day", "RF"}, {child, nullptr})->jsonize());

  // A child whose result is not a dictionary cannot take the fields.
  try {
    // A string result has nowhere to store token fields, so RV fails with the dictionary-type
    // error.
    eval({"0", "RV"}, {Var::mk(std::string("v")), nullptr});
    FAIL();
  } catch (const RpnProgramException& e) {
    EXPECT_STREQ("[\"v\"] is not a dict", e.what());
  }
}

TEST_F(RpnOperatorsTest, ChildResultNeedsTheEvaluationContext) {
  struct OtherContext : se::ICalculator::Context {};
  try {
    // A context of another type carries no children, so RV fails at its own symbol, position 1.
    calc_.run_expression({"0", "RV"}, OtherContext());
    FAIL();
  } catch (const RpnProgramException& e) {
    EXPECT_EQ(1, e.position);
  }
}

TEST_F(RpnOperatorsTest, MergeDateKeepsTheTopAndFillsWhatItLacks) {
  Var_ptr date_only = Var::mk({{"date", Var::mk(std::string("D"))}});
  Var_ptr time_only = Var::mk({{"time", Var::mk(std::string("T"))}});
  // The top of the stack (child 1) is the value returned; it keeps its own "time" and takes "date"
  // from the value below.
  Var_ptr merged = eval({"0", "RV", "1", "RV", "~"},
                        {date_only, time_only});  // child 1 completed from child 0
  EXPECT_EQ(time_only, merged);
  EXPECT_EQ("\"D\"", merged->get("date")->jsonize());
  EXPECT_EQ("\"T\"", merged->get("time")->jsonize());

  // A top that has both is unchanged; the value below is dropped.
  Var_ptr both = Var::mk({{"date", Var::mk(1)}, {"time", Var::mk(2)}});
  Var_ptr other = Var::mk({{"date", Var::mk(9)}, {"time", Var::mk(9)}});
  // Here child 1 already has both keys, so its values (1 and 2) stay and the 9s of child 0 are
  // discarded.
  Var_ptr kept = eval({"0", "RV", "1", "RV", "~"}, {other, both});
  EXPECT_EQ(both, kept);
  EXPECT_EQ("1", kept->get("date")->as_string());

  // Neither has a time: no empty value is stored under "time".
  Var_ptr a = Var::mk({{"x", Var::mk(1)}});
  Var_ptr b = Var::mk({{"date", Var::mk(5)}});
  // `b` supplies "date" = 5 to the top `a`, and since neither side has "time" the key must not
  // appear at all.
  Var_ptr c = eval({"0", "RV", "1", "RV", "~"}, {b, a});
  EXPECT_EQ(0u, c->as_map()->count("time"));
  EXPECT_EQ("5", c->get("date")->as_string());
}

// "<<" and "~" that would make a child's value hold itself fail at their symbol and leave the
// value as it was.
TEST_F(RpnOperatorsTest, AppendAndMergeNeverMakeAValueHoldItself) {
  struct Case {
    std::vector<std::string> symbols;
    int position;
  };
  // The first case appends the child's "parts" sequence to itself (failing at symbol 8). The
  // second merges the child into its own "time" dictionary, which would store that dictionary
  // under its own "time" key (failing at symbol 6).
  const Case cases[] = {
      {{"0", "RV", "parts", "RF", "0", "RV", "parts", "RF", "<<"}, 8},
      {{"0", "RV", "0", "RV", "time", "RF", "~"}, 6},
  };
  for (const auto& c : cases) {
    Var_ptr child = Var::mk({{"parts", Var::mk({Var::mk(std::string("p"))})},
                             {"time", Var::mk({{"text", Var::mk(std::string("t"))}})}});
    // This first RV adds the token fields to the child, so the snapshot below already has them and
    // the failing run can be compared byte for byte.
    Var_ptr fields = eval({"0", "RV"}, {child, nullptr});
    const std::string before = fields->jsonize();
    try {
      eval(c.symbols, {child, nullptr});
      ADD_FAILURE() << c.position;
    } catch (const RpnProgramException& e) {
      EXPECT_STREQ("can't put a value inside itself", e.what());
      EXPECT_EQ(c.position, e.position);
    }
    EXPECT_EQ(before, child->jsonize());
  }
}

TEST_F(RpnOperatorsTest, TokenFieldsKeepWhatIsThereAndRejectOffsetsPastTheText) {
  Var_ptr v = Var::mk({{"raw", Var::mk(std::string("given"))}, {"beginIndex", Var::make_empty()}});
  // The existing "raw" is kept, while the empty "beginIndex" is replaced by the token's offset 3.
  se::fill_token_fields(children_[1], text_, v);
  EXPECT_EQ("{\"__ruleId\":\"[8]\",\"beginIndex\":\"3\",\"endIndex\":\"8\",\"raw\":\"given\"}",
            v->jsonize());

  oxa::Token* past = factory_.make_token(&day_symbols_, 9, 12);
  // A token starting at offset 9 lies past the 8-character text and makes the call throw.
  EXPECT_THROW(se::fill_token_fields(past, text_, Var::mkd()), std::out_of_range);
  oxa::Token* running_over = factory_.make_token(&day_symbols_, 6, 20);
  Var_ptr cut = Var::mkd();
  // A token from 6 to 20 runs past the end, and "raw" is cut to the text that exists: characters 6
  // and 7, "ch".
  se::fill_token_fields(running_over, text_, cut);
  EXPECT_EQ("ch", cut->get("raw")->as_string());
}

}  // namespace
