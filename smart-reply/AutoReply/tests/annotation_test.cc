/*
 * Unit tests of the annotation model and its helper tables. They cover how a classification picks
 * its predicted class and keeps rule ids, and how an annotation stores classifications by name and
 * finds them by substring. They also cover extracted values, covered text of token spans, token
 * attributes, and the language name, code and text-guess lookups.
 */
#include "Lumivex/Annotation.h"

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>

namespace Lumivex {
namespace {

// The cases pin the prediction rule: the highest score wins, equal maxima go to the name that
// sorts first in the map, and an empty map or a lone zero score predicts "none"; NaN never wins
// because every comparison with it is false.
TEST(ClassificationTest, PredictedClass) {
  struct Case {
    const char* name;
    std::map<std::string, double> scores;
    const char* predicted;
  };
  const Case cases[] = {
      {"equal maxima: first in name order", {{"b", 0.5}, {"a", 0.5}}, "a"},
      {"single zero", {{"x", 0.0}}, "none"},
      {"no scores", {}, "none"},
      {"negative loses", {{"x", -1.0}, {"y", 0.2}}, "y"},
      {"not a number never wins", {{"a", std::numeric_limits<double>::quiet_NaN()}, {"b", 0.1}}, "b"},
      {"highest", {{"a", 0.3}, {"b", 0.9}, {"c", 0.4}}, "b"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.predicted, Classification("x", c.scores).getPredictedClass()) << c.name;
  }
  // The two-text constructor builds a one-class classification whose class gets score 0.99.
  Classification honorific("honorific", "HIGH");
  EXPECT_EQ("HIGH", honorific.getPredictedClass());
  EXPECT_DOUBLE_EQ(0.99, honorific.scores.at("HIGH"));
  EXPECT_EQ("honorific", honorific.name);
}

// A class without a rule id reads as empty; setRuleId overwrites ("r1" then "r2" leaves "r2"), and
// setClass2RuleIds replaces the whole table, so "Thanks" loses its id.
TEST(ClassificationTest, RuleIds) {
  Classification c("reply_type_R", std::map<std::string, double>{{"Thanks", 1.0}});
  EXPECT_EQ("", c.getRuleId("Thanks"));
  c.setRuleId("Thanks", "r1");
  c.setRuleId("Thanks", "r2");
  EXPECT_EQ("r2", c.getRuleId("Thanks"));
  EXPECT_EQ("", c.getRuleId("Other"));
  c.setClass2RuleIds({{"A", "a"}});
  EXPECT_EQ("", c.getRuleId("Thanks"));
  EXPECT_EQ("a", c.getRuleId("A"));
}

TEST(AnnotationTest, ClassificationsAreReplacedWholeAndFoundBySubstring) {
  Annotation a("hello");
  Classification c1("emotion", std::map<std::string, double>{{"joy", 0.7}, {"anger", 0.1}});
  c1.setRuleId("joy", "r1");
  Classification c2("emotion", std::map<std::string, double>{{"sad", 0.4}});
  // Adding under an existing name replaces the whole classification, so c1's rule id for "joy"
  // goes too and c2's scores stand alone.
  a.addCategory("emotion", c1);
  a.addCategory("emotion", c2);
  ASSERT_TRUE(a.hasClassification("emotion"));
  EXPECT_EQ(c2.scores, a.getClassification("emotion").scores);
  EXPECT_TRUE(a.getClassification("emotion").class2RuleIds.empty());
  // An unknown name throws std::out_of_range rather than returning a default.
  EXPECT_THROW(a.getClassification("absent"), std::out_of_range);

  a.addCategory("reply_type_R", "Thanks");
  a.addCategory("my_reply_type_X", "Hello");
  std::vector<Classification> out{Classification("kept", "k")};
  // Names match when they contain the text anywhere ("my_reply_type_X" counts); matches are
  // appended after what `out` already held, in name order.
  a.getClassificationByPrefix("reply_type", out);
  ASSERT_EQ(3u, out.size());
  EXPECT_EQ("kept", out[0].name);
  EXPECT_EQ("my_reply_type_X", out[1].name);
  EXPECT_EQ("reply_type_R", out[2].name);
  EXPECT_EQ("Thanks", out[2].getPredictedClass());

  std::vector<Classification> all;
  // The empty text is contained in every name, so all three classifications come back.
  a.getClassificationByPrefix("", all);
  EXPECT_EQ(3u, all.size());
  EXPECT_EQ(3u, a.getClassifications().size());
}

// Values are kept per type and name, in insertion order and with duplicates; an unknown type or
// name gives a null pointer, and an unknown type gives no names.
TEST(AnnotationTest, ExtractedValues) {
  Annotation a;
  EXPECT_TRUE(a.getExtractedTypes().empty());
  a.addExtractedValue("ne", "Person", "Ann");
  a.addExtractedValue("ne", "Person", "Ann");
  auto persons = a.getExtractedValues("ne", "Person");
  ASSERT_NE(nullptr, persons);
  EXPECT_EQ((std::vector<std::string>{"Ann", "Ann"}), *persons);
  EXPECT_EQ(nullptr, a.getExtractedValues("ne", "Place"));
  EXPECT_EQ(nullptr, a.getExtractedValues("other", "Person"));
  EXPECT_EQ(std::vector<std::string>{"ne"}, a.getExtractedTypes());
  EXPECT_EQ(std::vector<std::string>{"Person"}, a.getExtractedNames("ne"));
  EXPECT_TRUE(a.getExtractedNames("absent").empty());
  // The pointer is a copy: changing it leaves the annotation alone.
  persons->push_back("Bob");
  EXPECT_EQ(2u, a.getExtractedValues("ne", "Person")->size());
}

// Spans are clipped to the text: 6..40 stops at the end ("world"), an end below begin reads to the
// end (6..2 is also "world"), and begin equal to the length gives ""; a begin past the length (12
// in 11 bytes) throws std::out_of_range.
TEST(AnnotationTest, CoveredText) {
  Annotation a("hello world");
  struct Case {
    int begin, end;
    const char* covered;
  };
  const Case cases[] = {{0, 5, "hello"}, {3, 3, ""}, {6, 40, "world"}, {6, 2, "world"}, {11, 11, ""}};
  for (const auto& c : cases) {
    Token t;
    t.begin = c.begin;
    t.end = c.end;
    EXPECT_EQ(c.covered, a.getCoveredText(t)) << c.begin << ".." << c.end;
  }
  Token past;
  past.begin = 12;
  past.end = 13;
  EXPECT_THROW(a.getCoveredText(past), std::out_of_range);
}

// A fresh token spans 0..0 with no attributes, and a fresh annotation has language UNKNOWN and an
// empty normalized text.
TEST(AnnotationTest, TokensAndAttributes) {
  Token t;
  EXPECT_EQ(0, t.begin);
  EXPECT_EQ(0, t.end);
  EXPECT_EQ("", t.getAttribute("ne"));
  EXPECT_TRUE(t.attributes.empty());  // reading never inserts
  t.addAttribute("ne", "O");
  t.addAttribute("ne", "U-Person");
  EXPECT_EQ("U-Person", t.getAttribute("ne"));
  Annotation a("x");
  a.setTokens({t, t});
  EXPECT_EQ(2u, a.getTokens().size());
  EXPECT_EQ(UNKNOWN, a.getLanguage());
  EXPECT_EQ("", a.getNormalizedText());
}

// Code lookup is exact and case-sensitive ("en_us" and "de_DE" give UNKNOWN); names accept the
// two-letter form or the full word in capitals, but not lower case.
TEST(LanguageTypeTest, NamesAndCodes) {
  EXPECT_EQ("ENGLISH", languageString(ENGLISH));
  EXPECT_EQ("CHINESE", languageString(CHINESE));
  const std::pair<const char*, LanguageType> codes[] = {
      {"en_US", ENGLISH}, {"ko_KR", KOREAN}, {"fr_FR", FRENCH}, {"es_ES", SPANISH},
      {"de_DE", UNKNOWN}, {"en_us", UNKNOWN}, {"", UNKNOWN}};
  for (const auto& c : codes) EXPECT_EQ(c.second, languageTypeFromCode(c.first)) << c.first;
  const std::pair<const char*, LanguageType> names[] = {
      {"ZN", CHINESE}, {"CHINESE", CHINESE}, {"EN", ENGLISH}, {"ENGLISH", ENGLISH},
      {"en", UNKNOWN}, {"UNKNOWN", UNKNOWN}, {"DE", GERMAN}, {"xx", UNKNOWN}};
  for (const auto& c : names) EXPECT_EQ(c.second, languageTypeFromString(c.first)) << c.first;

  std::map<std::string, LanguageType> m;
  initLangMap(m);
  EXPECT_EQ(17u, m.size());  // nine names and nine codes, "UNKNOWN" once
}

// The guess is KOREAN once a complete three-byte UTF-8 character such as U+AC00 or U+E000 appears;
// empty text, ASCII, two-byte Latin letters, a byte just below the range and a sequence cut short
// by the end all give ENGLISH.
TEST(LanguageTypeTest, GuessFromText) {
  EXPECT_EQ(ENGLISH, getLanguageType(""));
  EXPECT_EQ(ENGLISH, getLanguageType("plain ascii"));
  EXPECT_EQ(KOREAN, getLanguageType("x \xEA\xB0\x80 y"));  // U+AC00
  EXPECT_EQ(KOREAN, getLanguageType("\xEE\x80\x80"));      // U+E000
  EXPECT_EQ(ENGLISH, getLanguageType("\xEA\xB0\x7F"));     // just below U+AC00's bytes
  EXPECT_EQ(ENGLISH, getLanguageType("caf\xC3\xA9"));
  EXPECT_EQ(ENGLISH, getLanguageType("ab\xEA\xB0"));        // cut off by the end of the text
}

}  // namespace
}  // namespace Lumivex
