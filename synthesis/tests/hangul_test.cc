// Hangul syllable decomposition, jamo composition and the jamo tables.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tvxserver/tvx_unicode.h"

namespace {

// Encodes one code point with UNICODE_to_UTF8. buf gets no terminator, so the returned byte count
// alone sets the string's length.
std::string Utf8(UNICODE cp) {
  char buf[8];
  int n = UNICODE_to_UTF8(buf, cp);
  return std::string(buf, n);
}

// Allows four output bytes per input byte, plus one for the terminator. The EXPECT below fails if
// the returned count differs from the NUL-terminated length of what was written, so the return
// value and the terminator are both checked.
std::string ToJaso(const std::string& text) {
  std::vector<char> out(text.size() * 4 + 1);
  int n = HANGUL_SyllableToJaso(out.data(), text.c_str());
  EXPECT_EQ(n, (int)std::strlen(out.data()));
  return std::string(out.data(), n);
}

// Allows three bytes per input byte plus four, because composing can grow the text. A lone
// one-byte "_" becomes a full three-byte syllable, and 1*3+4 = 7 bytes covers it.
std::string ToSyllables(const std::string& text) {
  std::vector<char> out(text.size() * 3 + 4);
  int n = HANGUL_JasoToSyllable(out.data(), text.c_str());
  EXPECT_EQ(n, (int)std::strlen(out.data()));
  return std::string(out.data(), n);
}

TEST(HangulTables, SymbolTablesAndTexts) {
  EXPECT_STREQ(Hangul_pInitialConsonants, "124789HIJLMNOPQRSTU");
  EXPECT_EQ(Hangul_nInitialConsonants, 19);
  EXPECT_STREQ(Hangul_pVowels, "abcdefghijklmnopqrstu");
  EXPECT_EQ(Hangul_nVowels, 21);
  // Index 0 of the finals is "_", which stands for no final consonant. The UTF-8 getter returns
  // the same "_" for index 0, as the check further down shows.
  EXPECT_STREQ(Hangul_pFinalConsonants, "_12345679ABCDEFGHIKLMNOQRSTU");
  EXPECT_EQ(Hangul_nFinalConsonants, 28);

  // A consonant's symbol is its position among the thirty compatibility consonants, so
  // the initial and the final of one consonant share a symbol.
  const char* positions = "123456789ABCDEFGHIJKLMNOPQRSTU";
  // Each initial's compatibility code point, minus 0x3131 (the first of the thirty), indexes
  // positions. The character found there must equal the table's symbol.
  for (int i = 0; i < 19; ++i) {
    UNICODE cp = 0;
    UTF8_to_UNICODE(&cp, UNICODE_GetUTF8_HANGUL_InitialConsonant(i));
    EXPECT_EQ(Hangul_pInitialConsonants[i], positions[cp - 0x3131]) << i;
  }
  // Starts at 1 because final 0 is the "_" placeholder, not a consonant.
  for (int i = 1; i < 28; ++i) {
    UNICODE cp = 0;
    UTF8_to_UNICODE(&cp, UNICODE_GetUTF8_HANGUL_FinalConsonsnt(i));
    EXPECT_EQ(Hangul_pFinalConsonants[i], positions[cp - 0x3131]) << i;
  }
  // The 21 vowels are contiguous from 0x314F, so vowel i is code point 0x314F + i.
  for (int i = 0; i < 21; ++i) {
    EXPECT_EQ(UNICODE_GetUTF8_HANGUL_Vowel(i), Utf8(0x314F + i)) << i;
  }
  EXPECT_STREQ(UNICODE_GetUTF8_HANGUL_FinalConsonsnt(0), "_");
  // One past the end of each table, and a negative index, give nullptr instead of reading out of
  // range.
  EXPECT_EQ(UNICODE_GetUTF8_HANGUL_InitialConsonant(19), nullptr);
  EXPECT_EQ(UNICODE_GetUTF8_HANGUL_Vowel(21), nullptr);
  EXPECT_EQ(UNICODE_GetUTF8_HANGUL_FinalConsonsnt(28), nullptr);
  EXPECT_EQ(UNICODE_GetUTF8_HANGUL_FinalConsonsnt(-1), nullptr);
}

TEST(HangulTables, DigitsLettersAndSimpleJamo) {
  // The digit getter covers 0 through 29 and gives multi-character text such as "29".
  EXPECT_STREQ(UNICODE_GetUTF8_DIGIT(0), "0");
  EXPECT_STREQ(UNICODE_GetUTF8_DIGIT(29), "29");
  EXPECT_EQ(UNICODE_GetUTF8_DIGIT(30), nullptr);
  EXPECT_EQ(UNICODE_GetUTF8_DIGIT(-1), nullptr);
  EXPECT_STREQ(UNICODE_GetUTF8_BASICLATIN_UpperCase(25), "Z");
  EXPECT_STREQ(UNICODE_GetUTF8_BASICLATIN_LowerCase(0), "a");
  EXPECT_EQ(UNICODE_GetUTF8_BASICLATIN_LowerCase(26), nullptr);

  const UNICODE consonants[14] = {0x3131, 0x3134, 0x3137, 0x3139, 0x3141, 0x3142, 0x3145,
                                  0x3147, 0x3148, 0x314A, 0x314B, 0x314C, 0x314D, 0x314E};
  for (unsigned i = 0; i < 14; ++i) {
    int size = -1;
    EXPECT_EQ(UNICODE_GetUTF8_HANGUL_SimpleConsonant(i, &size), Utf8(consonants[i]));
    // size is expected to be 4 for every consonant here, and 0 when the index is out of range.
    EXPECT_EQ(size, 4);
    // 가 나 다 ... 하: the consonant as initial with ㅏ.
    const char* syllable = UNICODE_GetUTF8_HANGUL_SimpleSyllable(i, nullptr);
    // The expected jamo are the consonant, the vowel bytes, and "_" because the syllable has no
    // final.
    EXPECT_EQ(ToJaso(syllable), Utf8(consonants[i]) + "\xE3\x85\x8F_") << i;
  }
  int size = -1;
  EXPECT_EQ(UNICODE_GetUTF8_HANGUL_SimpleConsonant(14, &size), nullptr);
  EXPECT_EQ(size, 0);
  // A nullptr size pointer is accepted, as the call in the loop above also shows.
  EXPECT_EQ(UNICODE_GetUTF8_HANGUL_SimpleSyllable(14, &size), nullptr);
}

TEST(HangulDecompose, SyllablesToCompatibilityJamo) {
  struct Case {
    const char* text;
    const char* jaso;
  } cases[] = {
      {"\xEA\xB0\x92", "\xE3\x84\xB1\xE3\x85\x8F\xE3\x85\x84"},  // 값: ㄱㅏㅄ
      {"\xEA\xB0\x80", "\xE3\x84\xB1\xE3\x85\x8F_"},             // 가: ㄱㅏ_
      {"a\xEA\xB0\x80!\x80\xE3\x84\xB1", "\xE3\x84\xB1\xE3\x85\x8F_"},  // others dropped
      {"", ""},
  };
  // In the third case the ASCII letter, the stray 0x80 byte and the trailing compatibility jamo
  // all vanish; only complete syllables decompose.
  for (const Case& c : cases) EXPECT_EQ(ToJaso(c.text), c.jaso) << c.text;
  char out[16];
  // The return value is a byte count: 9 for three three-byte jamo, and 7 when the final is the
  // one-byte "_".
  EXPECT_EQ(HANGUL_SyllableToJaso(out, "\xEA\xB0\x92"), 9);
  EXPECT_EQ(HANGUL_SyllableToJaso(out, "\xEA\xB0\x80"), 7);
}

TEST(HangulDecompose, Utf8ToJasoSymbols) {
  const char* hangeul = "\xED\x95\x9C\xEA\xB8\x80";  // 한글
  uint16_t out[16];
  // The third argument is a byte length. Six bytes hold two syllables and give six 16-bit symbols,
  // and the compare over seven units shows a zero terminator follows them.
  ASSERT_EQ(HANGUL_Utf8ToJaso(out, hangeul, 6), 6);
  EXPECT_EQ(std::u16string(out, out + 7), std::u16string(u"Ua4" u"1s9", 7));
  ASSERT_EQ(HANGUL_Utf8ToJaso(out, hangeul, 3), 3);  // stops after 한
  EXPECT_EQ(std::u16string(out, out + 4), std::u16string(u"Ua4", 4));
  // Five bytes cover only part of the second syllable, so that syllable is not decoded at all.
  EXPECT_EQ(HANGUL_Utf8ToJaso(out, hangeul, 5), 3);  // 글 runs past the length
  EXPECT_EQ(HANGUL_Utf8ToJaso(out, "", 4), 0);
  EXPECT_EQ(HANGUL_Utf8ToJaso(out, hangeul, 0), 0);
  EXPECT_EQ(HANGUL_Utf8ToJaso(out, "x\xEA\xB0\x80y", 5), 3);  // others dropped
  out[0] = 'z';
  // A stray byte inside the length fails the whole call with -1 and leaves the output empty.
  // Setting out[0] to 'z' first shows that the zero is written by the call.
  EXPECT_EQ(HANGUL_Utf8ToJaso(out, "\xEA\xB0\x80\x80", 4), -1);
  EXPECT_EQ(out[0], 0);
}

TEST(HangulCompose, JamoToSyllables) {
  struct Case {
    const char* jaso;
    const char* syllables;
  } cases[] = {
      {"ㅎㅏㄴㄱㅡㄹ", "한글"},
      {"ㄱㅏ__", "가으"},
      {"ㄳ", "윿"},
      {"", ""},
      {"ㄱ", "그"},
      {"ㅏ", "아"},
      {"ㄱㄱ", "극"},
      {"ㄱㄸ", "그뜨"},
      {"ㄱㅏㄱㅏ", "가가"},
      {"ㄱㅏㄳㅏ", "갃아"},
      {"ㄱㅏㄱㄳ", "가귻"},
      {"ㄱㅗㅏ", "고아"},
      {"ㄱㅏㄱㅅ", "각스"},
      {"ㅏㅏ", "아아"},
      {"ㄱㅏㄱ_", "가그"},
      {"_", "으"},
      {"ㄳㄳ", "윿윿"},            // a pending cluster final without vowel
      {"ㄱㄳ_", "귻으"},
      {"ㄱㄱㅏ", "극아"},          // a final but no vowel pending
      {"ㄱㅏ한x!ㅂ", "가한브"},    // complete syllables copied, others ignored
      {"ㄱ\x80ㅏ", "가"},          // invalid bytes skipped
  };
  // These cases show the composition rules. A consonant with no vowel gets ㅡ, and a vowel with no
  // initial gets ㅇ. A consonant after a vowel-less one becomes its final if it can be one (ㄱㄱ
  // gives 극); otherwise it starts a new syllable (ㄱㄸ gives 그뜨).
  for (const Case& c : cases) EXPECT_EQ(ToSyllables(c.jaso), c.syllables) << c.jaso;
}

// Every syllable decomposes into its three jamo by the Unicode algorithm, and composing
// the jamo gives the syllable back, alone and in one long text.
TEST(HangulRoundTrip, AllSyllables) {
  std::string all;
  std::string allJaso;
  // Covers 11172 syllables, which is 19*21*28. The index n splits into initial n/588 (588 =
  // 21*28), vowel (n/28)%21 and final n%28. For example, n = 10588 gives initial 18, vowel 0 and
  // final 4, which are the symbols U, a and 4.
  for (UNICODE s = 0xAC00; s <= 0xD7A3; ++s) {
    int n = (int)(s - 0xAC00);
    std::string syllable = Utf8(s);
    std::string jaso = std::string(UNICODE_GetUTF8_HANGUL_InitialConsonant(n / 588)) +
                       UNICODE_GetUTF8_HANGUL_Vowel((n / 28) % 21) +
                       UNICODE_GetUTF8_HANGUL_FinalConsonsnt(n % 28);
    ASSERT_EQ(ToJaso(syllable), jaso) << std::hex << s;
    ASSERT_EQ(ToSyllables(jaso), syllable) << std::hex << s;
    uint16_t symbols[4];
    ASSERT_EQ(HANGUL_Utf8ToJaso(symbols, syllable.c_str(), 3), 3);
    ASSERT_EQ(symbols[0], Hangul_pInitialConsonants[n / 588]);
    ASSERT_EQ(symbols[1], Hangul_pVowels[(n / 28) % 21]);
    ASSERT_EQ(symbols[2], Hangul_pFinalConsonants[n % 28]);
    all += syllable;
    allJaso += jaso;
  }
  // Converting the whole text at once checks that no state carries over between syllables, and
  // that the buffer sizing holds for a long input.
  EXPECT_EQ(ToJaso(all), allJaso);
  EXPECT_EQ(ToSyllables(allJaso), all);
}

}  // namespace
