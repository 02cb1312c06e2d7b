// GapFiller: where fillers are added, and the order of the list afterwards.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "Modules/GapFiller.h"
#include "NLPPipeline/Tokenizer.h"
#include "Token/InvariantCheck.h"

namespace {

using qzu::vrmal::oxa::GapFiller;
using qzu::vrmal::oxa::Token;
using qzu::vrmal::oxa::TokenDoc;
using qzu::vrmal::oxa::TokenFactory;
using Span = std::pair<int, int>;

// The list after the gap filler, fillers marked with "F".
std::string spans_after_filling(TokenFactory* factory, const std::shared_ptr<TokenDoc>& doc) {
  // Filling happens in place on the document's own token list, so the loop below reads the list as
  // GapFiller left it.
  GapFiller().run(factory, doc);
  std::string out;
  for (size_t i = 0; i < doc->tokens.size(); ++i) {
    const Token* t = doc->tokens[i];
    if (i > 0) {
      // The list must come out ordered by begin, and equal begins are allowed: in "[0,1)F [0,4)"
      // the filler and the word both begin at 0.
      EXPECT_LE(doc->tokens[i - 1]->begin, t->begin);
      out += " ";
    }
    out += "[" + std::to_string(t->begin) + "," + std::to_string(t->end) + ")";
    // A filler is recognised by its feature set being the factory's own filler_symbols object
    // (pointer identity), not by comparing feature values.
    if (t->symbols() == &factory->filler_symbols) {
      out += "F";
      EXPECT_TRUE(t->type.empty());
      EXPECT_TRUE(t->children.empty());
    }
  }
  return out;
}

TEST(GapFillerTest, FillersConnectBeginsAndEndsThatNothingMeets) {
  struct Case {
    const char* name;
    std::vector<Span> spans;
    std::string expected;
  };
  // Traced on "nested" [0,10) [2,4) [6,8): no token ends at begin 2, so [0,2) is added; no token
  // begins at end 4, so [4,6) reaches the next begin; end 8 gets [8,10). The final end of all
  // tokens gets no filler.
  const std::vector<Case> cases = {
      {"match inside a word", {{0, 4}, {1, 3}}, "[0,1)F [0,4) [1,3) [3,4)F"},
      {"begins late", {{2, 4}}, "[0,2)F [2,4)"},
      {"ends early", {{0, 2}, {0, 5}}, "[0,2) [0,5) [2,5)F"},
      {"adjacent", {{3, 5}, {0, 3}}, "[0,3) [3,5)"},
      {"gap between", {{0, 2}, {4, 6}}, "[0,2) [2,4)F [4,6)"},
      {"nested", {{0, 10}, {2, 4}, {6, 8}},
       "[0,2)F [0,10) [2,4) [4,6)F [6,8) [8,10)F"},
      {"zero-length in a gap", {{0, 2}, {3, 3}, {5, 6}}, "[0,2) [2,3)F [3,3) [3,5)F [5,6)"},
  };
  for (const Case& c : cases) {
    // The 12-character text is longer than every span, yet "begins late" stops at 4: the text's
    // length does not add a filler after the last end.
    TokenFactory factory(2);
    auto doc = std::make_shared<TokenDoc>(std::string(12, 'x'));
    // Spans are pushed unsorted ("adjacent" gives [3,5) before [0,3)), so the expected strings
    // also check that the filler sorts the list.
    for (const Span& s : c.spans) doc->tokens.push_back(factory.make_token(&factory.word_symbols, s.first, s.second));
    EXPECT_EQ(spans_after_filling(&factory, doc), c.expected) << c.name;
  }
}

TEST(GapFillerTest, TokenizerTokensNeedNoFillersAndAnInnerEmoticonNeedsOne) {
  // The texts include punctuation, runs of spaces, a single character and a two-byte UTF-8 letter.
  // The tokenizer's tokens already meet at every begin and end for each of them, so the count must
  // stay the same.
  for (const std::string text : {"Hi, Bob2go!", "  a  b ", "x", "\xC3\x89" "COLE 98)"}) {
    TokenFactory factory(2);
    auto doc = std::make_shared<TokenDoc>(text);
    qzu::vrmal::oxa::Tokenizer().run(&factory, doc);
    const size_t before = doc->tokens.size();
    GapFiller().run(&factory, doc);
    EXPECT_EQ(doc->tokens.size(), before) << text;
  }

  TokenFactory factory(2);
  auto doc = std::make_shared<TokenDoc>("98)");
  qzu::vrmal::oxa::Tokenizer().run(&factory, doc);
  // The added wildcard token begins at 1, where none of the tokenizer's tokens ends, so the only
  // change expected is the filler [0,1).
  doc->tokens.push_back(factory.make_token(&factory.wildcard_symbols, 1, 3));
  EXPECT_EQ(spans_after_filling(&factory, doc), "[0,1)F [0,2) [0,3) [1,3) [2,3)");
}

TEST(GapFillerTest, EmptyListBreaksTheInvariant) {
  TokenFactory factory(2);
  auto doc = std::make_shared<TokenDoc>("text");
  try {
    // An empty token list makes run throw a runtime_error whose text is the failed condition
    // itself.
    GapFiller().run(&factory, doc);
    FAIL() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "n_toks > 0");
  }
}

}  // namespace
