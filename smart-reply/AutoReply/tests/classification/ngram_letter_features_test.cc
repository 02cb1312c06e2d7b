// Letter n-gram features: word beginnings and endings, weighted words, word
// runs and token attributes, by configuration.
#include <cstdio>

#include <gtest/gtest.h>

#include "Lumivex/NGramLetterFeatureExtractor.h"
#include "classification_test_support.h"

namespace lumivex_test {
namespace {

using Lumivex::NGramLetterFeatureExtractor;
using Lumivex::NGramLetterFeatureExtractorConfig;
using Lumivex::SVMFeatureVector;
using Values = std::map<std::string, float>;

// Every feature the extractor adds for the words, read back through the
// vector's growing index (names are numbered in order of first addition).
Values extractAll(const NGramLetterFeatureExtractorConfig& config, const Lumivex::Annotation& a) {
  // A fresh index for each call means the feature count covers only what this one extraction
  // added.
  auto index = std::make_shared<Lumivex::SVMFeatureIndex>(1);
  SVMFeatureVector vector(index);
  NGramLetterFeatureExtractor(config).extract(a, vector);
  Values values;
  // Names are not stored, only hashes: collect candidate names from the words.
  std::vector<std::string> names;
  std::vector<std::string> words;
  // Candidate names are built from every token: each attribute other than text gives
  // "name->value", and each non-empty text becomes a word.
  for (const auto& token : a.getTokens()) {
    for (const auto& attribute : token.attributes) {
      // The text attribute feeds the word, prefix and postfix names below rather than an attribute
      // name.
      if (attribute.first == "text") continue;
      names.push_back(attribute.first + "->" + attribute.second);
    }
    if (!token.getAttribute("text").empty()) words.push_back(token.getAttribute("text"));
  }
  for (const std::string& w : words) {
    names.push_back("word->" + w);
    // Prefixes and postfixes of every byte length up to the whole word are listed, a superset of
    // what any configuration adds. For "cat" that is c, ca, cat and t, at, cat.
    for (size_t i = 1; i <= w.size(); ++i) {
      names.push_back("prefix->" + w.substr(0, i));
      names.push_back("postfix->" + w.substr(w.size() - i));
    }
  }
  // Runs of k consecutive words, for k from 2 up to the word count, with each word preceded by a
  // blank, so "a" and "b" give "word-> a b".
  for (size_t k = 2; k <= words.size(); ++k)
    for (size_t j = 0; j + k <= words.size(); ++j) {
      std::string run = "word->";
      for (size_t i = j; i < j + k; ++i) run += " " + words[i];
      names.push_back(run);
    }
  values = valuesByName(vector, names);
  // Nothing beyond those names was added.
  EXPECT_EQ(static_cast<int>(values.size()), index->getFeatureNumber());
  return values;
}

// Passes the seven booleans in constructor order and fixes the eighth to false; the table writes
// them as 0 and 1.
NGramLetterFeatureExtractorConfig Flags(bool postfix, bool prefix, bool middle, bool syllables,
                                        bool word, bool wordNgrams, bool attributes) {
  return NGramLetterFeatureExtractorConfig(postfix, prefix, middle, syllables, word, wordNgrams,
                                           attributes, false);
}

// By the table, letter features run from one unit up to the word length minus one ("cat" gives c,
// ca and t, at, while "a" gives nothing). Word runs run from two words up to the word count minus
// one.
TEST(NGramLetterFeaturesTest, TableOfConfigurations) {
  // Both tokens of tagged carry pos NN, so their attribute features share one name.
  Lumivex::Annotation tagged = annotationOf({"cat", "a"});
  auto tokens = tagged.getTokens();
  for (auto& token : tokens) token.addAttribute("pos", "NN");
  tagged.setTokens(tokens);

  // Each case lists the exact feature values expected, and an empty map means the configuration
  // adds nothing at all.
  struct Case {
    const char* name;
    NGramLetterFeatureExtractorConfig config;
    Lumivex::Annotation annotation;
    Values values;
  } cases[] = {
      {"all off", Flags(0, 0, 0, 0, 0, 0, 0), annotationOf({"cat"}), {}},
      {"attributes alone make no mode", Flags(0, 0, 0, 0, 0, 0, 1), tagged, {}},
      {"middle alone: no letter feature", Flags(0, 0, 1, 0, 0, 0, 0), annotationOf({"cat"}), {}},
      {"middle and attributes", Flags(0, 0, 1, 0, 0, 0, 1), tagged, {{"pos->NN", 2.0f}}},
      {"beginnings and endings",
       Flags(1, 1, 0, 0, 0, 0, 0),
       annotationOf({"cat", "a"}),
       {{"postfix->t", 1}, {"postfix->at", 1}, {"prefix->c", 1}, {"prefix->ca", 1}}},
      {"two-byte characters are one unit each",
       Flags(1, 1, 0, 0, 0, 0, 0),
       annotationOf({"\xC3\xA9\xC3\xA0"}),
       {{"postfix->\xC3\xA0", 1}, {"prefix->\xC3\xA9", 1}}},
      {"word runs of two up to all but one",
       Flags(0, 0, 0, 0, 0, 1, 0),
       annotationOf({"a", "b", "c", "d"}),
       {{"word-> a b", 1}, {"word-> b c", 1}, {"word-> c d", 1}, {"word-> a b c", 1},
        {"word-> b c d", 1}}},
      {"three words: runs of two", Flags(0, 0, 0, 0, 0, 1, 0), annotationOf({"a", "b", "c"}),
       {{"word-> a b", 1}, {"word-> b c", 1}}},
      {"two words: no run", Flags(0, 0, 0, 0, 0, 1, 0), annotationOf({"a", "b"}), {}},
      {"words without negation count m times", Flags(0, 0, 0, 0, 1, 0, 0),
       annotationOf({"go", "home"}), {{"word->go", 2}, {"word->home", 2}}},
  };
  // The case name is streamed into the failure message, so a failing row can be identified.
  for (const Case& c : cases) {
    EXPECT_EQ(c.values, extractAll(c.config, c.annotation)) << c.name;
  }
}

// The weight of each addition is decided by the outer word of the addition
// before it: (do 1, not 1, go 1), (do 1, not -10, go -10), (do -10, not 1, go 1).
TEST(NGramLetterFeaturesTest, ANegationWeighsTheFollowingAdditions) {
  // The extractor is expected to print exactly "..." for this input; capturing it keeps it out of
  // the test output and lets it be compared.
  testing::internal::CaptureStdout();
  const Values values = extractAll(Flags(0, 0, 0, 0, 1, 0, 0), annotationOf({"do", "not", "go"}));
  EXPECT_EQ("...", testing::internal::GetCapturedStdout());
  // Each value is the sum of its word's three additions. "do" gets 1 + 1 - 10 = -8, "not" gets 1 -
  // 10 + 1 = -8, and "go" also gets 1 - 10 + 1 = -8.
  EXPECT_EQ((Values{{"word->do", -8}, {"word->not", -8}, {"word->go", -8}}), values);
}

TEST(NGramLetterFeaturesTest, PresetsAndModes) {
  EXPECT_TRUE(Lumivex::NGRAM_LETTER_CONFIG_1.word);
  EXPECT_FALSE(Lumivex::NGRAM_LETTER_CONFIG_2.word);
  // NGRAM_LETTER_CONFIG_4 is a preset without letter mode.
  EXPECT_FALSE(Lumivex::NGRAM_LETTER_CONFIG_4.letterMode());
  EXPECT_TRUE(Lumivex::NGRAM_LETTER_CONFIG_5.syllables);
  EXPECT_FALSE(Lumivex::NGRAM_LETTER_CONFIG_8.wordNgrams);
  // Only syllables, wordNgrams and the eighth argument, read back as reserved, are set. That is
  // enough for wordMode but not for letterMode.
  const NGramLetterFeatureExtractorConfig c(false, false, false, true, false, true, false, true);
  EXPECT_TRUE(c.syllables);
  EXPECT_TRUE(c.wordNgrams);
  EXPECT_FALSE(c.word);
  EXPECT_TRUE(c.reserved);
  EXPECT_TRUE(c.wordMode());
  EXPECT_FALSE(c.letterMode());
}

}  // namespace
}  // namespace lumivex_test
