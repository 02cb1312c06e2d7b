/*
 * Checks how ResultTools turns semantic values into text. The list forms wrap each value's JSON in
 * brackets, one value per line, and results_to_json gives exactly the text of
 * variables_vec_to_json over the results' values. The list forms stop at an embedded NUL, while
 * variables_to_json keeps it.
 */
#include "SemanticExtraction/ResultTools.h"

#include <gtest/gtest.h>

namespace se = qzu::vrmal::oxa::SemanticExtraction;
using qzu::vrmal::oxa::ResultTools;
using se::Var;
using se::Var_ptr;

namespace {

// Expected layout: "[\n", then the values' JSON joined by "\n,\n", then "\n]\n"; an empty list
// gives "[\n]\n".
TEST(ResultTools, ListForms) {
  Var_ptr a = Var::mk({{"k", Var::mk(1)}});
  Var_ptr b = Var::mk({{"z", Var::mks()}});
  EXPECT_EQ("[\n{\"k\":\"1\"}\n,\n{\"z\":[]}\n]\n", ResultTools::variables_vec_to_json({a, b}));
  EXPECT_EQ("[\n{\"k\":\"1\"}\n]\n", ResultTools::variables_vec_to_json({a}));
  EXPECT_EQ("[\n]\n", ResultTools::variables_vec_to_json({}));

  // The tokens are null, so results_to_json has to read only each result's value.
  std::vector<se::Result> results{{nullptr, a}, {nullptr, b}};
  EXPECT_EQ(ResultTools::variables_vec_to_json({a, b}), ResultTools::results_to_json(results));
  EXPECT_EQ("{\"k\":\"1\"}", ResultTools::variables_to_json(a));
}

// In the list forms even the closing brace and bracket are lost after the NUL; the single form
// keeps all 13 bytes.
TEST(ResultTools, NulEndsOnlyTheListForms) {
  Var_ptr with_nul = Var::mk({{"s", Var::mk(std::string("ab\0cd", 5))}});
  EXPECT_EQ(std::string("{\"s\":\"ab\0cd\"}", 13), ResultTools::variables_to_json(with_nul));
  EXPECT_EQ("[\n{\"s\":\"ab", ResultTools::variables_vec_to_json({with_nul}));
  EXPECT_EQ("[\n{\"s\":\"ab", ResultTools::results_to_json({{nullptr, with_nul}}));
}

TEST(ResultTools, TimeText) {
  struct Case {
    const char* name;
    Var_ptr value;
    const char* expected;
  };
  const Case cases[] = {
      {"documented",
       Var::mk({{"Y", Var::mk(std::string("17"))}, {"M", Var::mk(3)}, {"D", Var::mk(14)},
                {"h", Var::mk(9)}, {"dw", Var::mk(1)}}),
       "17:03:14:09:---- | 01:"},
      {"empty value", Var::make_empty(), "------------ | --"},
      {"widths",
       Var::mk({{"Y", Var::mk(std::string("5"))}, {"M", Var::mk(123)}, {"D", Var::mk(std::string())},
                {"h", Var::mk(-1)}, {"m", Var::mk(0)}, {"s", Var::mk(59)}, {"dw", Var::mk(7)}}),
       "05:123:00:-1:00:59: | 07:"},
  };
  // Fields Y, M, D, h, m, s and then dw after " | ". A present field is zero-padded to two digits
  // and followed by a colon (3 becomes "03:", 123 stays "123:", "" becomes "00:"). A missing field
  // is "--" with no colon, so an empty value gives six "--" then " | --".
  for (const auto& c : cases) EXPECT_EQ(c.expected, ResultTools::variables_to_time_str(c.value)) << c.name;

  // A value that is not a dictionary, or a field holding a dictionary, raises VarTypeException.
  EXPECT_THROW(ResultTools::variables_to_time_str(Var::mk(1)), se::VarTypeException);
  EXPECT_THROW(ResultTools::variables_to_time_str(Var::mk({{"Y", Var::mkd()}})), se::VarTypeException);
}

}  // namespace
