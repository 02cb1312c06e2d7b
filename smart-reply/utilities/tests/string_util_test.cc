/*
 * Unit tests that fix how StringUtil's static helpers and its builder form behave on ordinary,
 * empty, malformed and boundary input. Most tests run a table of cases in a loop under
 * SCOPED_TRACE, so a failure names the input that broke. The logging tests clear the captured log
 * in SetUp and then look for expected messages, so they rely on dlog_testing collecting what
 * StringUtil prints during the test. The locale test swaps the global locale and restores it
 * before its expectations, so later tests run under the locale they started with.
 */
#include "StringUtil.h"

#include <gtest/gtest.h>

#include <climits>
#include <locale>
#include <stdexcept>
#include <string>
#include <vector>

#include "LumivexLog.h"
#include "dlog_testing.h"

namespace Lumivex {
namespace Utilities {
namespace {

using Strings = std::vector<std::string>;

// A trailing separator adds no empty field, but one before it still counts: "a,b," gives two
// fields while ",," gives two empty ones, and an empty text gives none.
TEST(StringUtilSplit, CutsAtEverySeparator) {
  struct {
    std::string text;
    char separator;
    Strings fields;
  } const cases[] = {
      {"a,b,,c", ',', {"a", "b", "", "c"}},
      {"a,b,", ',', {"a", "b"}},
      {",a", ',', {"", "a"}},
      {",,", ',', {"", ""}},
      {"abc", ',', {"abc"}},
      {"", ',', {}},
      {"a\t\t", '\t', {"a", ""}},
      {"a\t", '\t', {"a"}},
      {"k\tv\tx", '\t', {"k", "v", "x"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Strings out;
    // split appends into out, which starts empty here, so the comparison sees only this call's
    // fields.
    StringUtil::split(c.text, c.separator, out);
    EXPECT_EQ(c.fields, out);
  }
}

// An empty text appends nothing, and a later call appends after what the vector already holds
// instead of clearing it.
TEST(StringUtilSplit, AppendsAfterEntriesAlreadyThere) {
  Strings out = {"kept"};
  StringUtil::split("", ',', out);
  StringUtil::split("x,y", ',', out);
  EXPECT_EQ((Strings{"kept", "x", "y"}), out);
}

// Only space, tab, CR and LF count as blank, so vertical tab and form feed stay. The three trims
// return new strings.
TEST(StringUtilTrim, RemovesOnlySpaceTabCrLf) {
  struct {
    std::string text, left, right, both;
  } const cases[] = {
      {" x \r\n", "x \r\n", " x", "x"},
      {"\t\n x", "x", "\t\n x", "x"},
      {"\v x", "\v x", "\v x", "\v x"},  // vertical tab is not blank
      {"x\f", "x\f", "x\f", "x\f"},      // nor is form feed
      {" \t\r\n", "", "", ""},
      {"", "", "", ""},
      {"a b", "a b", "a b", "a b"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::string s = c.text;
    EXPECT_EQ(c.left, StringUtil::ltrim(s));
    EXPECT_EQ(c.right, StringUtil::rtrim(s));
    EXPECT_EQ(c.both, StringUtil::trim(s));
    EXPECT_EQ(c.text, s);  // the argument is untouched
  }
}

// Matches are found left to right without overlap and the number of replacements is returned:
// "aaaa" with "aa" to "a" matches at 0 and 2, giving 2 and "aa". An empty pattern returns 0 and
// leaves the text as it was.
TEST(StringUtilReplace, NonOverlappingLeftToRight) {
  struct {
    std::string text, from, to;
    int count;
    std::string result;
  } const cases[] = {
      {"aaaa", "aa", "a", 2, "aa"},
      {"aaa", "aa", "b", 1, "ba"},
      {"abc", "", "x", 0, "abc"},
      {"/ok/", "/", "", 2, "ok"},
      {"abab", "ab", "abab", 2, "abababab"},  // replaced text is not scanned again
      {"xyz", "q", "r", 0, "xyz"},
      {"", "a", "b", 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text + " / " + c.from);
    std::string s = c.text;
    EXPECT_EQ(c.count, StringUtil::replace(s, c.from, c.to));
    EXPECT_EQ(c.result, s);
  }
}

// The char form of isspace accepts the same four blanks as trim. The string form is true only for
// a text that is exactly one such character, so two spaces or an empty text give false.
TEST(StringUtilClasses, SpaceAndSymbol) {
  EXPECT_TRUE(StringUtil::isspace(' '));
  EXPECT_TRUE(StringUtil::isspace('\r'));
  EXPECT_FALSE(StringUtil::isspace('\v'));
  EXPECT_TRUE(StringUtil::isspace(std::string("\n")));
  EXPECT_FALSE(StringUtil::isspace(std::string("  ")));
  EXPECT_FALSE(StringUtil::isspace(std::string("")));

  struct {
    std::string text;
    bool symbol;
  } const cases[] = {
      {".", true}, {"()", true},  {"\"", false}, {"", true},   {"\\", true},
      {"?", true}, {"a", false},  {")(", false}, {"~!", true}, {" ", false},
  };
  // In these cases issymbol is true for an empty text and for "()" and "~!", but false for a
  // double quote, a space and ")(".
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.symbol, StringUtil::issymbol(c.text));
  }
}

// makeFormat builds a printf format. Width 0 and precision -1 are left out, a negative width keeps
// its minus sign for left alignment, and precision 0 still writes ".0".
TEST(StringUtilFormat, MakeFormat) {
  EXPECT_EQ("%d", StringUtil::makeFormat(0, -1, "d"));
  EXPECT_EQ("%-3d", StringUtil::makeFormat(-3, -1, "d"));
  EXPECT_EQ("%.2lf", StringUtil::makeFormat(0, 2, "lf"));
  EXPECT_EQ("%8.0f", StringUtil::makeFormat(8, 0, "f"));
}

// Each case builds its text in a fresh string through a captureless lambda, so one table covers
// every append overload. Width pads as printf does. A std::string argument uses precision as a cut
// and ignores width. A bool prints as true or false and ignores width, a zero char appends
// nothing, and a null pointer prints as 0 right-aligned in 20 columns whatever width is asked.
TEST(StringUtilFormat, AppendEveryValueType) {
  struct Case {
    const char* name;
    std::string (*run)();
    std::string expected;
  };
  const Case cases[] = {
      {"int width 3", [] { std::string s; StringUtil::append(s, 7, 3); return s; }, "  7"},
      {"int width -3", [] { std::string s; StringUtil::append(s, 7, -3); return s; }, "7  "},
      {"short", [] { std::string s; StringUtil::append(s, short(-12), 0); return s; }, "-12"},
      {"unsigned", [] { std::string s; StringUtil::append(s, 4000000000u, 0); return s; },
       "4000000000"},
      {"long long", [] { std::string s; StringUtil::append(s, -5000000000LL, 0); return s; },
       "-5000000000"},
      {"double", [] { std::string s; StringUtil::append(s, 3.14159, 0, 2); return s; }, "3.14"},
      {"double default precision",
       [] { std::string s; StringUtil::append(s, 0.5, 0, -1); return s; }, "0.500000"},
      {"float width", [] { std::string s; StringUtil::append(s, 2.5f, 6, 1); return s; },
       "   2.5"},
      {"char", [] { std::string s; StringUtil::append(s, 'x', 2); return s; }, " x"},
      {"char 0", [] { std::string s; StringUtil::append(s, '\0', 0); return s; }, ""},
      {"bool", [] { std::string s; StringUtil::append(s, true, 5); return s; }, "true"},
      {"bool false", [] { std::string s; StringUtil::append(s, false, 0); return s; }, "false"},
      {"c text precision",
       [] { std::string s; StringUtil::append(s, "abcdef", 0, 3); return s; }, "abc"},
      {"c text width", [] { std::string s; StringUtil::append(s, "ab", -4, 0); return s; },
       "ab  "},
      {"string precision",
       [] { std::string s; StringUtil::append(s, std::string("abcdef"), 0, 3); return s; }, "abc"},
      {"string width ignored",
       [] { std::string s; StringUtil::append(s, std::string("abcdef"), 10, 0); return s; },
       "abcdef"},
      {"string precision too long",
       [] { std::string s; StringUtil::append(s, std::string("ab"), 0, 9); return s; }, "ab"},
      {"null pointer", [] { std::string s; StringUtil::append(s, (const void*)nullptr, 3);
                            return s; }, std::string(19, ' ') + "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.expected, c.run());
  }
}

// append adds to the end of what the string holds. A pointer is printed as its decimal value in 20
// characters, so reading the text back with stoull gives the same address.
TEST(StringUtilFormat, AppendsToTheEndAndPrintsAddresses) {
  std::string s = "n=";
  StringUtil::append(s, 12, 0);
  EXPECT_EQ("n=12", s);

  int object = 0;
  std::string address;
  StringUtil::append(address, static_cast<const void*>(&object), 0);
  ASSERT_EQ(20u, address.size());
  EXPECT_EQ(reinterpret_cast<uintptr_t>(&object), std::stoull(address));
}

TEST(StringUtilFormat, WidthIsBoundedByTheBuffer) {
  // The buffer holds format length + 100 + 11 bytes for an int, so a huge
  // width is cut to what fits (one byte goes to the terminating zero).
  std::string s;
  StringUtil::append(s, 1, 5000);
  // Worked number: "%5000d" has 6 characters, so the buffer is 6 + 100 + 11 = 117 bytes and the
  // text comes out 116 characters long.
  EXPECT_EQ(std::string("%5000d").size() + 100 + 11 - 1, s.size());
}

// A default-built StringUtil owns its text. append returns the builder so calls chain, and <<
// appends C texts and std::strings. The text can be read through get(), through a const
// std::string& conversion or through a const char* conversion.
TEST(StringUtilBuilder, ChainsOnItsOwnText) {
  StringUtil builder;
  builder.append(1, 0).append(2.5, 0, 1).append("x", 0, 0);
  builder << " and " << std::string("more");
  EXPECT_EQ("12.5x and more", builder.get());
  const std::string& text = builder;
  EXPECT_EQ("12.5x and more", text);
  EXPECT_STREQ("12.5x and more", static_cast<const char*>(builder));

  // A copy of a builder that owns its text owns a copy of it.
  StringUtil copy = builder;
  copy << "!";
  EXPECT_EQ("12.5x and more", builder.get());
  EXPECT_EQ("12.5x and more!", copy.get());
}

// Built on a caller's string, the builder's trims return new texts and leave that string alone,
// while replace edits it in place: the four spaces go, leaving "a,b".
TEST(StringUtilBuilder, WorksOnTheCallersText) {
  std::string text = "  a,b  ";
  StringUtil util(text);
  EXPECT_EQ("a,b  ", util.ltrim());
  EXPECT_EQ("  a,b", util.rtrim());
  EXPECT_EQ("a,b", util.trim());
  Strings fields;
  util.split(',', fields);
  EXPECT_EQ((Strings{"  a", "b  "}), fields);
  EXPECT_EQ(4, util.replace(" ", ""));
  EXPECT_EQ("a,b", text);
}

// Both overloads, the std::string one and the pointer-and-length one, must give the expected hash
// for each case. The last case only checks that the two overloads agree, because its expected
// value comes from the pointer overload itself.
TEST(StringUtilHash, MurmurHash3Vectors) {
  struct {
    std::string data;
    unsigned seed;
    unsigned hash;
  } const cases[] = {
      {"", 0, 0u},
      {"", 1, 0x514E28B7u},
      {"", 0xffffffffu, 0x81F16F39u},
      {std::string("\0\0\0\0", 4), 0, 0x2362F9DEu},
      {"aaaa", 0x9747b28cu, 0x5A97808Au},
      {"abc", 0, 0xB3DD93FAu},
      {"abcd", 0x9747b28cu, 0xF0478627u},
      {"Hello, world!", 0x9747b28cu, 0x24884CBAu},
      {"hello", 0, 0x248BFA47u},
      {"The quick brown fox jumps over the lazy dog", 0, 0x2E4FF723u},
      {"\xff\xfe\xfd", 0, StringUtil::murmur3_32("\xff\xfe\xfd", 3, 0)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.data);
    EXPECT_EQ(c.hash, StringUtil::murmur3_32(c.data, c.seed));
    EXPECT_EQ(c.hash, StringUtil::murmur3_32(c.data.data(), unsigned(c.data.size()), c.seed));
  }
}

// getLength skips bytes that open no character, such as the lone 0x80 in "a\x80b", and counts a
// sequence cut off by the end as one character. isMultibyteChar is true here only when the text
// begins with a multi-byte sequence.
TEST(StringUtilUtf8, LengthCharactersAndMultibyte) {
  struct {
    std::string text;
    int length;
    Strings characters;
    bool multibyte;
  } const cases[] = {
      {"a\xC3\xB1" "b", 3, {"a", "\xC3\xB1", "b"}, false},
      {"a\x80" "b", 2, {"a", "b"}, false},  // stray continuation byte
      {"\xE3\x85\x8B!", 2, {"\xE3\x85\x8B", "!"}, true},
      {"\xF0\x9F\x98\x80", 1, {"\xF0\x9F\x98\x80"}, true},
      {"\xF8\xFF" "a", 1, {"a"}, false},
      {"\xC3\xB1", 1, {"\xC3\xB1"}, true},
      {"x\xE3\x85", 2, {"x", "\xE3\x85"}, false},  // sequence cut off by the end
      {"", 0, {}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.length, StringUtil::getLength(c.text));
    // The output starts with a stale entry to show that getCharactors clears it before filling it.
    Strings out = {"stale"};
    StringUtil::getCharactors(c.text, out);
    EXPECT_EQ(c.characters, out);
    EXPECT_EQ(c.multibyte, StringUtil::isMultibyteChar(c.text));
  }
}

// getPreviousChar returns the start of the character that holds pos, so pos 1 or 2 in "a" plus a
// two-byte character gives 1. getNextChar returns pos when a character starts there and otherwise
// the next start. Both write the character they found, or an empty text at the end.
TEST(StringUtilUtf8, PreviousAndNextCharacter) {
  struct {
    std::string text;
    int pos;
    bool previous;
    int result;
    std::string character;
  } const cases[] = {
      {"a\xC3\xB1", 2, true, 1, "\xC3\xB1"},
      {"a\xC3\xB1", 1, true, 1, "\xC3\xB1"},
      {"a\xC3\xB1", 0, true, 0, "a"},
      {"a\xC3\xB1" "b", 2, false, 3, "b"},
      {"a\xC3\xB1" "b", 1, false, 1, "\xC3\xB1"},
      {"a\xC3\xB1" "b", 4, false, 4, ""},  // end of the text
      {"\x80\x80", 1, true, 0, "\x80"},      // no start before: stays inside the text
      {"a\xE3\x85", 2, true, 1, "\xE3\x85"}, // cut off by the end
      {"", 0, true, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text + " @" + std::to_string(c.pos));
    // The stale value shows that out is overwritten even when the result is empty.
    std::string out = "stale";
    int result = c.previous ? StringUtil::getPreviousChar(c.text, c.pos, out)
                            : StringUtil::getNextChar(c.text, c.pos, out);
    EXPECT_EQ(c.result, result);
    EXPECT_EQ(c.character, out);
  }
}

// Each call writes the word before pos to token and moves pos back: 11 to 5, the space, and then 5
// to 0. Once pos reaches the limit the call returns false.
TEST(StringUtilUtf8, PreviousTokenWalksWordsBackwards) {
  const std::string text = "hello world";
  int pos = 11;
  std::string token;
  ASSERT_TRUE(StringUtil::getPreviousToken(text, pos, token, 0));
  EXPECT_EQ("world", token);
  EXPECT_EQ(5, pos);
  ASSERT_TRUE(StringUtil::getPreviousToken(text, pos, token, 0));
  EXPECT_EQ("hello", token);
  EXPECT_EQ(0, pos);
  EXPECT_FALSE(StringUtil::getPreviousToken(text, pos, token, 0));

  // Symbols end the word and are not part of it; the limit stops the walk.
  const std::string punctuated = "see, me";
  // From pos 4 the walk meets the comma at 3 and returns an empty token with pos 3. With limit 1
  // the next call gives "ee" and stops at 1, so the "s" at 0 is never reached.
  pos = 4;
  ASSERT_TRUE(StringUtil::getPreviousToken(punctuated, pos, token, 0));
  EXPECT_EQ("", token);  // the comma alone
  EXPECT_EQ(3, pos);
  ASSERT_TRUE(StringUtil::getPreviousToken(punctuated, pos, token, 1));
  EXPECT_EQ("ee", token);
  EXPECT_EQ(1, pos);
  EXPECT_FALSE(StringUtil::getPreviousToken(punctuated, pos, token, 1));
}

// A character class table under which ',' counts as white space.
class CommaIsSpace : public std::ctype<char> {
 public:
  CommaIsSpace() : std::ctype<char>(table()) {}

 private:
  // The classic table is copied once into a function-level static, so the pointer handed to ctype
  // outlives every locale built on it. In that copy ',' is marked as space.
  static const mask* table() {
    static std::vector<mask> masks(classic_table(), classic_table() + table_size);
    masks[static_cast<unsigned char>(',')] |= space;
    return masks.data();
  }
};

// Under the swapped global locale a comma would split "a,b". Getting "a,b" whole shows that
// tokenize and bagWords classify characters by the classic locale.
TEST(StringUtilText, TokenizeUsesTheCLocaleWhateverTheHostSets) {
  const std::locale previous =
      std::locale::global(std::locale(std::locale::classic(), new CommaIsSpace));
  const Strings words = StringUtil::tokenize("a,b c");
  const auto bag = StringUtil::bagWords("a,b a,b");
  std::locale::global(previous);
  EXPECT_EQ((Strings{"a,b", "c"}), words);
  EXPECT_EQ(2, bag.at("a,b"));
}

// tokenize splits on runs of blanks and drops empty pieces. bagWords counts each distinct word, so
// the six words give four entries.
TEST(StringUtilText, TokenizeBagWordsCaseAndPrefix) {
  EXPECT_EQ((Strings{"a", "bb", "a"}), StringUtil::tokenize("  a\tbb\n a  "));
  EXPECT_TRUE(StringUtil::tokenize(" \t").empty());
  auto bag = StringUtil::bagWords("to be or not to be");
  EXPECT_EQ(2, bag["to"]);
  EXPECT_EQ(1, bag["or"]);
  EXPECT_EQ(4u, bag.size());

  // Only ASCII letters are lowered. The two-byte sequence passes through unchanged.
  EXPECT_EQ("abc\xC3\x84z1", StringUtil::toLower("AbC\xC3\x84Z1"));
  EXPECT_TRUE(StringUtil::startWith("abc", ""));
  EXPECT_TRUE(StringUtil::startWith("abc", "ab"));
  EXPECT_FALSE(StringUtil::startWith("ab", "abc"));
  EXPECT_TRUE(StringUtil::contains("abc", ""));
  EXPECT_TRUE(StringUtil::contains("abc", "bc"));
  EXPECT_FALSE(StringUtil::contains("abc", "cb"));

  // Only the full three-byte mark at the start is removed, so a text holding just two of its bytes
  // is left as it is.
  std::string bom = "\xEF\xBB\xBF" "x";
  StringUtil::removeUtf8Bom(bom);
  EXPECT_EQ("x", bom);
  std::string partial = "\xEF\xBB" "x";
  StringUtil::removeUtf8Bom(partial);
  EXPECT_EQ("\xEF\xBB" "x", partial);
}

class StringUtilLoggingTest : public ::testing::Test {
 protected:
  // Clears the captured log before each test, so Contains sees only the messages of that test.
  void SetUp() override { dlog_testing::Clear(); }
};

// StringToDouble skips leading blanks and ignores trailing text. An empty text logs "str is empty"
// and gives 0. A text with no number throws runtime_error carrying that text and logs a runtime
// error.
TEST_F(StringUtilLoggingTest, StringToDouble) {
  EXPECT_DOUBLE_EQ(3.5, StringUtil::StringToDouble("3.5kg"));
  EXPECT_DOUBLE_EQ(-2.0, StringUtil::StringToDouble("  -2"));
  EXPECT_FALSE(dlog_testing::Contains("error"));

  EXPECT_DOUBLE_EQ(0.0, StringUtil::StringToDouble(""));
  EXPECT_TRUE(dlog_testing::Contains("str is empty"));

  try {
    StringUtil::StringToDouble("abc");
    FAIL() << "expected an exception";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ("abc", e.what());
  }
  EXPECT_TRUE(dlog_testing::Contains("runtime error"));
}

// convert refuses this pair, leaves the text unchanged and logs its message. The two Charset names
// are checked as the exact texts.
TEST_F(StringUtilLoggingTest, ConvertIsNotSupported) {
  std::string text = "abc";
  EXPECT_FALSE(StringUtil::convert(text, Charset::UTF8, Charset::KOREAN));
  EXPECT_EQ("abc", text);
  EXPECT_TRUE(dlog_testing::Contains("Method is not supported for nerova"));
  EXPECT_EQ("UTF-8", Charset::UTF8);
  EXPECT_EQ("CP949", Charset::KOREAN);
}

// isConsonant and isVowel take one ASCII letter of either case and count y as a vowel. isNegation
// accepts whole words in all lower or all upper case, so "nO" and "nope" fail.
TEST(StringUtilWords, LetterAndNegationLists) {
  struct {
    std::string text;
    bool consonant, vowel, negation;
  } const cases[] = {
      {"b", true, false, false},  {"Z", true, false, false},   {"y", false, true, false},
      {"Y", false, true, false},  {"a", false, true, false},   {"E", false, true, false},
      {"no", false, false, true}, {"NOT", false, false, true}, {"nO", false, false, false},
      {"nope", false, false, false}, {"", false, false, false}, {"1", false, false, false},
      {"bc", false, false, false},
      {"\xEF\xBF\xBD\xEF\xBF\xBD", true, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.consonant, StringUtil::isConsonant(c.text));
    EXPECT_EQ(c.vowel, StringUtil::isVowel(c.text));
    EXPECT_EQ(c.negation, StringUtil::isNegation(c.text));
  }
}

// In these cases a final consonant is left out ("cat" gives "ca", "cats" gives "cat"), the space
// in "cat dog" is dropped and a non-letter stands alone. The output is cleared first, so an empty
// word returns false with nothing in it.
TEST(StringUtilWords, SplitSyllable) {
  struct {
    std::string word;
    bool result;
    Strings syllables;
  } const cases[] = {
      {"banana", true, {"ba", "na", "na"}},
      {"cat", true, {"ca"}},
      {"cats", true, {"cat"}},
      {"hello", true, {"hel", "lo"}},
      {"a!", true, {"a", "!"}},
      {"cat dog", true, {"ca", "tdo"}},
      {"str", true, {"st"}},
      {"b1a", true, {"b", "1", "a"}},
      // A character that stands alone with nothing before it keeps the
      // syllable start: the consonants after it open one syllable together.
      {"!bba", true, {"!", "bba"}},
      {"a!bba", true, {"a", "!", "b", "ba"}},
      {"\xC3\xB1" "a", true, {"\xC3\xB1", "a"}},
      {"", false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word);
    Strings out = {"stale"};
    EXPECT_EQ(c.result, StringUtil::splitSyllable(c.word, out));
    EXPECT_EQ(c.syllables, out);
  }
}

}  // namespace
}  // namespace Utilities
}  // namespace Lumivex
