// Tokenizer: character classes, runs, word groups and the order of the tokens.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "NLPPipeline/Tokenizer.h"
#include "Token/TokenFactory.h"

namespace {

using qzu::vrmal::oxa::Token;
using qzu::vrmal::oxa::TokenDoc;
using qzu::vrmal::oxa::TokenDoc_ptr;
using qzu::vrmal::oxa::TokenFactory;
using qzu::vrmal::oxa::Tokenizer;

// 'w' for a word token, 's' for a separator token, then [begin,end).
std::string describe(const std::vector<Token*>& tokens, const TokenFactory& factory) {
  std::string out;
  for (Token* t : tokens) {
    if (!out.empty()) out += " ";
    if (t->symbols() == &factory.word_symbols) {
      out += "w";
    } else if (t->symbols() == &factory.separator_symbols) {
      out += "s";
    } else {
      out += "?";
    }
    out += "[" + std::to_string(t->begin) + "," + std::to_string(t->end) + ")";
  }
  return out;
}

std::string tokenize(const std::string& text) {
  TokenFactory factory(3);
  TokenDoc_ptr doc = std::make_shared<TokenDoc>(text);
  Tokenizer().run(&factory, doc);
  for (Token* t : doc->tokens) {
    EXPECT_TRUE(t->type.empty());
    EXPECT_TRUE(t->children.empty());
  }
  return describe(doc->tokens, factory);
}

TEST(TokenizerTest, CutsTextIntoRunsGroupsAndSeparators) {
  struct Case {
    std::string text;
    std::string tokens;
  };
  const std::vector<Case> cases = {
      {"Hi, Bob2go!",
       "w[0,2) w[0,3) w[2,3) s[3,4) w[4,7) w[7,8) w[8,10) w[4,11) w[10,11)"},
      {"hello", "w[0,5)"},
      {"ab1", "w[0,2) w[0,3) w[2,3)"},
      {"Hello", "w[0,5)"},
      {"HELLOworld", "w[0,10)"},
      {"helloWorld", "w[0,5) w[0,10) w[5,10)"},
      {"  hi", "s[0,2) w[2,4)"},
      {"hi \t\n", "w[0,2) s[2,5)"},
      {" \r\n\v\f", "s[0,5)"},
      {"?!...", "w[0,5)"},
      {"a b", "w[0,1) s[1,2) w[2,3)"},
      {"", ""},
      // Non-ASCII characters are lower case: they continue an upper run, and an upper letter
      // after one opens a new run.
      {"A\xC3\xA9", "w[0,3)"},
      {"\xC3\x89" "COLE", "w[0,2) w[0,6) w[2,6)"},
      // Lengths come from the lead byte alone: a stray continuation byte takes two bytes, a
      // lead byte near the end is cut at the end of the text.
      {"a\x80" "bc", "w[0,4)"},
      {"1\xF0\x9F", "w[0,1) w[0,3) w[1,3)"},
      {"\xF8" "12345", "w[0,5) w[0,6) w[5,6)"},
      {"\xFF" "123456", "w[0,6) w[0,7) w[6,7)"},
      // Control bytes and DEL are of class other, like punctuation.
      {"a\x01\x7F" "b", "w[0,1) w[1,3) w[0,4) w[3,4)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(tokenize(c.text), c.tokens) << "text: " << c.text;
  }
}

TEST(TokenizerTest, CharacterLengthsAndClassesFollowTheLeadByte) {
  struct Case {
    unsigned char lead;
    size_t length;
    Tokenizer::CharClass cls;
  };
  const std::vector<Case> cases = {
      {'a', 1, Tokenizer::LOWER},  {'Z', 1, Tokenizer::UPPER},  {'7', 1, Tokenizer::DIGIT},
      {' ', 1, Tokenizer::SPACE},  {'\v', 1, Tokenizer::SPACE}, {'_', 1, Tokenizer::OTHER},
      {0x00, 1, Tokenizer::OTHER}, {0x7F, 1, Tokenizer::OTHER}, {0x80, 2, Tokenizer::LOWER},
      {0xDF, 2, Tokenizer::LOWER}, {0xE0, 3, Tokenizer::LOWER}, {0xEF, 3, Tokenizer::LOWER},
      {0xF0, 4, Tokenizer::LOWER}, {0xF7, 4, Tokenizer::LOWER}, {0xF8, 5, Tokenizer::LOWER},
      {0xF9, 6, Tokenizer::LOWER}, {0xFF, 6, Tokenizer::LOWER},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.lead));
    EXPECT_EQ(Tokenizer::char_length(c.lead), c.length);
    EXPECT_EQ(Tokenizer::char_class(c.lead), c.cls);
  }
}

TEST(TokenizerTest, AppendsAfterTheTokensAlreadyThere) {
  TokenFactory factory(1);
  TokenDoc_ptr doc = std::make_shared<TokenDoc>("ab cd");
  Token* existing = factory.make_token(&factory.filler_symbols, 0, 5);
  doc->tokens.push_back(existing);
  Tokenizer().run(&factory, doc);
  ASSERT_EQ(doc->tokens.size(), 4u);
  EXPECT_EQ(doc->tokens[0], existing);
  EXPECT_EQ(describe({doc->tokens.begin() + 1, doc->tokens.end()}, factory), "w[0,2) s[2,3) w[3,5)");
}

}  // namespace
