// Strings, files, numbers, arrays, the linked list and the hash of the utility layer.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "tvxserver/tvx_utility.h"

namespace {

// Deleter that hands buffers from the utility layer to std::free, so CBuffer can own the results
// of STRDUP, STRNDUP and STRDUP_MERGE.
struct FreeDeleter {
  void operator()(void* p) const { std::free(p); }
};
using CBuffer = std::unique_ptr<char, FreeDeleter>;

// ---- Comparisons ------------------------------------------------------------------------

TEST(StringCompare, StrcmpIsNullSafeAndUnsigned) {
  // Each case pairs two possibly null texts with the result STRCMP must return, normalised to -1,
  // 0 or 1. A null text sorts before a non-null one, and bytes compare as unsigned, so "\xE9"
  // sorts after "e".
  struct Case {
    const char* a;
    const char* b;
    int expected;
  } cases[] = {
      {nullptr, nullptr, 0}, {nullptr, "de", -1}, {"de", nullptr, 1},  {"abc", "ab", 1},
      {"ab", "abc", -1},     {"ab", "ab", 0},     {"a", "b", -1},      {"", "", 0},
      {"\xE9", "e", 1},      {"e", "\xE9", -1},   {"", "a", -1},
  };
  for (const Case& c : cases) {
    // The streamed operands name the failing case. Null pointers are printed as "null" because
    // streaming a null char pointer is undefined.
    EXPECT_EQ(STRCMP(c.a, c.b), c.expected) << (c.a ? c.a : "null") << " / " << (c.b ? c.b : "null");
  }
  // Passing the same pointer as both arguments must still compare equal.
  const char* same = "x";
  EXPECT_EQ(STRCMP(same, same), 0);
}

TEST(StringCompare, StrncmpStopsAfterNBytes) {
  // n bounds the bytes compared. With n = 2, "abcd" and "abxy" agree; with n = 3 the third bytes
  // 'c' < 'x' give -1. With n = 0 nothing is compared, so even a null text gives 0, while n = 1
  // brings the null ordering back.
  struct Case {
    const char* a;
    const char* b;
    int n;
    int expected;
  } cases[] = {
      {"abcd", "abxy", 2, 0}, {"abcd", "abxy", 3, -1}, {"abxy", "abcd", 3, 1},
      {"ab", "abc", 5, -1},   {"ab", "ab", 5, 0},      {nullptr, "a", 0, 0},
      {nullptr, "a", 1, -1},  {"a", nullptr, 1, 1},    {"\x80", "\x7F", 1, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(STRNCMP(c.a, c.b, c.n), c.expected) << c.n;
}

TEST(StringCompare, NumberTextsIgnoreLeadingZeros) {
  // NSTRCMP takes explicit lengths and compares digit texts by value. Leading zeros are skipped,
  // and a longer remaining number is larger ("0010" against "09" becomes "10" against "9", giving
  // 1). For equal lengths the first differing digit gives the raw difference, e.g. "123" against
  // "129" yields '3' - '9' = -6.
  struct Case {
    const char* a;
    const char* b;
    int expected;
  } cases[] = {
      {"007", "7", 0}, {"10", "9", 1},     {"9", "10", -1}, {"123", "129", '3' - '9'},
      {"12", "12", 0}, {"000", "0", 0},    {"0010", "09", 1},
  };
  for (const Case& c : cases) {
    // Lengths come from strlen, so in this loop the announced length always equals the text
    // length.
    EXPECT_EQ(NSTRCMP(c.a, (int)std::strlen(c.a), c.b, (int)std::strlen(c.b)), c.expected)
        << c.a << " / " << c.b;
  }
  // A text shorter than its announced length compares equal once it ends.
  EXPECT_EQ(NSTRCMP("12", 3, "12x", 3), 0);
}

TEST(StringCompare, MemcmpComparesCommonPartThenLength) {
  // MEMCMP compares the shared prefix of min(na, nb) bytes first. When that prefix matches, the
  // shorter buffer sorts first with -1, or the longer after with 1.
  EXPECT_EQ(MEMCMP("ab", 2, "abc", 3), -1);
  EXPECT_EQ(MEMCMP("abc", 3, "ab", 2), 1);
  EXPECT_EQ(MEMCMP("abc", 3, "abc", 3), 0);
  EXPECT_EQ(MEMCMP("abd", 3, "abc", 3), 1);
  // Inside the prefix the result is the raw difference of the unsigned bytes, 0xFF - 0x01 = 254,
  // not a value clamped to 1.
  EXPECT_EQ(MEMCMP("\xFF", 1, "\x01", 1), 254);
  EXPECT_EQ(MEMCMP("a\0b", 3, "a\0c", 3), 'b' - 'c');  // zero bytes are data
}

// ---- Search, copy, append ---------------------------------------------------------------

TEST(StringSearch, FindsCharactersAndPatterns) {
  // STRLCHR finds the first occurrence and STRRCHR the last; in "hello" the two 'l' bytes sit at
  // offsets 2 and 3.
  const char* text = "hello";
  EXPECT_EQ(STRLCHR(text, 'l'), text + 2);
  EXPECT_EQ(STRRCHR(text, 'l'), text + 3);
  EXPECT_EQ(STRLCHR(text, 'z'), nullptr);
  EXPECT_EQ(STRLCHR(text, '\0'), nullptr);  // the terminator is never found
  EXPECT_EQ(STRRCHR(text, '\0'), nullptr);
  // STRLCHAR returns null for a null text and otherwise finds the character like STRLCHR.
  EXPECT_EQ(STRLCHAR(nullptr, 'a'), nullptr);
  EXPECT_EQ(STRLCHAR(text, 'o'), text + 4);

  // _STRSTR returns the start of the first match. An empty pattern matches at offset 0, and a
  // pattern longer than the text never matches.
  EXPECT_EQ(_STRSTR(text, "ll"), text + 2);
  EXPECT_EQ(_STRSTR(text, ""), text);
  EXPECT_EQ(_STRSTR(text, "xyz"), nullptr);
  EXPECT_EQ(_STRSTR(text, "hello!"), nullptr);
  // In "aaab" the attempt at offset 0 fails at the third byte. The search must restart at offset 1
  // rather than skip the bytes already compared, and it finds "aab" there.
  const char* overlap = "aaab";
  EXPECT_EQ(_STRSTR(overlap, "aab"), overlap + 1);
  EXPECT_EQ(_STRSTR(nullptr, "a"), nullptr);
  // STRLEN treats null as the empty text.
  EXPECT_EQ(STRLEN(nullptr), 0);
  EXPECT_EQ(STRLEN(text), 5);
}

TEST(StringCopy, CopiesTerminateAndReportLengths) {
  // The buffer is pre-filled with 'x' so that a missing terminator would show up as trailing 'x'
  // bytes in EXPECT_STREQ.
  char buf[16];
  std::memset(buf, 'x', sizeof buf);
  // STRCPY returns the number of characters copied, without the terminator. A null destination or
  // a null source copies nothing and returns 0, so buf keeps "abc" from the first call.
  EXPECT_EQ(STRCPY(buf, "abc"), 3);
  EXPECT_STREQ(buf, "abc");
  EXPECT_EQ(STRCPY(nullptr, "abc"), 0);
  EXPECT_EQ(STRCPY(buf, nullptr), 0);
  EXPECT_STREQ(buf, "abc");

  std::memset(buf, 'x', sizeof buf);
  // STRNCPY copies at most n characters and then writes a terminator, so buf needs n + 1 bytes. A
  // shorter source stops at its own end and returns its own length.
  EXPECT_EQ(STRNCPY(buf, "abcdef", 3), 3);
  EXPECT_STREQ(buf, "abc");  // always terminated
  EXPECT_EQ(STRNCPY(buf, "ab", 5), 2);
  EXPECT_STREQ(buf, "ab");

  // STRCAT and STRNCAT append at the current terminator. STRNCAT adds at most n characters ("ef"
  // out of "efgh"), and a null argument on either side leaves buf as it was.
  std::strcpy(buf, "ab");
  STRCAT(buf, "cd");
  EXPECT_STREQ(buf, "abcd");
  STRNCAT(buf, "efgh", 2);
  EXPECT_STREQ(buf, "abcdef");
  STRCAT(buf, nullptr);
  STRNCAT(nullptr, "x", 1);
  EXPECT_STREQ(buf, "abcdef");

  // These are 16-bit code units, and 0xAC00 checks that a unit above 0xFF is copied whole. WSTRCPY
  // counts units, not bytes: it returns 3 and writes the zero unit at index 3.
  const unsigned short wide[] = {0x41, 0xAC00, 0x42, 0};
  unsigned short wbuf[8];
  EXPECT_EQ(WSTRCPY(wbuf, wide), 3);
  EXPECT_EQ(wbuf[1], 0xAC00);
  EXPECT_EQ(wbuf[3], 0);
  // With n = 2, WSTRNCPY copies two units and terminates at index 2; a null destination returns 0.
  EXPECT_EQ(WSTRNCPY(wbuf, wide, 2), 2);
  EXPECT_EQ(wbuf[2], 0);
  EXPECT_EQ(WSTRNCPY(nullptr, wide, 2), 0);
}

TEST(StringDuplicate, AllocatesZeroedCopies) {
  // STRDUP of null still allocates and returns an empty text rather than null.
  CBuffer empty(STRDUP(nullptr));
  ASSERT_NE(empty, nullptr);
  EXPECT_STREQ(empty.get(), "");
  CBuffer copy(STRDUP("text"));
  EXPECT_STREQ(copy.get(), "text");

  // STRNDUP zero-fills past a short source. "hi" with n = 5 leaves bytes 2 through 5 zero, which
  // the 6-byte memcmp checks.
  CBuffer part(STRNDUP("hello", 3));
  EXPECT_STREQ(part.get(), "hel");
  CBuffer whole(STRNDUP("hi", 5));
  EXPECT_EQ(std::memcmp(whole.get(), "hi\0\0\0\0", 6), 0);

  // STRDUP_MERGE copies na bytes of the first text, then nb bytes of the second, into one
  // allocation: 2 of "abcd" plus 3 of "xyz" give "abxyz".
  CBuffer merged(STRDUP_MERGE("abcd", 2, "xyz", 3));
  EXPECT_STREQ(merged.get(), "abxyz");
  // A short first text leaves zeros up to na, so the text ends where it ends.
  CBuffer shortFirst(STRDUP_MERGE("ab", 4, "cd", 2));
  // The seven compared bytes are "ab", two zero bytes that fill na = 4, "cd", and the terminator.
  EXPECT_EQ(std::memcmp(shortFirst.get(), "ab\0\0cd\0", 7), 0);
  EXPECT_STREQ(shortFirst.get(), "ab");

  // WZNDUP copies exactly n units, even across an embedded zero unit, and adds a zero unit at
  // index n.
  const unsigned short units[] = {1, 0, 3};
  std::unique_ptr<unsigned short, FreeDeleter> wide(WZNDUP(units, 3));
  EXPECT_EQ(wide.get()[0], 1);
  EXPECT_EQ(wide.get()[1], 0);
  EXPECT_EQ(wide.get()[2], 3);  // exactly n units, zero units included
  EXPECT_EQ(wide.get()[3], 0);
}

TEST(StringFormat, SprintfHonoursTheSize) {
  // The '#' bytes mark memory that SPRINTF must not touch.
  char buf[8];
  std::memset(buf, '#', sizeof buf);
  // The size counts the terminator. With size 4, the formatted "abcdef-7" is cut to 3 characters,
  // and the return value is the count actually stored, not the untruncated length that snprintf
  // reports.
  EXPECT_EQ(SPRINTF(buf, 4, "%s-%d", "abcdef", 7), 3);
  EXPECT_STREQ(buf, "abc");
  EXPECT_EQ(buf[4], '#');  // nothing written past the size
  EXPECT_EQ(SPRINTF(buf, sizeof buf, "%d:%s", 42, "ok"), 5);
  EXPECT_STREQ(buf, "42:ok");
  // Size 0 writes nothing, not even a terminator, so buf still begins with the '4' from the
  // previous call.
  EXPECT_EQ(SPRINTF(buf, 0, "%s", "x"), 0);
  EXPECT_EQ(buf[0], '4');
}

TEST(StringMisc, MemsetXorMaskAndHash) {
  // MEMSET_01 fills the first n bytes with the value. An n of 0 or below writes nothing, so only n
  // = 2 changes buf, and bytes 3 and 4 keep their values.
  char buf[4] = {1, 2, 3, 4};
  MEMSET_01(buf, 9, 0);
  MEMSET_01(buf, 9, -1);
  EXPECT_EQ(buf[0], 1);
  MEMSET_01(buf, 9, 2);
  EXPECT_EQ(std::string(buf, 4), std::string("\x09\x09\x03\x04", 4));

  // All 256 byte values pass through XOR_MASK. A second pass must restore every byte, so masking
  // is its own inverse, and a null buffer is ignored.
  unsigned char data[256];
  for (int i = 0; i < 256; ++i) data[i] = (unsigned char)i;
  XOR_MASK(data, 256);
  int changed = 0;
  for (int i = 0; i < 256; ++i) changed += data[i] != i;
  EXPECT_EQ(changed, 256);  // one fixed non-zero byte flips every value
  XOR_MASK(data, 256);
  for (int i = 0; i < 256; ++i) ASSERT_EQ(data[i], i);
  XOR_MASK(nullptr, 4);

  // Hash32 folds bytes into the seed as h = h * 31 + byte. For "ab" from seed 0 this is 97 * 31 +
  // 98 = 3105. A length of 0 or below returns the seed unchanged.
  EXPECT_EQ(Hash32(0, "ab", 2), 3105u);
  EXPECT_EQ(Hash32(7, "a", 1), 7u * 31 + 97);
  EXPECT_EQ(Hash32(99, "ab", 0), 99u);
  EXPECT_EQ(Hash32(99, "ab", -1), 99u);
  EXPECT_EQ(Hash32(0, "\xFF", 1), 255u);  // bytes are unsigned
  // Unsigned wrap-around: 31^7 * 'a' ... over a long text stays deterministic mod 2^32.
  uint32_t expected = 0;
  // The reference is computed with the same recurrence in uint32_t, so unsigned wrap-around
  // matches and no signed overflow occurs.
  for (char c : std::string("the quick brown fox")) expected = expected * 31u + (unsigned char)c;
  EXPECT_EQ(Hash32(0, "the quick brown fox", 19), expected);
}

// ---- Tokenizers -------------------------------------------------------------------------

TEST(Tokenizer, SingleSeparatorKeepsEmptyTokens) {
  // STRTOK takes a single separator character and, unlike strtok, does not merge runs of
  // separators, so "a;;b" yields "a", an empty token, then "b". A null first argument continues
  // from the kept position, and once the text is used up further calls return null.
  char text[] = "a;;b";
  std::vector<std::string> tokens;
  for (char* t = STRTOK(text, ';'); t != nullptr; t = STRTOK(nullptr, ';')) tokens.push_back(t);
  EXPECT_EQ(tokens, (std::vector<std::string>{"a", "", "b"}));
  EXPECT_EQ(STRTOK(nullptr, ';'), nullptr);

  // A trailing separator yields no empty final token: after "x" the next call returns null.
  char trailing[] = "x;";
  EXPECT_STREQ(STRTOK(trailing, ';'), "x");
  EXPECT_EQ(STRTOK(nullptr, ';'), nullptr);  // position holds the terminator

  char empty[] = "";
  // An empty text yields no token at all, not one empty token.
  EXPECT_EQ(STRTOK(empty, ';'), nullptr);
}

TEST(Tokenizer, StrtokexReportsLengthsAndStrtok2SplitsAtPairs) {
  // STRTOKEX splits like STRTOK and also stores each token's length through the pointer, 0 for the
  // empty token between the two commas.
  char text[] = "ab,,cde";
  int length = -1;
  std::vector<std::pair<std::string, int>> got;
  for (char* t = STRTOKEX(text, &length, ','); t != nullptr; t = STRTOKEX(nullptr, &length, ',')) {
    got.emplace_back(t, length);
  }
  EXPECT_EQ(got, (std::vector<std::pair<std::string, int>>{{"ab", 2}, {"", 0}, {"cde", 3}}));

  // STRTOK2 splits only at the two-character pair "<>" in that order. A lone '<' or '>' stays in
  // the token, which is why "b<c" and ">d" survive, and the final "<>" ends the text without an
  // empty last token.
  char pairs[] = "a<>b<c<>>d<>";
  std::vector<std::string> tokens;
  for (char* t = STRTOK2(pairs, '<', '>'); t != nullptr; t = STRTOK2(nullptr, '<', '>')) {
    tokens.push_back(t);
  }
  EXPECT_EQ(tokens, (std::vector<std::string>{"a", "b<c", ">d"}));

  // A pair whose second character is the terminator never matches, so the kept position
  // cannot move past the end of the text.
  char tail[] = "ab<";
  EXPECT_STREQ(STRTOK2(tail, '<', '\0'), "ab<");
  EXPECT_EQ(STRTOK2(nullptr, '<', '\0'), nullptr);
}

TEST(Tokenizer, EachTokenizerKeepsItsOwnPosition) {
  // STRTOK and STRTOKEX are interleaved on different texts. Each resumes its own text, so the two
  // tokenizers do not share one saved position.
  char first[] = "1 2";
  char second[] = "x,y";
  EXPECT_STREQ(STRTOK(first, ' '), "1");
  int length = 0;
  EXPECT_STREQ(STRTOKEX(second, &length, ','), "x");
  EXPECT_STREQ(STRTOK(nullptr, ' '), "2");
  EXPECT_STREQ(STRTOKEX(nullptr, &length, ','), "y");
}

// ---- Numbers ----------------------------------------------------------------------------

TEST(Numbers, ItoaAndSetDecimal) {
  // ITOA writes the value in the given base with lowercase digits and a leading '-' for negatives,
  // e.g. 35 in base 36 is "z". INT_MIN, whose magnitude does not fit in int, must still print all
  // ten digits, and base 1 yields the empty text.
  struct Case {
    int value;
    int base;
    const char* expected;
  } cases[] = {
      {-255, 16, "-ff"}, {0, 10, "0"}, {255, 16, "ff"}, {123456, 10, "123456"},
      {35, 36, "z"},     {INT_MAX, 10, "2147483647"}, {INT_MIN, 10, "-2147483648"},
      {5, 2, "101"},     {5, 1, ""},
  };
  for (const Case& c : cases) {
    char buf[40];
    EXPECT_STREQ(ITOA(c.value, buf, c.base), c.expected) << c.value << " base " << c.base;
  }
  char buf[16];
  // SetDecimal writes an unsigned value in decimal and returns the digit count: 4294967295 needs
  // 10, and 0 still writes one digit.
  EXPECT_EQ(SetDecimal(buf, 4294967295u), 10);
  EXPECT_STREQ(buf, "4294967295");
  EXPECT_EQ(SetDecimal(buf, 0), 1);
  EXPECT_STREQ(buf, "0");
}

TEST(Numbers, ReadsAndWritesUnsignedTexts) {
  // SetToUINT_String reads leading decimal digits into *value and returns how many it consumed. It
  // stops at the first non-digit ("12a" gives 2) or after 10 digits ("12345678901" stores
  // 1234567890). 4294967296, one above the largest unsigned 32-bit value, consumes ten digits but
  // stores 0. No digit, an empty text or null give 0 and overwrite the prior 77 with 0.
  struct ReadCase {
    const char* text;
    int digits;
    unsigned value;
  } reads[] = {
      {"12a", 2, 12u},          {"12345678901", 10, 1234567890u}, {"abc", 0, 0u},
      {"", 0, 0u},              {"4294967296", 10, 0u},          {"0042", 4, 42u},
      {nullptr, 0, 0u},
  };
  for (const ReadCase& c : reads) {
    unsigned value = 77;
    EXPECT_EQ(SetToUINT_String(&value, c.text), c.digits) << (c.text ? c.text : "null");
    EXPECT_EQ(value, c.value) << (c.text ? c.text : "null");
  }

  // SetToString_UINT needs room for the digits plus a terminator: 12345 fits in capacity 6 but not
  // 5, and 0 needs capacity 2. When the number does not fit, it writes an empty text and returns
  // 0.
  struct WriteCase {
    unsigned value;
    int capacity;
    const char* text;
    int result;
  } writes[] = {
      {12345, 5, "", 0}, {12345, 6, "12345", 5}, {0, 1, "", 0}, {0, 2, "0", 1},
  };
  for (const WriteCase& c : writes) {
    char buf[16];
    std::memset(buf, 'x', sizeof buf);
    EXPECT_EQ(SetToString_UINT(buf, c.capacity, c.value), c.result);
    EXPECT_STREQ(buf, c.text);
  }
}

TEST(Numbers, InverseClampsTinyAndHugeValues) {
  // Inverse returns 1/x, with clamping. Zero of either sign gives +1e38, a nonzero magnitude as
  // small as 1e-20 gives 1e38 with the sign of x, and magnitudes of 1e19 and above give 0. Values
  // such as -0.5 and 4.0 get exact reciprocals, and NaN passes through.
  struct Case {
    float x;
    float expected;
  } cases[] = {
      {0.0f, 1e38f},  {-0.0f, 1e38f},   {-0.5f, -2.0f}, {4.0f, 0.25f},  {1e19f, 0.0f},
      {-1e19f, 0.0f}, {1e30f, 0.0f},    {1e-20f, 1e38f}, {-1e-20f, -1e38f},
  };
  for (const Case& c : cases) EXPECT_EQ(Inverse(c.x), c.expected) << c.x;
  EXPECT_TRUE(std::isnan(Inverse(NAN)));
}

TEST(Numbers, WordToFloatLayoutFollowsMaxIndex) {
  // Set_WordToFloatInfo splits a 16-bit word into a top index field, one sign bit and a mantissa
  // field of 15 - indexBits bits. The index gets the fewest bits that hold maxIndex (3 needs 2, 4
  // needs 3), while 0 and values from 128 up use 8. For example, maxIndex 16 gives 5 index bits,
  // index mask 0xF800, sign 0x0400 and mantissa 0x03FF.
  struct Case {
    int maxIndex;
    int indexBits;
    int mantissaBits;
    unsigned indexMask;
    unsigned signMask;
    unsigned mantissaMask;
  } cases[] = {
      {0, 8, 7, 0xFF00, 0x0080, 0x007F},   {128, 8, 7, 0xFF00, 0x0080, 0x007F},
      {255, 8, 7, 0xFF00, 0x0080, 0x007F}, {1, 1, 14, 0x8000, 0x4000, 0x3FFF},
      {2, 2, 13, 0xC000, 0x2000, 0x1FFF},  {3, 2, 13, 0xC000, 0x2000, 0x1FFF},
      {4, 3, 12, 0xE000, 0x1000, 0x0FFF},  {7, 3, 12, 0xE000, 0x1000, 0x0FFF},
      {8, 4, 11, 0xF000, 0x0800, 0x07FF},  {15, 4, 11, 0xF000, 0x0800, 0x07FF},
      {16, 5, 10, 0xF800, 0x0400, 0x03FF}, {31, 5, 10, 0xF800, 0x0400, 0x03FF},
      {32, 6, 9, 0xFC00, 0x0200, 0x01FF},  {63, 6, 9, 0xFC00, 0x0200, 0x01FF},
      {64, 7, 8, 0xFE00, 0x0100, 0x00FF},  {127, 7, 8, 0xFE00, 0x0100, 0x00FF},
  };
  for (const Case& c : cases) {
    WordToFloatInfo info{};
    info.maxIndex = (uint8_t)c.maxIndex;
    // The function returns the pointer it was given.
    EXPECT_EQ(Set_WordToFloatInfo(&info), &info);
    EXPECT_EQ(info.indexBits, c.indexBits) << c.maxIndex;
    EXPECT_EQ(info.mantissaBits, c.mantissaBits) << c.maxIndex;
    EXPECT_EQ(info.indexMask, c.indexMask) << c.maxIndex;
    EXPECT_EQ(info.signMask, c.signMask) << c.maxIndex;
    EXPECT_EQ(info.mantissaMask, c.mantissaMask) << c.maxIndex;
  }
}

TEST(Numbers, WordToFloatBuildsSignExponentAndFraction) {
  // With maxIndex 3 the word reads as index in bits 15-14, sign in bit 13 and mantissa in bits
  // 12-0. The index picks a biased float exponent from info.exponents, and the mantissa supplies
  // the top fraction bits.
  WordToFloatInfo info{};
  info.maxIndex = 3;  // 2 index bits, 1 sign bit, 13 mantissa bits
  Set_WordToFloatInfo(&info);
  info.exponents[1] = 127;  // 2^0
  info.exponents[2] = 130;  // 2^3
  // Tracing 0x8000 | 0x1800: index 2 selects exponent 130, which is 2^3; mantissa bits 12 and 11
  // give the fraction binary .11 = 0.75, so the result is 8 * 1.75 = 14. In 0x4000 | 0x2000 |
  // 0x0800, the sign bit is set and bit 11 gives fraction .01, hence -1.25.
  struct Case {
    uint16_t word;
    float expected;
  } cases[] = {
      {0x4000, 1.0f},                 // index 1, no mantissa
      {0x4000 | 0x1000, 1.5f},        // top mantissa bit is the top fraction bit
      {0x4000 | 0x2000 | 0x0800, -1.25f},
      {0x8000 | 0x1800, 8.0f * 1.75f},
      {0x0000, 0.0f},                 // exponent table entry 0
  };
  for (const Case& c : cases) {
    // out starts at -99 so that a call which writes nothing fails every case, including the 0.0
    // one.
    float out = -99.0f;
    WordToFloat(&info, c.word, &out);
    EXPECT_EQ(out, c.expected) << std::hex << c.word;
  }
  // 8 index bits: the fraction gets the 7 mantissa bits at its top.
  WordToFloatInfo wide{};
  // wide keeps maxIndex 0 from value initialisation, which means 8 index bits.
  Set_WordToFloatInfo(&wide);
  wide.exponents[0x12] = 0x80;
  float out = 0;
  // Word 0x12C1 has index 0x12, the sign bit 0x0080 set and mantissa 0x41. The expected bits are
  // the sign in bit 31, exponent 0x80 in bits 30-23, and 0x41 in fraction bits 22-16.
  WordToFloat(&wide, 0x12C1, &out);
  uint32_t bits;
  std::memcpy(&bits, &out, sizeof bits);
  EXPECT_EQ(bits, 0x80000000u | (0x80u << 23) | (0x41u << 16));
}

// ---- Arrays -----------------------------------------------------------------------------

TEST(Matrix, AllocatesZeroedRowsAndFreesThem) {
  // ALLOCMATRIX returns an array of row pointers with zeroed rows, and each row is read and
  // written here as four ints. FREEMATRIX takes the same row count to release them.
  void** m = ALLOCMATRIX(3, 4);
  ASSERT_NE(m, nullptr);
  for (int r = 0; r < 3; ++r) {
    int* row = static_cast<int*>(m[r]);
    for (int c = 0; c < 4; ++c) EXPECT_EQ(row[c], 0);
    row[3] = r;
  }
  EXPECT_EQ(static_cast<int*>(m[2])[3], 2);
  FREEMATRIX(m, 3);

  // Zero rows still yield a non-null array. FREEMATRIX accepts that array with a count of 0, and
  // it also accepts a null matrix.
  void** none = ALLOCMATRIX(0, 5);
  EXPECT_NE(none, nullptr);
  FREEMATRIX(none, 0);
  FREEMATRIX(nullptr, 3);
}

// ---- Position record --------------------------------------------------------------------

TEST(Origin, SetCopyModifyCompare) {
  // ORIGIN_Set fills begin, mappedBegin and length and returns its argument. ORIGIN_Modify_Begin
  // moves both begins forward by the delta and shrinks length by the same amount, so 10, 20, 5
  // shifted by 2 become 12, 22, 3.
  ORIGIN a;
  EXPECT_EQ(ORIGIN_Set(&a, 10, 20, 5), &a);
  ORIGIN_Modify_Begin(&a, 2);
  EXPECT_EQ(a.begin, 12);
  EXPECT_EQ(a.mappedBegin, 22);
  EXPECT_EQ(a.length, 3);
  ORIGIN b;
  ORIGIN_Copy(&b, &a);
  EXPECT_EQ(b.begin, 12);
  // Copying from null resets the destination to zeros instead of leaving it unchanged.
  ORIGIN_Copy(&b, nullptr);
  EXPECT_EQ(b.begin, 0);
  EXPECT_EQ(b.length, 0);
  EXPECT_EQ(ORIGIN_Initialize(nullptr), nullptr);
  EXPECT_EQ(ORIGIN_Set(nullptr, 1, 2, 3), nullptr);

  // The brace order is begin, mappedBegin, length. ORIGIN_Compare orders by begin, then by length,
  // and returns the raw difference: x against y gives 5 - 7 = -2, and x against z gives 3 - 9 =
  // -6. A null record sorts first.
  ORIGIN x{5, 100, 3}, y{7, 0, 1}, z{5, 0, 9}, w{5, 999, 3};
  EXPECT_EQ(ORIGIN_Compare(nullptr, nullptr), 0);
  EXPECT_EQ(ORIGIN_Compare(&x, &x), 0);
  EXPECT_EQ(ORIGIN_Compare(nullptr, &x), -1);
  EXPECT_EQ(ORIGIN_Compare(&x, nullptr), 1);
  EXPECT_EQ(ORIGIN_Compare(&x, &y), -2);  // begin differs
  EXPECT_EQ(ORIGIN_Compare(&x, &z), -6);  // same begin: length
  EXPECT_EQ(ORIGIN_Compare(&x, &w), 0);   // mappedBegin is not compared
}

// The fields are 32-bit two's complement: differences and shifts at the ends of the range
// wrap around (and stay defined behaviour).
TEST(Origin, ArithmeticWrapsAtTheEndsOfTheRange) {
  // high against low is INT_MAX - (-1), which wraps to INT_MIN, and INT_MIN - 1 for the lengths
  // wraps to INT_MAX. Shifting high by 1 wraps both begins to INT_MIN and the length INT_MIN - 1
  // to INT_MAX.
  ORIGIN high{INT_MAX, INT_MAX, INT_MIN}, low{-1, 0, 0};
  EXPECT_EQ(ORIGIN_Compare(&high, &low), INT_MIN);
  ORIGIN longer{0, 0, INT_MIN}, shorter{0, 0, 1};
  EXPECT_EQ(ORIGIN_Compare(&longer, &shorter), INT_MAX);
  ORIGIN_Modify_Begin(&high, 1);
  EXPECT_EQ(high.begin, INT_MIN);
  EXPECT_EQ(high.mappedBegin, INT_MIN);
  EXPECT_EQ(high.length, INT_MAX);
}

// ---- Linked list ------------------------------------------------------------------------

TEST(LinkedListTest, AddIterateAndRemove) {
  // LinkedList_Add appends at the tail and returns 1. Its third argument marks data the list owns,
  // so the STRDUP text is released by the list and the stack ints are not.
  LinkedList list;
  LinkedList_Initialize(&list);
  // On an empty list the iterator has nothing to stand on: Initialize returns 0 and GetData
  // returns null.
  EXPECT_EQ(LinkedList_Iterator_Initialize(&list), 0);
  EXPECT_EQ(LinkedList_Iterator_GetData(&list), nullptr);

  int values[3] = {1, 2, 3};
  for (int& v : values) EXPECT_EQ(LinkedList_Add(&list, &v, 0), 1);
  EXPECT_EQ(LinkedList_Add(&list, STRDUP("owned"), 1), 1);
  EXPECT_EQ(list.count, 4);

  // Initialize puts the cursor on the head. SetNext advances and returns nonzero while a next node
  // exists, so the loop visits each node once, in insertion order.
  ASSERT_EQ(LinkedList_Iterator_Initialize(&list), 1);
  std::vector<void*> seen{LinkedList_Iterator_GetData(&list)};
  while (LinkedList_Iterator_SetNext(&list)) seen.push_back(LinkedList_Iterator_GetData(&list));
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0], &values[0]);
  EXPECT_EQ(seen[2], &values[2]);
  EXPECT_STREQ(static_cast<char*>(seen[3]), "owned");
  // At the last node the cursor stays.
  EXPECT_EQ(LinkedList_Iterator_SetNext(&list), 0);
  EXPECT_EQ(LinkedList_Iterator_GetData(&list), seen[3]);

  // RemoveAll frees every node and any owned data, then resets count, head, tail and cursor.
  EXPECT_EQ(LinkedList_RemoveAll(&list), 1);
  EXPECT_EQ(list.count, 0);
  EXPECT_EQ(list.head, nullptr);
  EXPECT_EQ(list.tail, nullptr);
  EXPECT_EQ(list.cursor, nullptr);
}

TEST(LinkedListTest, FinalizeFreesNodesAndKeepsCount) {
  // Finalize releases the nodes and owned data and clears head. count keeps its last value of 2.
  LinkedList list;
  LinkedList_Initialize(&list);
  LinkedList_Add(&list, STRDUP("a"), 1);
  LinkedList_Add(&list, nullptr, 1);  // owned but null: nothing to free
  LinkedList_Iterator_Initialize(&list);
  EXPECT_EQ(LinkedList_Finalize(&list), 1);
  EXPECT_EQ(list.count, 2);
  EXPECT_EQ(list.head, nullptr);
  // A list used again after Finalize starts from a fresh head.
  int v = 5;
  // With head null, Add treats the list as empty, so the new node becomes both head and tail.
  EXPECT_EQ(LinkedList_Add(&list, &v, 0), 1);
  EXPECT_EQ(list.head, list.tail);
  LinkedList_RemoveAll(&list);

  // Each list function accepts a null list and returns null or 0.
  EXPECT_EQ(LinkedList_Initialize(nullptr), nullptr);
  EXPECT_EQ(LinkedList_Add(nullptr, &v, 0), 0);
  EXPECT_EQ(LinkedList_Finalize(nullptr), 0);
  EXPECT_EQ(LinkedList_Iterator_SetNext(nullptr), 0);
  EXPECT_EQ(LinkedList_Iterator_GetData(nullptr), nullptr);
}

// ---- Exported data ----------------------------------------------------------------------

TEST(ExportedData, BufferViewsShareTheScratchArea) {
  // gTemporaryBuffer is a 102400-byte scratch area and gsBuffer holds its size. Each gpBuffer_
  // pointer is a typed view of its first byte, so writing through one view overwrites what the
  // others read, and the start must be aligned for long. The all-zero check assumes no earlier
  // test in this process wrote to the area.
  EXPECT_EQ(gsBuffer, 102400);
  EXPECT_EQ(sizeof gTemporaryBuffer, 102400u);
  const void* start = gTemporaryBuffer;
  EXPECT_EQ((const void*)gpBuffer_BYTE, start);
  EXPECT_EQ((const void*)gpBuffer_CHAR, start);
  EXPECT_EQ((const void*)gpBuffer_WORD, start);
  EXPECT_EQ((const void*)gpBuffer_int, start);
  EXPECT_EQ((const void*)gpBuffer_UINT, start);
  EXPECT_EQ((const void*)gpBuffer_long, start);
  EXPECT_EQ((const void*)gpBuffer_float, start);
  EXPECT_EQ((const void*)gpBuffer_pVoid, start);
  EXPECT_EQ((const void*)gpBuffer_pChar, start);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(start) % alignof(long), 0u);
  for (unsigned char b : gTemporaryBuffer) ASSERT_EQ(b, 0);
  EXPECT_EQ(gJSON_fp, nullptr);
  EXPECT_EQ(gXML_fp, nullptr);
  EXPECT_EQ(gXML_fp_costs, nullptr);
  EXPECT_EQ(gPhonemeLabel_fp, nullptr);
  EXPECT_EQ(gWordLabel_fp, nullptr);
  EXPECT_EQ(gpszOutputDirName, nullptr);
  EXPECT_EQ(gsszOutputDirName, 0);
  EXPECT_EQ(gOption_bDoNotILanguageUtteranceBreak, 0);
}

// ---- Files ------------------------------------------------------------------------------

class FileTest : public ::testing::Test {
 protected:
  // Each test gets its own directory under the temp path, named by process id and test name so
  // that runs and tests do not collide. TearDown removes the directory with its contents.
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("tvx_files_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // Writes content to a file and opens it for reading.
  FILE* Open(const std::string& content) {
    std::string path = (dir_ / "data.bin").string();
    std::ofstream(path, std::ios::binary) << content;
    FILE* f = nullptr;
    // FOPEN_S stores the opened stream through its first argument and also returns it, so the
    // return value must equal f.
    EXPECT_EQ(FOPEN_S(&f, path.c_str(), "rb"), f);
    EXPECT_NE(f, nullptr);
    return f;
  }

  // All lines that `read` returns until it returns 0 at the end of the file.
  template <typename Reader>
  std::vector<std::string> Lines(const std::string& content, Reader read, int capacity = 64) {
    // Each reader result must equal strlen of the buffer, so readers must terminate what they
    // store. A 0 before end of file is recorded as an empty line. guard caps the loop at 20 calls,
    // so a reader that never reaches end of file fails the test instead of hanging.
    FILE* f = Open(content);
    std::vector<std::string> lines;
    // buf has at least one byte, so data() is valid even when capacity is 0 or below.
    std::vector<char> buf(capacity > 0 ? capacity : 1);
    for (int guard = 0; guard < 20; ++guard) {
      int n = read(buf.data(), capacity, f);
      EXPECT_EQ(n, (int)std::strlen(buf.data()));
      if (n == 0 && std::feof(f)) break;
      lines.emplace_back(buf.data(), n);
    }
    FCLOSE(f);
    return lines;
  }

  std::filesystem::path dir_;
};

using LineList = std::vector<std::string>;

TEST_F(FileTest, FgetsKeepsLineFeedsAndDropsCarriageReturns) {
  // FGETS stops after storing '\n' and skips '\r' bytes: in "ab\r\ncd" the CR is dropped and the
  // LF kept, giving "ab\n".
  struct Case {
    std::string content;
    LineList expected;
  } cases[] = {
      {"ab\r\ncd", {"ab\n", "cd"}},
      {"a\rb\n", {"ab\n"}},   // a lone CR disappears
      {"x\r", {"x"}},         // CR at the end of the file
      {"\n\n", {"\n", "\n"}},
      {"a\r\rb", {"a\rb"}},   // the byte after a CR is stored as it is
  };
  for (const Case& c : cases) EXPECT_EQ(Lines(c.content, FGETS), c.expected) << c.content;
}

TEST_F(FileTest, ReadLineDropsLineEnds) {
  // FRead_Line drops both '\n' and '\r' from what it stores. An empty line between two LFs comes
  // back as an empty text, and a leading '\r' does not produce an empty first line.
  struct Case {
    std::string content;
    LineList expected;
  } cases[] = {
      {"\rx\n", {"x"}},
      {"ab\r\ncd", {"ab", "cd"}},
      {"ab\r", {"ab"}},
      {"a\rb\n", {"ab"}},
      {"one\n\ntwo\n", {"one", "", "two"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Lines(c.content, FRead_Line), c.expected) << c.content;
}

TEST_F(FileTest, LineReadersStoreAtMostCapacityMinusOne) {
  // With capacity 3 each call stores at most 2 bytes and leaves the rest for the next call. FGETS
  // splits "abcdef\n" into "ab", "cd", "ef", then "\n" alone.
  EXPECT_EQ(Lines("abcdef\n", FGETS, 3), (LineList{"ab", "cd", "ef", "\n"}));
  EXPECT_EQ(Lines("abcde", FRead_Line, 3), (LineList{"ab", "cd", "e"}));
  FILE* f = Open("abc\n");
  char buf[4] = "zzz";
  // Capacity 1 leaves room only for the terminator, so both readers store the empty text and
  // return 0.
  EXPECT_EQ(FGETS(buf, 1, f), 0);
  EXPECT_STREQ(buf, "");
  EXPECT_EQ(FRead_Line(buf, 1, f), 0);
  FCLOSE(f);
}

TEST_F(FileTest, SizeReadAndSeekRead) {
  FILE* f = Open("0123456789");
  // FILEGetSize returns the byte count and leaves the position at the start, as the ftell check
  // shows.
  EXPECT_EQ(FILEGetSize(f), 10);
  EXPECT_EQ(std::ftell(f), 0);  // left at the start
  char buf[8] = {};
  // FRead and FSeekRead return 1 only when all count items of size bytes were read, and 0
  // otherwise; reading 2 items of 2 bytes returns 1, not 2. FSeekRead seeks to the absolute offset
  // first, so offset 7 reads "789". Asking for four bytes there fails, and a failing seek to -5
  // returns 0.
  EXPECT_EQ(FRead(buf, 2, 2, f), 1);
  EXPECT_EQ(std::string(buf, 4), "0123");
  EXPECT_EQ(FSeekRead(buf, 1, 3, f, 7), 1);
  EXPECT_EQ(std::string(buf, 3), "789");
  EXPECT_EQ(FSeekRead(buf, 1, 4, f, 7), 0);  // only three bytes left
  EXPECT_EQ(FSeekRead(buf, 1, 1, f, -5), 0);  // seek fails
  EXPECT_EQ(FCLOSE(f), 0);

  // missing starts as a non-null dummy so that the test shows FOPEN_S writing null through its
  // first argument on a failed open, as well as returning null.
  FILE* missing = reinterpret_cast<FILE*>(1);
  EXPECT_EQ(FOPEN_S(&missing, (dir_ / "none").c_str(), "rb"), nullptr);
  EXPECT_EQ(missing, nullptr);
  // FCLOSE of null returns EOF, while a successful close returns 0.
  EXPECT_EQ(FCLOSE(nullptr), EOF);
}

}  // namespace
