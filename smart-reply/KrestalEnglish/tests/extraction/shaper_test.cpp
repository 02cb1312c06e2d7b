// Shaper: the word-shape classes.
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "NLPPipeline/Shaper.h"
#include "Token/TokenFactory.h"

namespace {

using qzu::vrmal::oxa::Feature;
using qzu::vrmal::oxa::FeatureSet;
using qzu::vrmal::oxa::Shaper;
using qzu::vrmal::oxa::Token;
using qzu::vrmal::oxa::TokenDoc;
using qzu::vrmal::oxa::TokenFactory;

// Each case pairs a whole-token text with the shape class that determineTokenShape returns for it.
// The table covers the empty text, digit runs of different lengths, signed and punctuated numbers,
// initials, hyphenated and mixed-case words, and non-ASCII bytes.
TEST(ShaperTest, ShapeClassesOfTheWholeToken) {
  struct Case {
    std::string text;
    int shape;
  };
  const std::vector<Case> cases = {
      {"", 0},           {"12", 1},          {"2024", 2},      {"12345", 3},
      {"-1,000.5", 4},   {"+3", 4},          {"1.5-", 7},      {"J.", 5},
      {"U.S.A.", 6},     {"12-34", 7},       {"Covid-19", 8},  {"Hello2", 9},
      {"Jean-Luc", 10},  {"Hello", 11},      {"COVID-19", 12}, {"A1", 13},
      {"ABC", 14},       {"covid-19", 15},   {"abc123", 16},   {"well-known", 17},
      {"hello", 18},     {"iPhone5", 19},    {"iPhone", 20},   {"1/2", 21},
      {"...", 22},       {"aB-1", 19},       {"\xC3\xA9", 22}, {"\xC3\xA9" "1", 21},
      {"A.", 5},         {"AB.", 6},         {"-", 22},
  };
  Shaper shaper;
  for (const Case& c : cases) {
    // A new factory for each case keeps the cases apart, and the token spans the whole text, [0,
    // size).
    TokenFactory factory(5);
    Token* token = factory.make_token(&factory.word_symbols, 0, static_cast<int>(c.text.size()));
    // The class is worked out from the text and the token's span; the message names the text that
    // failed.
    EXPECT_EQ(shaper.determineTokenShape(c.text, token), c.shape) << "text: " << c.text;
  }
}

TEST(ShaperTest, RunAddsTheClassAtTheShapePositionOfEveryToken) {
  TokenFactory factory(5);
  auto doc = std::make_shared<TokenDoc>("Hello 2024");
  doc->tokens = {factory.make_token(&factory.word_symbols, 0, 5),
                 factory.make_token(&factory.separator_symbols, 5, 6),
                 factory.make_token(&factory.word_symbols, 6, 10)};
  // Run gives every token a class, separators included, and writes it into the token's list at the
  // SHAPE position.
  Shaper().run(&factory, doc);
  // "Hello" gets 11, the separator " " gets 22 and "2024" gets 2, the same classes as in the table
  // of the test above.
  EXPECT_EQ((*doc->tokens[0]->symbols())[FeatureSet::SHAPE], Feature({11}));
  EXPECT_EQ((*doc->tokens[1]->symbols())[FeatureSet::SHAPE], Feature({22}));
  EXPECT_EQ((*doc->tokens[2]->symbols())[FeatureSet::SHAPE], Feature({2}));
  // The shared word set is unchanged, so each class went into the token's own copy.
  EXPECT_EQ(factory.word_symbols, FeatureSet(5, TokenFactory::word_token));

  Token* outside = factory.make_token(&factory.word_symbols, 11, 12);
  // A span that starts past the end of the 10-byte text makes determineTokenShape throw
  // std::out_of_range.
  EXPECT_THROW(Shaper().determineTokenShape(doc->text, outside), std::out_of_range);
  Token* at_end = factory.make_token(&factory.word_symbols, 10, 12);
  // A span that starts exactly at the end is cut at the end of the text and gets 0, the class of
  // the empty text.
  EXPECT_EQ(Shaper().determineTokenShape(doc->text, at_end), 0);
}

}  // namespace
