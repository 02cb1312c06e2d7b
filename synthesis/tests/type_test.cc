// Character types, folding and the per-script census.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tvxserver/tvx_unicode.h"

namespace {

unsigned TypeOf(UNICODE cp, unsigned flags = 0) {
  return UNICODE_GetType(&cp, flags);
}

TEST(CharacterType, TellingRows) {
  struct Case {
    UNICODE cp;
    unsigned type;
  } cases[] = {
      {0x00, 539},    {0x1F, 539},    {0x7F, 539},    {0x80, 540},    {0x9F, 540},
      {0x20, 1},      {0xA0, 1},      {0x3000, 1},    {0x30, 2},      {0x39, 2},
      {0xAC00, 3},    {0xD7A3, 3},    {0x41, 521},    {0x7A, 521},    {0xC0, 522},
      {0xFF, 522},    {0x100, 523},   {0x17F, 523},   {0x180, 524},   {0x24F, 524},
      {0x1E00, 527},  {0x1EFF, 527},  {0x400, 5},     {0x4FF, 5},     {0x391, 26},
      {0x3B1, 27},    {0x1F00, 1566}, {0x1FFE, 1798}, {0x4E00, 529},  {0x3400, 530},
      {0x20000, 531}, {0xF900, 6},    {0x2F800, 6},   {0x3041, 7},    {0x30A2, 8},
      {0x0915, 12},   {0x0628, 484},  {0x0E01, 485},  {0x1100, 606},  {0x11FF, 606},
      {0x3164, 1386}, {0x318E, 1386}, {0xA960, 1407}, {0xA97C, 1407}, {0xD7B0, 1415},
      {0xD7FB, 1415}, {0xFFA0, 1435}, {0xFFDC, 1435}, {'!', 237},
  };
  for (const Case& c : cases) EXPECT_EQ(TypeOf(c.cp), c.type) << std::hex << c.cp;

  // U+04B0 is left out of the Cyrillic type; each ASCII punctuation sign and each
  // basic Greek letter has a type of its own.
  EXPECT_NE(TypeOf(0x4B0), 5u);
  EXPECT_NE(TypeOf(0x4B0), 0u);
  EXPECT_NE(TypeOf('"'), TypeOf('!'));
  EXPECT_NE(TypeOf('~'), TypeOf('}'));
  for (UNICODE cp = 0x3B1; cp <= 0x3C9; ++cp) {
    unsigned t = TypeOf(cp);
    EXPECT_GE(t, 25u);
    EXPECT_LE(t, 99u);
    if (cp > 0x3B1) {
      EXPECT_NE(t, TypeOf(cp - 1)) << std::hex << cp;
    }
  }
  // Hangul compatibility consonants and vowels have no Hangul type.
  EXPECT_NE(TypeOf(0x3131), 606u);
  EXPECT_NE(TypeOf(0x3131), 1386u);
}

TEST(CharacterType, GapsAndRangeEnd) {
  EXPECT_EQ(TypeOf(0x0378), 0u);   // unassigned in Greek and Coptic
  EXPECT_EQ(TypeOf(0xD800), 0u);   // surrogates
  EXPECT_EQ(TypeOf(0xE000), 0u);   // private use
  EXPECT_NE(TypeOf(0xE01EF), 0u);  // last variation selector
  EXPECT_EQ(TypeOf(0xE01F0), 0u);
  EXPECT_EQ(TypeOf(0x10FFFF), 0u);
  EXPECT_EQ(UNICODE_GetType(nullptr, UNICODE_TYPE_FOLD), 0u);
}

TEST(CharacterType, FoldingReplacesTheCodePoint) {
  struct Case {
    UNICODE cp;
    UNICODE folded;
    unsigned type;
  } cases[] = {
      {0x1F00, 0x391, 26},    // ἀ becomes Α
      {0x1FB3, 0x391, 26},    // ᾳ
      {0x1FE5, 0x3A1, 0},     // ῥ becomes Ρ (type checked below)
      {0x1F86, 0x391, 26},    // ᾆ: first character of the full decomposition
      {0x1E9F, 0x3B4, 0},
      {0x2102, 0x43, 521},    // ℂ
      {0x210E, 0x210E, 0},    // ℎ is not in the folded set
      {0xFF21, 0x41, 521},    // fullwidth A
      {0xFF10, 0x30, 2},
      {0xFF71, 0x30A2, 8},    // halfwidth katakana
      {0xFFA1, 0xFFA1, 1435}, // halfwidth jamo keep their own type
      {0x1D400, 0x41, 521},
      {0x1D7CE, 0x30, 2},
      {0x1D6DB, 0x3B4, 0},    // partial differential
      {0x1D6A4, 0x1D6A4, 0},  // dotless i is left alone
      {0x0041, 0x0041, 521},
  };
  for (const Case& c : cases) {
    UNICODE cp = c.cp;
    unsigned type = UNICODE_GetType(&cp, UNICODE_TYPE_FOLD);
    EXPECT_EQ(cp, c.folded) << std::hex << c.cp;
    if (c.type != 0) {
      EXPECT_EQ(type, c.type) << std::hex << c.cp;
    }
    EXPECT_EQ(type, TypeOf(c.folded)) << std::hex << c.cp;
  }
  UNICODE plain = 0x1F00;
  EXPECT_EQ(UNICODE_GetType(&plain, 0), 1566u);
  EXPECT_EQ(plain, 0x1F00u);  // without the flag nothing is replaced
}

TEST(Census, CountsCharactersByScript) {
  struct Case {
    std::string text;
    UnicodeComponents expected;
  } cases[] = {
      // other, digits, hangul, latin, cyrillic, ideographs, kana, devanagari, greek, arabic, thai
      {"Ab 12!", {2, 2, 0, 2, 0, 0, 0, 0, 0, 0, 0}},
      {"\xED\x95\x9C\xE1\x84\x80\xE3\x84\xB1", {1, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0}},  // 한 ᄀ ㄱ
      {"\xD0\x96\xE4\xB8\xAD\xE3\x81\x82\xE3\x82\xA2", {0, 0, 0, 0, 1, 1, 2, 0, 0, 0, 0}},
      {"\xE0\xA4\x95\xCE\xB1\xE1\xBC\x80\xD8\xA8\xE0\xB8\x81", {0, 0, 0, 0, 0, 0, 0, 1, 2, 1, 1}},
      {"\xEF\xBC\xA1\xEF\xBC\x91\xF0\x9D\x90\x80", {0, 1, 0, 2, 0, 0, 0, 0, 0, 0, 0}},  // folded
      {"\x80" "a\xFF", {0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}},  // invalid bytes skipped
      {"", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    UnicodeComponents got;
    std::memset(&got, 0x55, sizeof got);
    ASSERT_EQ(UNICODE_AnalyzeComponents(c.text.c_str(), &got), 1);
    EXPECT_EQ(std::memcmp(&got, &c.expected, sizeof got), 0)
        << c.text << ": other " << got.other << " digits " << got.digits << " hangul "
        << got.hangul << " latin " << got.latin << " cyrillic " << got.cyrillic << " ideo "
        << got.ideographs << " kana " << got.kana << " deva " << got.devanagari << " greek "
        << got.greek << " arabic " << got.arabic << " thai " << got.thai;
  }
  UnicodeComponents c;
  EXPECT_EQ(UNICODE_AnalyzeComponents(nullptr, &c), 0);
  EXPECT_EQ(UNICODE_AnalyzeComponents("a", nullptr), 0);
}

}  // namespace
