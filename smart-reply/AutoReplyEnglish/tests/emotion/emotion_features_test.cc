// The emotion classifier's feature helpers over small expression, stop-word and
// dictionary files written into a temporary folder.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Lumivex/Internal/EmotionTextFeatures.h"
#include "Lumivex/Internal/EmotionWordFeatures.h"
#include "LumivexLog.h"
#include "dlog_testing.h"

namespace Lumivex {
namespace Internal {
namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

// Each expression is both written into the regex file by RegexFile and passed straight to the
// extractors, so what the file reader returns can be compared with these constants. This negation
// expression also matches "dont".
constexpr char kUpper[] = R"(\b([A-Z][A-Z]+)\b)";
constexpr char kLower[] = "([a-z])";
constexpr char kElongatedLetters[] = "(aaa+|eee+|ooo+)";
constexpr char kElongatedPunct[] = "([!?.][!?.]+)";
constexpr char kSimplePunct[] = "^([.,!?;:]+)$";
constexpr char kEmoticon[] = "([:;]-?[()dDpP])";
constexpr char kEmoticonEnd[] = R"(([:;]-?[()dDpP])\s*$)";
constexpr char kPerson[] = "^(i|you|he|she|we|they)$";
constexpr char kNegation[] = R"(\b(not|no|never|dont)\b)";
constexpr char kTokenizer[] = "([a-z0-9']+|[:;]-?[()dp]|[.,!?;:]+)";

// Creates a unique folder under /tmp with mkdtemp, which fills in the XXXXXX of the writable
// template in place. The destructor removes the folder with everything in it. write returns the
// full path. write("", "") names the folder itself with a trailing slash, and tests append
// "absent" to it to name a file that does not exist.
class TempFolder {
 public:
  TempFolder() {
    char name[] = "/tmp/emotion-features-XXXXXX";
    path_ = mkdtemp(name);
  }
  ~TempFolder() { fs::remove_all(path_); }
  std::string write(const std::string& file, const std::string& content) const {
    const std::string path = path_ + "/" + file;
    std::ofstream(path, std::ios::binary) << content;
    return path;
  }

 private:
  std::string path_;
};

// One "key<TAB>expression" line per key the regex reader knows, each ending in a newline.
std::string RegexFile() {
  return std::string("uppercase_regex_txt\t") + kUpper + "\nlowercase_regex_txt\t" + kLower +
         "\nelongated_letters_regex_txt\t" + kElongatedLetters + "\nelongated_punct_regex_txt\t" +
         kElongatedPunct + "\nsimple_punct_regex_txt\t" + kSimplePunct + "\nemoticon_regex_txt\t" +
         kEmoticon + "\nemoticon_at_the_end_regex_txt\t" + kEmoticonEnd + "\nperson_regex_txt\t" +
         kPerson + "\nnegation_regex_txt\t" + kNegation + "\ntokenizer_full_regex_txt\t" +
         kTokenizer + "\n";
}

// Switches logging to debug level and clears the captured lines for the test's scope, then sets
// the level back to LogError.
class LogCapture {
 public:
  LogCapture() {
    setLogLevel(LogDebug);
    dlog_testing::Clear();
  }
  ~LogCapture() { setLogLevel(LogError); }
};

// ---------------------------------------------------------------- regex file

TEST(EmotionRegexesTest, ReadsEveryKeyAndKeepsTheLastOfARepeatedOne) {
  TempFolder folder;
  LogCapture log;
  // The file opens with three extra bytes before the first key. It repeats person_regex_txt with a
  // second field and trailing blanks, and it adds an unknown key and a blank line. Every known key
  // must still be read, the repeated key keeps only "(me)", and no key may be reported empty.
  const std::string path =
      folder.write("regexes", "\xEF\xBB\xBF" + RegexFile() + "person_regex_txt\t(me)\t(ignored)  \n"
                              "unknown_key\t(x)\n\n");
  EuropeanEmotionRegexes regexes(path);
  EXPECT_EQ(kUpper, regexes.getUppercaseRegexTxt());
  EXPECT_EQ(kLower, regexes.getLowercaseRegexTxt());
  EXPECT_EQ(kElongatedLetters, regexes.getElongatedLettersRegexTxt());
  EXPECT_EQ(kElongatedPunct, regexes.getElongatedPunctRegexTxt());
  EXPECT_EQ(kSimplePunct, regexes.getSimplePunctRegexTxt());
  EXPECT_EQ(kEmoticon, regexes.getEmoticonRegexTxt());
  EXPECT_EQ(kEmoticonEnd, regexes.getEmoticonAtTheEndRegexTxt());
  EXPECT_EQ("(me)", regexes.getPersonRegexTxt());
  EXPECT_EQ(kNegation, regexes.getNegationRegexTxt());
  EXPECT_EQ(kTokenizer, regexes.getTokenizerFullRegexTxt());
  EXPECT_FALSE(dlog_testing::Contains("regex is empty."));
}

TEST(EmotionRegexesTest, MissingFileAndMissingKeysAreNamed) {
  TempFolder folder;
  {
    LogCapture log;
    // With no file at all, one error line is logged and every getter returns the empty string.
    EuropeanEmotionRegexes regexes(folder.write("", "") + "absent");
    EXPECT_TRUE(dlog_testing::Contains("Error during loading regexes. All regexes are empty."));
    EXPECT_EQ("", regexes.getTokenizerFullRegexTxt());
  }
  {
    // In the file below, person_regex_txt has only a blank after its tab and
    // tokenizer_full_regex_txt has no tab at all. Both count as empty, and each key without an
    // expression is logged as "_<key> regex is empty.", while the negation key, which has one, is
    // not.
    LogCapture log;
    // A key without an expression stays empty; reading never goes past the fields there.
    EuropeanEmotionRegexes regexes(
        folder.write("partial", std::string("negation_regex_txt\t") + kNegation +
                                    "\nperson_regex_txt\t \ntokenizer_full_regex_txt\n"));
    EXPECT_EQ(kNegation, regexes.getNegationRegexTxt());
    for (const char* key : {"_uppercase_regex_txt", "_lowercase_regex_txt",
                            "_elongated_letters_regex_txt", "_elongated_punct_regex_txt",
                            "_simple_punct_regex_txt", "_emoticon_regex_txt",
                            "_emoticon_at_the_end_regex_txt", "_person_regex_txt",
                            "_tokenizer_full_regex_txt"})
      EXPECT_TRUE(dlog_testing::Contains(std::string(key) + " regex is empty.")) << key;
    EXPECT_FALSE(dlog_testing::Contains("_negation_regex_txt regex is empty."));
  }
}

// ---------------------------------------------------------------- normaliser, tokenizer

TEST(EmotionTextNormalizerTest, LowerCasesCutsRunsAndDropsTheFirstApostrophe) {
  // Letters are lower-cased, and a run of three or more equal characters is cut to two ("AAA" to
  // "aa", "ooooo" to "oo", "!!!" to "!!"). Only the first apostrophe is removed ("o'cl'ock" to
  // "ocl'ock"). "zzz''z" shows both rules together, giving "zz'z".
  struct Case {
    const char* text;
    const char* normalized;
  } cases[] = {
      {"AAA o'cl'ock", "aa ocl'ock"},
      {"Sooooo good!!!", "soo good!!"},
      {"", ""},
      {"it's", "its"},
      {"\xC3\x89T\xC3\x89", "\xC3\x89t\xC3\x89"},  // multi-byte characters stay as they are
      {"zzz''z", "zz'z"},
  };
  EuropeanEmotionTextNormalizer normalizer;
  for (const Case& c : cases) {
    // out starts non-empty, so the check proves that normalize replaces its output rather than
    // appending to it.
    std::string out = "previous content";
    normalizer.normalize(c.text, out);
    EXPECT_EQ(c.normalized, out) << c.text;
  }
}

TEST(EmotionTokenizerTest, TakesGroupOneOfEachMatch) {
  Names tokens = {"kept"};
  // getFeatures appends capture group 1 of each match, in text order, after the existing "kept".
  EuropeanEmotionTokenizer(kTokenizer).getFeatures("i dont like it !! :)", tokens);
  EXPECT_EQ((Names{"kept", "i", "dont", "like", "it", "!!", ":)"}), tokens);

  // Without a capturing group nothing matches (and nothing is logged).
  LogCapture log;
  Names none;
  EuropeanEmotionTokenizer("[a-z]+").getFeatures("words here", none);
  EXPECT_TRUE(none.empty());
  EXPECT_TRUE(dlog_testing::Lines().empty());
}

// An expression from a data file that matches the empty text ends its search
// instead of finding the same empty match for ever.
TEST(EmotionTokenizerTest, AnExpressionMatchingEmptyTextEndsTheSearch) {
  // The search ends at the first empty match. "(a*)" over "aab" yields "aa" and then matches empty
  // at "b", which stops it. "(b?)" over "bbc" yields two "b" and stops at "c". "(x*)" matches
  // empty at once and yields nothing.
  struct Case {
    const char* expression;
    const char* text;
    Names tokens;
  } cases[] = {
      {"(x*)", "abc", {}},
      {"(a*)", "aab", {"aa"}},
      {"(a*)", "", {}},
      {"(b?)", "bbc", {"b", "b"}},
  };
  for (const Case& c : cases) {
    Names tokens;
    EuropeanEmotionTokenizer(c.expression).getFeatures(c.text, tokens);
    EXPECT_EQ(c.tokens, tokens) << c.expression << " over " << c.text;
  }
  Names out;
  // The same rule holds inside the extractors. "(!*)" matches empty at "w", so "wow!!" gives no
  // elongated feature. "(n?)" stops after the first "n" of "no no", so one negation gives "%%neg"
  // rather than "%%double_neg".
  ElongatedExtractor("()", "(!*)").getFeatures("wow!!", out);
  NegationExtractor("(n?)").getFeatures("no no", out);
  EXPECT_EQ((Names{"%%neg"}), out);
}

// ---------------------------------------------------------------- whole-text features

TEST(EmotionTextFeaturesTest, TableOfTexts) {
  struct Case {
    const char* text;
    Names features;
  } cases[] = {
      {"", {"%%uppercase_all", "%%len_0"}},
      {"12345678", {"%%uppercase_all", "%%len_1"}},
      {"123456789", {"%%uppercase_all", "%%len_2"}},
      {"2024!!", {"%%elon_punct", "%%uppercase_all", "%%len_1", "%%uppercase_elon_punct"}},
      {"I am NOT HAPPY", {"%%uppercase", "%%uppercase", "%%uppercase_double", "%%len_2"}},
      {"no, not again",
       {"%%len_2", "%%double_neg"}},
      {"NO WAY no", {"%%uppercase", "%%uppercase", "%%uppercase_double", "%%len_2", "%%neg",
                     "%%uppercase_neg"}},
      {"yaaay :) :D", {"%%elon_letter", "%%len_2", "%%emoji", "%%emoji", "%%emoji_end"}},
  };
  ElongatedExtractor elongated(kElongatedLetters, kElongatedPunct);
  UppercaseExtractor uppercase(kUpper, kLower);
  LenghtExtractor length;
  EmoticonExtractor emoticon(kEmoticon, kEmoticonEnd);
  NegationExtractor negation(kNegation);
  UppercaseElongatedExtractor uppercaseElongated;
  UppercaseNegationExtractor uppercaseNegation;
  for (const Case& c : cases) {
    // The upper-case, elongated and negation results are kept in their own lists because the
    // combination extractors take them as inputs.
    Names all, e, u, n;
    elongated.getFeatures(c.text, e);
    uppercase.getFeatures(c.text, u);
    all.insert(all.end(), e.begin(), e.end());
    all.insert(all.end(), u.begin(), u.end());
    length.getFeatures(c.text, all);
    emoticon.getFeatures(c.text, all);
    negation.getFeatures(c.text, n);
    all.insert(all.end(), n.begin(), n.end());
    uppercaseElongated.getFeatures(c.text, all, u, e);
    uppercaseNegation.getFeatures(c.text, all, u, n);
    EXPECT_EQ(c.features, all) << c.text;
  }
}

TEST(EmotionTextFeaturesTest, LengthBands) {
  // Each pair is a band edge for a text of that many "x" characters. Lengths 1 to 8 give
  // "%%len_1", 9 to 27 "%%len_2" and 28 to 66 "%%len_3", up to "%%len_8" from 546 onwards.
  const std::pair<size_t, const char*> bands[] = {
      {0, "%%len_0"},   {1, "%%len_1"},   {8, "%%len_1"},   {9, "%%len_2"},   {27, "%%len_2"},
      {28, "%%len_3"},  {66, "%%len_3"},  {67, "%%len_4"},  {131, "%%len_4"}, {132, "%%len_5"},
      {228, "%%len_5"}, {229, "%%len_6"}, {363, "%%len_6"}, {364, "%%len_7"}, {545, "%%len_7"},
      {546, "%%len_8"}, {779, "%%len_8"}};
  for (const auto& band : bands) {
    Names out;
    LenghtExtractor().getFeatures(std::string(band.first, 'x'), out);
    EXPECT_EQ(Names{band.second}, out) << band.first;
  }
}

TEST(EmotionTextFeaturesTest, CombinationsLookOnlyAtTheLists) {
  Names out;
  // The text is ignored here. An upper-case list with elongated features gives
  // "%%uppercase_elon_punct" before "%%uppercase_elon_letter", and an empty upper-case list gives
  // nothing. UppercaseNegationExtractor likewise needs both lists non-empty, even when the
  // upper-case list holds only "x".
  UppercaseElongatedExtractor().getFeatures("", out, {"%%uppercase_all"},
                                            {"%%elon_letter", "%%elon_punct"});
  UppercaseElongatedExtractor().getFeatures("", out, {}, {"%%elon_punct"});
  UppercaseNegationExtractor().getFeatures("", out, {"x"}, {"%%double_neg"});
  UppercaseNegationExtractor().getFeatures("", out, {"x"}, {});
  EXPECT_EQ((Names{"%%uppercase_elon_punct", "%%uppercase_elon_letter", "%%uppercase_neg"}), out);
}

// ---------------------------------------------------------------- words and pairs

class WordFeaturesTest : public ::testing::Test {
 protected:
  TempFolder folder_;
};

TEST_F(WordFeaturesTest, BigramsMarkTheWordAfterANegationAndPairNeighbours) {
  // The stop-word file lists "the" and "a".
  EuropeanBigramExtractor bigrams(kPerson, kEmoticon, kNegation, kSimplePunct,
                                  folder_.write("stop", "the\na\n"));
  ASSERT_TRUE(bigrams.init());
  // A negation token produces nothing itself but marks the next kept word with "_neg". Each kept
  // token is emitted and also joined to the previous kept token, so "not good day ." gives
  // "_neggood", "day", "_neggoodday", "." and "day.". Output is appended after "kept".
  struct Case {
    Names tokens;
    Names features;
  } cases[] = {
      {{"not", "good", "day", "."}, {"_neggood", "day", "_neggoodday", ".", "day."}},
      // A stop word between the negation and the word keeps the mark.
      {{"not", "the", "good"}, {"_neggood"}},
      // A person word clears the mark; it never enters a feature.
      {{"not", "you", "good"}, {"good"}},
      // An emoticon stands alone and breaks the pair.
      {{"fine", ":)", "day"}, {"fine", ":)", "day"}},
      {{}, {}},
  };
  for (const Case& c : cases) {
    Names out = {"kept"};
    bigrams.getFeatures(c.tokens, out);
    Names expected = {"kept"};
    expected.insert(expected.end(), c.features.begin(), c.features.end());
    EXPECT_EQ(expected, out);
  }
}

TEST_F(WordFeaturesTest, UnreadableListsLeaveNothingSkipped) {
  // The stop-word file does not exist, so init fails. getFeatures still runs with no stop words,
  // so "the" is kept and paired into "theday". A dictionary matcher with no file also fails init
  // and then matches nothing.
  EuropeanBigramExtractor bigrams(kPerson, kEmoticon, kNegation, kSimplePunct,
                                  folder_.write("", "") + "absent");
  EXPECT_FALSE(bigrams.init());
  Names out;
  bigrams.getFeatures({"the", "day"}, out);
  EXPECT_EQ((Names{"the", "day", "theday"}), out);
  EuropeanDictionaryMatcher dictionary(kPerson, kNegation, folder_.write("", "") + "absent");
  EXPECT_FALSE(dictionary.init());
  Names none;
  dictionary.getFeatures({"happy"}, none);
  EXPECT_TRUE(none.empty());
}

TEST_F(WordFeaturesTest, DictionaryCategoriesWithMarksPairsAndOnly) {
  // Dictionary lines are "category<TAB>word", and "glad" is listed under two categories.
  EuropeanDictionaryMatcher dictionary(
      kPerson, "(no|not)",
      folder_.write("dictionary", "joy\thappy\nsad\tgloomy\njoy\tglad\nsad\tglad\nignored line\n"
                                  "a\tb\tc\n"));
  ASSERT_TRUE(dictionary.init());
  // Each hit gives "%%dict_<category>", suffixed "_neg" or "_person" when the token right before
  // it matches the negation or person expression. A negation two tokens back ("not so happy")
  // marks nothing. Two hits add a joined pair such as "%%dict_joy_%%dict_sad", even within one
  // category. When all hits share one feature, "<feature>_only" is added.
  struct Case {
    const char* name;
    Names tokens;
    Names features;
  } cases[] = {
      {"one hit", {"so", "happy"}, {"%%dict_joy", "%%dict_joy_only"}},
      {"two categories", {"happy", "gloomy"}, {"%%dict_joy", "%%dict_joy_%%dict_sad", "%%dict_sad"}},
      {"after a negation", {"not", "happy"}, {"%%dict_joy_neg", "%%dict_joy_neg_only"}},
      {"two tokens after a negation", {"not", "so", "happy"}, {"%%dict_joy", "%%dict_joy_only"}},
      {"after a person", {"you", "gloomy"}, {"%%dict_sad_person", "%%dict_sad_person_only"}},
      // "no" matches the negation and the person expression: a negation.
      {"negation before person", {"no", "happy"}, {"%%dict_joy_neg", "%%dict_joy_neg_only"}},
      {"word under two categories", {"glad"}, {"%%dict_joy", "%%dict_joy_%%dict_sad", "%%dict_sad"}},
      {"same category twice",
       {"happy", "happy"},
       {"%%dict_joy", "%%dict_joy_%%dict_joy", "%%dict_joy", "%%dict_joy_only"}},
      {"no hit", {"table"}, {}},
  };
  for (const Case& c : cases) {
    Names out;
    dictionary.getFeatures(c.tokens, out);
    EXPECT_EQ(c.features, out) << c.name;
  }
}

// Positions are counted in int: a long message does not wrap the counter
// round to a negation far behind it.
TEST_F(WordFeaturesTest, DictionaryPositionsDoNotWrapInLongMessages) {
  EuropeanDictionaryMatcher dictionary(kPerson, "(not)", folder_.write("d", "joy\thappy\n"));
  ASSERT_TRUE(dictionary.init());
  // "happy" ends up at index 65537, behind "not" at index 0. A 16-bit position would wrap that to
  // 1, the slot right after "not", and mark the hit "_neg".
  Names tokens = {"not"};
  tokens.resize(65536, "word");
  tokens.push_back("happy");
  Names out;
  dictionary.getFeatures(tokens, out);
  EXPECT_EQ((Names{"%%dict_joy", "%%dict_joy_only"}), out);
}

TEST(EmotionLexiconCombinationsTest, UppercaseAndPairs) {
  Names out;
  // With a non-empty upper-case list, each dictionary feature gets "_uppercase" appended. With an
  // empty list, nothing is added.
  UppercaseEmotionLexiconExtractor().getFeatures("", out, {"%%uppercase_all"}, {"a", "b"});
  UppercaseEmotionLexiconExtractor().getFeatures("", out, {}, {"a"});
  EXPECT_EQ((Names{"a_uppercase", "b_uppercase"}), out);

  // Pairs are joined in sorted order, each pair once: {"c","a","b"} gives "ab", "ac" and "bc", and
  // {"b","a"} gives "ab". A single distinct feature adds "<feature>_only", as in {"a","a"} giving
  // "aa" and "a_only".
  struct Case {
    Names dictionary;
    Names features;
  } cases[] = {
      {{}, {}},
      {{"x"}, {"x_only"}},
      {{"b", "a"}, {"ab"}},
      {{"a", "a"}, {"aa", "a_only"}},
      {{"c", "a", "b"}, {"ab", "ac", "bc"}},
  };
  for (const Case& c : cases) {
    Names pairs;
    DoubleUppercaseEmotionLexiconExtractor().getFeatures("", pairs, c.dictionary);
    EXPECT_EQ(c.features, pairs);
  }
}

TEST_F(WordFeaturesTest, NgramsCutWordsAndPairs) {
  // With pair length 3 and word length 2, single words are cut to two letters ("lovely" to "lo",
  // "weather" to "we"), while pairs use three-letter cuts ("_neg" + "lov" + "wea"). The stop word
  // "the" is skipped, punctuation stays whole ("!!", "wea!!"), the emoticon is not paired, and the
  // text argument is unused.
  NgramsExtractor ngrams(kPerson, kNegation, kEmoticon, kSimplePunct, folder_.write("w", "the\n"),
                         /*pairLength=*/3, /*wordLength=*/2);
  ASSERT_TRUE(ngrams.init());
  Names out;
  ngrams.getFeatures("unused", out, {"not", "lovely", "the", "weather", "!!", ":)"});
  EXPECT_EQ((Names{"_neglo", "we", "_neglovwea", "!!", "wea!!", ":)"}), out);
}

}  // namespace
}  // namespace Internal
}  // namespace Lumivex
