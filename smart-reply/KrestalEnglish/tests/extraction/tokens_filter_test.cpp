// TokensFilter: top-level typed tokens and the same-id overlap rule.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Modules/TokensFilter.h"
#include "Token/TokenFactory.h"

namespace {

using qzu::vrmal::oxa::FeatureSet;
using qzu::vrmal::oxa::Token;
using qzu::vrmal::oxa::TokenDoc;
using qzu::vrmal::oxa::TokenFactory;
using qzu::vrmal::oxa::TokensFilter;

// A token description: span, id symbol, type ("" for untyped), children by index in the list.
struct Spec {
  int begin;
  int end;
  int id;
  std::string type;
  std::vector<int> children;
};

// Runs the filter over tokens made from specs and returns the indexes of the tokens kept.
std::vector<int> filter(const std::vector<Spec>& specs) {
  TokenFactory factory(2);
  std::vector<FeatureSet> sets;
  sets.reserve(specs.size());
  auto doc = std::make_shared<TokenDoc>(std::string(20, 'x'));
  for (const Spec& s : specs) {
    sets.push_back(FeatureSet(2, s.id));
    Token* t = factory.make_token(&sets.back(), s.begin, s.end);
    t->type = s.type;
    doc->tokens.push_back(t);
  }
  for (size_t i = 0; i < specs.size(); ++i) {
    for (int c : specs[i].children) doc->tokens[i]->children.push_back(doc->tokens[c]);
  }
  const std::vector<Token*> input = doc->tokens;
  TokensFilter().run(&factory, doc);
  std::vector<int> kept;
  for (Token* t : doc->tokens) {
    for (size_t i = 0; i < input.size(); ++i) {
      if (input[i] == t) kept.push_back(static_cast<int>(i));
    }
  }
  return kept;
}

// A list of tokens and the indexes of those the filter keeps.
struct FilterCase {
  const char* name;
  std::vector<Spec> tokens;
  std::vector<int> kept;
};

TEST(TokensFilterTest, SameIdTokensThatOverlapOrTouchTheLastKeptOneAreDropped) {
  const std::vector<FilterCase> cases = {
      {"overlap", {{0, 5, 7, "r", {}}, {3, 8, 7, "r", {}}}, {0}},
      {"touch", {{0, 5, 7, "r", {}}, {5, 8, 7, "r", {}}}, {0}},
      {"apart", {{0, 5, 7, "r", {}}, {6, 8, 7, "r", {}}}, {0, 1}},
      {"only the stored end counts", {{3, 8, 7, "r", {}}, {0, 2, 7, "r", {}}}, {0}},
      {"other ids may overlap", {{0, 5, 7, "r", {}}, {3, 8, 9, "s", {}}, {4, 6, 7, "r", {}}}, {0, 1}},
      {"compared with the last kept only",
       {{0, 2, 7, "r", {}}, {1, 3, 7, "r", {}}, {3, 4, 7, "r", {}}}, {0, 2}},
  };
  for (const FilterCase& c : cases) EXPECT_EQ(filter(c.tokens), c.kept) << c.name;
}

TEST(TokensFilterTest, OnlyTypedTokensOutsideOtherTypedTokensRemain) {
  const std::vector<FilterCase> cases = {
      {"no typed token", {{0, 2, -10, "", {}}, {2, 3, -20, "", {}}}, {}},
      {"untyped never", {{0, 2, -10, "", {}}, {0, 2, 5, "r", {0}}}, {1}},
      {"regexp token that no rule consumed", {{0, 2, 30, "num", {}}, {3, 4, -10, "", {}}}, {0}},
      // The inner rule token comes first in the list and still is not a result.
      {"child listed before its parent",
       {{0, 2, 5, "inner", {2}}, {0, 4, 6, "outer", {0, 3}}, {0, 2, -10, "", {}}, {2, 4, -10, "", {}}},
       {1}},
      // A typed grandchild below an untyped token of a typed parent.
      {"any depth",
       {{0, 4, 6, "outer", {1}}, {0, 4, -10, "", {2}}, {0, 2, 5, "deep", {}}}, {0}},
  };
  for (const FilterCase& c : cases) EXPECT_EQ(filter(c.tokens), c.kept) << c.name;
}

}  // namespace
