// The locale tables and their look-ups.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>

#include "locale_tables.h"
#include "tvxserver/tvx_locale.h"

namespace {

// Rows of a table keyed by its first member are strictly ascending in byte order.
template <typename Row>
void ExpectSortedUnique(const Row* rows, size_t count, const char* name) {
  // Requires strcmp < 0 rather than <= 0, so duplicates fail too. The binary-search look-ups
  // depend on this order.
  for (size_t i = 1; i < count; ++i) {
    EXPECT_LT(std::strcmp(rows[i - 1].key, rows[i].key), 0)
        << name << " row " << i << ": " << rows[i - 1].key << " / " << rows[i].key;
  }
}

// Rejects any non-ASCII byte and any upper-case letter. Digits and punctuation pass, as in the key
// "meta'", and an empty string passes.
bool IsLowerAscii(const char* text) {
  for (; *text != '\0'; ++text) {
    unsigned char c = (unsigned char)*text;
    if (c >= 0x80 || std::isupper(c)) return false;
  }
  return true;
}

TEST(LocaleTables, SortedUniqueAndSized) {
  // Pinned counts, so adding or removing a row must update this test. The 37 also matches
  // LOCALE_GetNumberOfTTSLangauges.
  EXPECT_EQ(kTvxTtsLanguagesCount, 37u);
  EXPECT_EQ(kTvxDefaultLocalesCount, 64u);
  EXPECT_EQ(kTvxLanguageNamesCount, 506u);
  EXPECT_EQ(kTvxCountryNamesCount, 735u);
  ExpectSortedUnique(kTvxTtsLanguages, kTvxTtsLanguagesCount, "tts");
  ExpectSortedUnique(kTvxDefaultLocales, kTvxDefaultLocalesCount, "default");
  ExpectSortedUnique(kTvxLanguageNames, kTvxLanguageNamesCount, "language");
  ExpectSortedUnique(kTvxCountryNames, kTvxCountryNamesCount, "country");
}

// Every key of the name tables is lower-case ASCII (so the case-insensitive search runs
// over the byte order) and every value is a well-formed code.
TEST(LocaleTables, NameRowsAreWellFormed) {
  for (size_t i = 0; i < kTvxLanguageNamesCount; ++i) {
    const TvxNameRow& row = kTvxLanguageNames[i];
    EXPECT_TRUE(IsLowerAscii(row.key)) << row.key;
    size_t n = std::strlen(row.value);
    EXPECT_TRUE(n == 2 || n == 3) << row.key;
    EXPECT_TRUE(IsLowerAscii(row.value)) << row.key;
  }
  for (size_t i = 0; i < kTvxCountryNamesCount; ++i) {
    const TvxNameRow& row = kTvxCountryNames[i];
    EXPECT_TRUE(IsLowerAscii(row.key)) << row.key;
    // Uses ASSERT so that the test stops before value[0] and value[1] are read from a code that is
    // too short.
    ASSERT_EQ(std::strlen(row.value), 2u) << row.key;
    EXPECT_TRUE(std::isupper((unsigned char)row.value[0]) && std::isupper((unsigned char)row.value[1]))
        << row.key;
    // Two-letter keys are the code itself, except for the non-standard ones.
    if (std::strlen(row.key) == 2) {
      // A two-letter key, upper-cased, must equal its value; for example "de" must map to "DE".
      EXPECT_EQ(std::string(1, (char)std::toupper(row.key[0])) + (char)std::toupper(row.key[1]),
                row.value);
    }
  }
  // fallbacks[2] must be nullptr, which caps each list at two entries. A null first entry must
  // have a null second, so a list has no gaps.
  for (size_t i = 0; i < kTvxDefaultLocalesCount; ++i) {
    const TvxDefaultLocaleRow& row = kTvxDefaultLocales[i];
    EXPECT_EQ(row.fallbacks[2], nullptr) << row.key;
    if (row.fallbacks[0] == nullptr) {
      EXPECT_EQ(row.fallbacks[1], nullptr) << row.key;
    }
  }
}

// The binary search finds every row of every table, in any letter case for the name
// tables.
TEST(LocaleLookup, EveryKeyIsFound) {
  for (size_t i = 0; i < kTvxTtsLanguagesCount; ++i) {
    EXPECT_EQ(LOCALE_GetTTSLanguage(kTvxTtsLanguages[i].key), kTvxTtsLanguages[i].id);
  }
  for (size_t i = 0; i < kTvxDefaultLocalesCount; ++i) {
    // Compares pointers: the look-up returns the row's own fallbacks array.
    EXPECT_EQ(LOCALE_GetDefaultLocales(kTvxDefaultLocales[i].key), kTvxDefaultLocales[i].fallbacks);
  }
  for (size_t i = 0; i < kTvxLanguageNamesCount; ++i) {
    // The upper-cased copy must find the same value, which shows the name look-ups ignore case.
    std::string upper = kTvxLanguageNames[i].key;
    for (char& c : upper) c = (char)std::toupper((unsigned char)c);
    EXPECT_STREQ(LOCALE_GetLanguageName(kTvxLanguageNames[i].key), kTvxLanguageNames[i].value);
    EXPECT_STREQ(LOCALE_GetLanguageName(upper.c_str()), kTvxLanguageNames[i].value) << upper;
  }
  for (size_t i = 0; i < kTvxCountryNamesCount; ++i) {
    std::string upper = kTvxCountryNames[i].key;
    for (char& c : upper) c = (char)std::toupper((unsigned char)c);
    EXPECT_STREQ(LOCALE_GetContryName(kTvxCountryNames[i].key), kTvxCountryNames[i].value);
    EXPECT_STREQ(LOCALE_GetContryName(upper.c_str()), kTvxCountryNames[i].value) << upper;
  }
}

TEST(LocaleLookup, TextToSpeechLanguages) {
  struct Case {
    const char* key;
    unsigned id;
  } cases[] = {
      {"en_US", 0x100},           {"en_US_dict", 0x10000100}, {"ko_KR", 0},
      {"cs_CZ", 0x1200},          {"zh_TW", 0x210},           {"EN_US", 0x10000101},
      {"en-US", 0x10000101},      {"en", 0x10000101},         {"", 0x10000101},
      {nullptr, 0x10000101},
  };
  // Exact keys return their own id, and "en_US_dict" is a row of its own. A different case, a
  // hyphen, the language alone, an empty key and null all give the same value, 0x10000101.
  for (const Case& c : cases) EXPECT_EQ(LOCALE_GetTTSLanguage(c.key), c.id) << (c.key ? c.key : "null");
  EXPECT_EQ(LOCALE_GetNumberOfTTSLangauges(), 37);
}

TEST(LocaleLookup, SupportedListIsBuiltOnce) {
  // Checks the length, the first two entries, the "_dict" entry in the middle and the last entry;
  // every entry ends with ";".
  const char* first = LOCALE_GetSupported();
  std::string text = first;
  EXPECT_EQ(text.size(), 301u);
  EXPECT_EQ(text.substr(0, 16), "ces-CZE;dan-DNK;");
  EXPECT_NE(text.find(";eng-USA_dict;spa-ESP;"), std::string::npos);
  EXPECT_EQ(text.substr(text.size() - 8), "zho-TWN;");
  const char* second = LOCALE_GetSupported();
  // The second call returns the same pointer and the same text, so the list is built once and then
  // reused.
  EXPECT_EQ(second, first);
  EXPECT_EQ(text, second);
}

TEST(LocaleLookup, DefaultLocales) {
  const char* const* au = LOCALE_GetDefaultLocales("en_AU");
  ASSERT_NE(au, nullptr);
  EXPECT_STREQ(au[0], "en_GB");
  EXPECT_STREQ(au[1], "en_US");
  EXPECT_EQ(au[2], nullptr);
  const char* const* mx = LOCALE_GetDefaultLocales("es_MX");
  ASSERT_NE(mx, nullptr);
  EXPECT_STREQ(mx[0], "es_US");
  EXPECT_STREQ(mx[1], "es_ES");
  const char* const* bg = LOCALE_GetDefaultLocales("bg_BG");
  ASSERT_NE(bg, nullptr);
  // bg_BG has a row with an empty list: the pointer is non-null but its first entry is null. This
  // differs from an unknown key, which returns nullptr.
  EXPECT_EQ(bg[0], nullptr);
  EXPECT_STREQ(LOCALE_GetDefaultLocales("in_ID")[0], "id_ID");
  EXPECT_EQ(LOCALE_GetDefaultLocales("xx_XX"), nullptr);
  // Unlike the name tables, this look-up is case-sensitive.
  EXPECT_EQ(LOCALE_GetDefaultLocales("en_au"), nullptr);  // case-sensitive
  EXPECT_EQ(LOCALE_GetDefaultLocales(nullptr), nullptr);
}

TEST(LocaleLookup, LanguageAndCountryNames) {
  struct Case {
    const char* name;
    const char* code;
  } languages[] = {
      {"Hebrew", "iw"},  {"HEBREW", "iw"}, {"hEbReW", "iw"}, {"he", "iw"},      {"in", "id"},
      {"yid", "ji"},     {"English", "en"}, {"cantonese", "zh"}, {"Swiss German", "de"},
      {"scc", "sr"},     {"jap", "ja"},    {"meta'", "mgo"},  {"klingon", nullptr}, {"", nullptr},
      {nullptr, nullptr},
  };
  // Names and codes both act as keys in any letter case, and the results follow the table (for
  // example "he" gives "iw"). Unknown, empty and null input give nullptr.
  for (const Case& c : languages) {
    const char* got = LOCALE_GetLanguageName(c.name);
    if (c.code == nullptr) {
      EXPECT_EQ(got, nullptr) << c.name;
    } else {
      EXPECT_STREQ(got, c.code) << c.name;
    }
  }
  const Case countries[] = {
      {"usa", "US"},        {"UNITED KINGDOM", "GB"}, {"Korea", "KR"},      {"gzu", "GZ"},
      {"Cote D??Ivoire", "CI"}, {"st. kitts & nevis", "KN"}, {"Turkey", "TR"}, {"de", "DE"},
      {"atlantis", nullptr},
  };
  // Country look-up works the same way; a two-letter key such as "de" maps to its own upper-case
  // code.
  for (const Case& c : countries) {
    const char* got = LOCALE_GetContryName(c.name);
    if (c.code == nullptr) {
      EXPECT_EQ(got, nullptr) << c.name;
    } else {
      EXPECT_STREQ(got, c.code) << c.name;
    }
  }
}

TEST(LocaleLookup, SetLocaleJoinsTheCodes) {
  struct Case {
    const char* language;
    const char* country;
    const char* text;
  } cases[] = {
      {"german", "austria", "de_AT"}, {"English", "USA", "en_US"}, {"aghem", "cm", "agq_CM"},
      {"german", "atlantis", ""},     {"klingon", "austria", ""},  {nullptr, "us", ""},
  };
  for (const Case& c : cases) {
    char buf[16];
    // Fills buf with 'x' so that a missing terminator would make the STREQ fail. The return value
    // must be the length written, and when either look-up fails the result is an empty string with
    // a return of 0.
    std::memset(buf, 'x', sizeof buf);
    EXPECT_EQ(LOCALE_SetLocale(buf, c.language, c.country), (int)std::strlen(c.text));
    EXPECT_STREQ(buf, c.text);
  }
}

}  // namespace
