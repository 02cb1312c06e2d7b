// Lower-case mapping, single-byte lower-casing and case-insensitive comparisons.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tvxserver/tvx_unicode.h"

namespace {

// Spot checks from each rule that the database test below derives. Letters in the listed ranges
// lower-case, and listed exceptions such as 0x3DA keep themselves. Hiragana moves to katakana,
// fullwidth and mathematical letters reduce to plain lower-case letters, and a value beyond
// Unicode comes back unchanged.
TEST(LowerCase, Examples) {
  struct Case {
    UNICODE cp;
    UNICODE lower;
  } cases[] = {
      {0x41, 0x61},       {0x5A, 0x7A},     {0x61, 0x61},       {0xC0, 0xE0},
      {0xDE, 0xFE},       {0xD7, 0xD7},     {0x130, 0x69},      {0x391, 0x3B1},
      {0x3F4, 0x3F4},     {0x37F, 0x37F},   {0x3DA, 0x3DA},     {0x3E2, 0x3E3},
      {0x410, 0x430},     {0x526, 0x527},   {0x528, 0x528},     {0x1E9E, 0xDF},
      {0x2C62, 0x26B},    {0xA640, 0xA641}, {0xA7AA, 0x266},    {0xA7AB, 0xA7AB},
      {0x3042, 0x30A2},   {0x3041, 0x30A1}, {0x309D, 0x30FD},   {0x3097, 0x3097},
      {0xFF21, 0x61},     {0xFF41, 0x61},   {0xFF10, 0x30},     {0xFF71, 0x30A2},
      {0xFFA0, 0x3164},   {0xFFA1, 0x3131}, {0xFFE0, 0xA2},     {0x1D400, 0x61},
      {0x1D41A, 0x61},    {0x1D6A8, 0x3B1}, {0x1D6B9, 0x3D1},   {0x1D455, 0x68},
      {0x1D7CE, 0x30},    {0x531, 0x531},   {0x1F08, 0x1F08},   {0x10400, 0x10400},
      {0x80000000u, 0x80000000u},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(UNICODE_GetLowerCase(c.cp), c.lower) << std::hex << c.cp;
  }
}

// The mapping of every code point against the rules applied to UnicodeData.txt.
TEST(LowerCase, AgreesWithTheUnicodeCharacterDatabase) {
  // An assertion rather than a skip, so a machine without the file fails the test instead of
  // passing it with nothing checked.
  std::ifstream in("/usr/share/unicode/UnicodeData.txt");
  ASSERT_TRUE(in) << "unicode-data is not installed";
  std::map<UNICODE, UNICODE> lower;                 // simple lower-case mapping
  std::map<UNICODE, std::string> decomposition;     // with its tag
  std::string line;
  while (std::getline(in, line)) {
    std::vector<std::string> f;
    std::stringstream ss(line);
    std::string field;
    while (std::getline(ss, field, ';')) f.push_back(field);
    // getline drops an empty last field, so the vector is padded to the 15 fields of a UnicodeData
    // line before f[13] (simple lower-case) and f[5] (decomposition) are read.
    f.resize(15);
    UNICODE cp = std::stoul(f[0], nullptr, 16);
    if (!f[13].empty()) lower[cp] = std::stoul(f[13], nullptr, 16);
    if (!f[5].empty()) decomposition[cp] = f[5];
  }
  auto simpleLower = [&](UNICODE cp) {
    auto it = lower.find(cp);
    // Code points with no lower-case field map to themselves, and so do those inside ranges that
    // the file gives only by their first and last entries.
    return it == lower.end() ? cp : it->second;
  };
  // The database mapping is used only inside these ranges. Armenian 0x531, Greek Extended 0x1F08
  // and 0x10400 lie outside them and stay unchanged, as the examples expect.
  const std::pair<UNICODE, UNICODE> ranges[] = {
      {0x0041, 0x005A}, {0x00C0, 0x00DE}, {0x0100, 0x024E}, {0x0370, 0x03FF}, {0x0400, 0x0526},
      {0x1E00, 0x1EFE}, {0x2C60, 0x2C7F}, {0xA640, 0xA696}, {0xA722, 0xA792}, {0xA7A0, 0xA7AA},
  };
  // These keep themselves even though they lie inside a range. Example: 0x3DA is listed and stays,
  // while 0x3E2 is not and maps to 0x3E3.
  const UNICODE unchanged[] = {0x037F, 0x03D8, 0x03DA, 0x03DC, 0x03DE, 0x03E0, 0x03F4};
  auto rule1 = [&](UNICODE cp) {
    for (UNICODE u : unchanged) {
      if (cp == u) return cp;
    }
    for (const auto& r : ranges) {
      if (cp >= r.first && cp <= r.second) return simpleLower(cp);
    }
    return cp;
  };
  // The single code point of a decomposition with the given tag, or 0.
  auto single = [&](UNICODE cp, const std::string& tag) -> UNICODE {
    auto it = decomposition.find(cp);
    if (it == decomposition.end() || it->second.rfind(tag + " ", 0) != 0) return 0;
    std::string rest = it->second.substr(tag.size() + 1);
    if (rest.find(' ') != std::string::npos) return 0;
    return std::stoul(rest, nullptr, 16);
  };
  auto expected = [&](UNICODE cp) -> UNICODE {
    // Hiragana and the two iteration marks move up by 0x60 to katakana: 0x3042 gives 0x30A2 and
    // 0x309D gives 0x30FD. 0x3097 is outside and stays.
    if ((cp >= 0x3041 && cp <= 0x3096) || cp == 0x309D || cp == 0x309E) return cp + 0x60;
    // The base goes through the range rules, so FF21 gives 0x41 and then 0x61. FF71 gives 0x30A2,
    // which is in no range and is kept. A form without a wide or narrow decomposition stays
    // itself.
    if (cp >= 0xFF01 && cp <= 0xFFEE) {
      UNICODE base = single(cp, "<wide>");
      if (base == 0) base = single(cp, "<narrow>");
      return base == 0 ? cp : rule1(base);
    }
    // Here the database lower-case of the base is used with no range limit. 0x1D455 is expected to
    // give 0x68 directly, and a base of 0x3F4 gives 0x3D1: 0x1D6B9 gives 0x3D1.
    if (cp >= 0x1D400 && cp <= 0x1D7FF) {
      if (cp == 0x1D455) return 0x68;
      UNICODE base = single(cp, "<font>");
      if (base == 0) return cp;
      return base == 0x3F4 ? 0x3D1 : simpleLower(base);
    }
    return rule1(cp);
  };
  int mismatches = 0;
  // Every mismatch is counted, but only the first ten are reported, so a systematic error does not
  // flood the output.
  for (UNICODE cp = 0; cp <= 0x10FFFF; ++cp) {
    UNICODE want = expected(cp);
    UNICODE got = UNICODE_GetLowerCase(cp);
    if (got != want && ++mismatches <= 10) {
      ADD_FAILURE() << std::hex << "U+" << cp << ": got " << got << ", want " << want;
    }
  }
  EXPECT_EQ(mismatches, 0);
}

struct Iso8859Case {
  const char* text;
  unsigned languageId;
  // One entry per call. A character that a single call consumes whole gives one value for all its
  // bytes.
  std::vector<int> bytes;  // one per call until the terminator
};

// Each call moves the cursor past what it used, so the loop ends at the terminator.
std::vector<int> LowerBytes(const char* text, unsigned languageId) {
  std::vector<int> out;
  const char* cursor = text;
  while (*cursor != '\0') out.push_back(UTF8_GetLowerCase_ISO8859(&cursor, languageId));
  return out;
}

TEST(Iso8859Lower, OneBytePerCharacter) {
  // The language id chooses the table, so one character can give different bytes: Š gives 0xA8 for
  // 0x100 but 0xB9 for 0x1200. A character with no entry still takes one call and gives 0. Where
  // the lead byte is not handled, each byte comes back raw, one call per byte, as for the euro
  // sign.
  const Iso8859Case cases[] = {
      {"AbZ!", 0x100, {'a', 'b', 'z', '!'}},
      {"\xC3\x89", 0x100, {0xE9}},                              // É
      {"\xC3\x9F\xC3\xBF", 0x100, {0xDF, 0xFF}},                // ß ÿ
      {"\xC3\x97\xC3\xB7", 0x100, {0, 0}},                      // × ÷
      {"\xC5\xA0", 0x0100, {0xA8}},                             // Š default
      {"\xC5\xA0\xC5\xA1", 0x1200, {0xB9, 0xB9}},               // Šš for Czech
      {"\xC5\xBD\xC5\xBE", 0x0E00, {0xBE, 0xBE}},               // Žž for Polish
      {"\xC5\xBD\xC5\xBE", 0x0300, {0xB8, 0xB8}},
      {"\xC4\x84\xC4\x85\xC5\x81\xC5\x82\xC5\xB9\xC5\xBA\xC5\xBB\xC5\xBC", 0x0E00,
       {0xB1, 0xB1, 0xB3, 0xB3, 0xBC, 0xBC, 0xBF, 0xBF}},      // Ąą Łł Źź Żż
      {"\xC4\xB9\xC4\xBA\xC4\xBD\xC4\xBE\xC5\x83\xC5\x84\xC5\x87\xC5\x88", 0x1700,
       {0xE5, 0xE5, 0xB5, 0xB5, 0xF1, 0xF1, 0xF2, 0xF2}},      // Ĺĺ Ľľ Ńń Ňň
      {"\xC5\x90\xC5\x91\xC5\x92\xC5\x93\xC5\xB8", 0x1100, {0xF5, 0xF5, 0xBD, 0xBD, 0xFF}},
      {"\xC4\x80\xC4\xB0\xC5\xBF", 0x100, {0, 0, 0}},           // Ā İ ſ: not in the table
      {"\xC8\x98\xC8\x99\xC8\x9A\xC8\x9B\xC8\x80", 0x1000, {0xAA, 0xAA, 0xFE, 0xFE, 0}},
      {"\xCE\x91\xCE\xB1\xCE\x86\xCF\x82", 0x0900, {0xE1, 0xE1, 0xDC, 0xF2}},  // Α α Ά ς
      {"\xCE\x84\xCE\x85\xCF\xB4\xCF\x98", 0x0900, {0, 0, 0, 0}},
      {"\xD0\x81\xD0\x90\xD0\xB0\xD1\x8F", 0x0B00, {0xA1, 0xB0, 0xD0, 0xEF}},  // Ё А а я
      {"\xD0\x81\xD0\x90\xD0\xB0\xD1\x8F", 0x1900, {0xB3, 0xE1, 0xC1, 0xD1}},  // KOI8-U
      {"\xD2\x90\xD2\x91", 0x0B00, {0xBD, 0xAD}},               // Ґ ґ
      {"\xD2\x90\xD2\x91", 0x1900, {0xBD, 0xAD}},
      {"\xD1\xA0\xD2\x92", 0x0B00, {0xD1, 0xD2}},               // Ѡ Ғ: the lead byte
      {"\xD0\x80", 0x1900, {0xD0}},                             // Ѐ is not in KOI8-U
      {"\xE2\x82\xAC", 0x100, {0xE2, 0x82, 0xAC}},              // euro: byte by byte
      {"\xC2\xA0", 0x100, {0xC2, 0xA0}},                        // other lead bytes
  };
  for (const Iso8859Case& c : cases) {
    EXPECT_EQ(LowerBytes(c.text, c.languageId), c.bytes) << c.text << " " << std::hex << c.languageId;
  }
}

TEST(Iso8859Lower, CursorMovesByWhatWasUsed) {
  const char* text = "\xC3\x89x";
  const char* cursor = text;
  // The two bytes of É are consumed together, so the cursor ends before the 'x'.
  EXPECT_EQ(UTF8_GetLowerCase_ISO8859(&cursor, 0x100), 0xE9);
  EXPECT_EQ(cursor, text + 2);
  // A two-byte lead without its continuation byte moves one byte, never past the
  // terminator.
  const char cut[] = "\xC3";
  cursor = cut;
  EXPECT_EQ(UTF8_GetLowerCase_ISO8859(&cursor, 0x100), 0xC3);
  EXPECT_EQ(cursor, cut + 1);
}

TEST(CaseInsensitive, StricmpComparesLowerCasedCodePoints) {
  // ß is not expanded to "ss": its code point 0xDF is above 's', so the first text is greater.
  // Null sorts below any text, two nulls are equal, and undecodable bytes compare as unsigned raw
  // bytes.
  struct Case {
    const char* a;
    const char* b;
    int expected;
  } cases[] = {
      {"English", "english", 0},
      {"Stra\xC3\x9F" "e", "STRASSE", 1},          // ß compared as itself, above s
      {"\xCE\x91\xCE\x92", "\xCE\xB1\xCE\xB2", 0},  // ΑΒ = αβ
      {"\xD0\x96", "\xD0\xB6", 0},                 // Ж = ж
      {"\xEF\xBC\xA1", "a", 0},                    // fullwidth A
      {"abc", "abd", -1},
      {"ab", "abc", -1},
      {"abc", "AB", 1},
      {nullptr, nullptr, 0},
      {nullptr, "a", -1},
      {"a", nullptr, 1},
      {"\x80", "\x81", -1},                        // undecodable bytes compare raw
      {"\xC3", "\xC3", 0},
      {"", "", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(STRICMP(c.a, c.b), c.expected)
        << (c.a ? c.a : "null") << " / " << (c.b ? c.b : "null");
  }
}

TEST(CaseInsensitive, BoundedComparisonAndAffixes) {
  // The count is in bytes. Eleven bytes cover the equal part. The twelfth compares the terminator
  // with '!' and gives -1.
  EXPECT_EQ(STRNICMP("HELLO world", "hello WORLD!", 11), 0);
  EXPECT_EQ(STRNICMP("HELLO world", "hello WORLD!", 12), -1);
  EXPECT_EQ(STRNICMP("abc", "abd", 2), 0);
  // Two bytes cover exactly É and é, which compare equal. A count of 0 compares nothing and gives
  // 0.
  EXPECT_EQ(STRNICMP("\xC3\x89tat", "\xC3\xA9TAT", 2), 0);
  EXPECT_EQ(STRNICMP("abc", "xyz", 0), 0);

  // Case-insensitive prefix (STRILSTR) and suffix (STRIRSTR) tests that need the affix to be
  // non-empty and strictly shorter than the text. An equal length or an empty affix gives 0.
  EXPECT_EQ(STRILSTR("Hello", 5, "HE", 2), 1);
  EXPECT_EQ(STRILSTR("Hello", 5, "HA", 2), 0);
  EXPECT_EQ(STRILSTR("Hello", 5, "hello", 5), 0);  // the prefix must be shorter
  EXPECT_EQ(STRILSTR("Hello", 5, "", 0), 0);
  EXPECT_EQ(STRIRSTR("report.TXT", 10, ".txt", 4), 1);
  EXPECT_EQ(STRIRSTR("report.TXT", 10, ".doc", 4), 0);
  EXPECT_EQ(STRIRSTR("abc", 3, "abc", 3), 0);
}

TEST(CodePointCompare, UnicodeStrcmpIsUnsigned) {
  const UNICODE a[] = {0x41, 0x80000000u, 0};
  const UNICODE b[] = {0x41, 0x1, 0};
  const UNICODE prefix[] = {0x41, 0};
  // Code points compare as unsigned values, so 0x80000000 is above 1. A prefix sorts first and
  // null sorts below any text.
  EXPECT_EQ(UNICODE_STRCMP(a, b), 1);
  EXPECT_EQ(UNICODE_STRCMP(b, a), -1);
  EXPECT_EQ(UNICODE_STRCMP(prefix, a), -1);
  EXPECT_EQ(UNICODE_STRCMP(a, a), 0);
  EXPECT_EQ(UNICODE_STRCMP(nullptr, a), -1);
  EXPECT_EQ(UNICODE_STRCMP(a, nullptr), 1);
  EXPECT_EQ(UNICODE_STRCMP(nullptr, nullptr), 0);
}

}  // namespace
