/* Text-to-speech languages, default locales, and the name look-ups. */
#include "tvxserver/tvx_locale.h"
#include "tvxserver/tvx_unicode.h"
#include "tvxserver/tvx_utility.h"
#include "locale_tables.h"

/* Search relies on this byte order, so a new row must go where its key sorts; "en_US" comes before
   "en_US_dict" because it is its prefix. LOCALE_GetSupported joins the three-letter column in this
   same order. */
const TvxTtsLanguageRow kTvxTtsLanguages[] = {
    {"cs_CZ", "ces-CZE", 0x1200},       {"da_DK", "dan-DNK", 0x1300},
    {"de_DE", "deu-DEU", 0x0300},       {"el_GR", "ell-GRC", 0x0900},
    {"en_AU", "eng-AUS", 0x0130},       {"en_GB", "eng-GBR", 0x0110},
    {"en_IN", "eng-IND", 0x0120},       {"en_US", "eng-USA", 0x0100},
    {"en_US_dict", "eng-USA_dict", 0x10000100},
    {"es_ES", "spa-ESP", 0x0400},       {"es_MX", "spa-MEX", 0x0410},
    {"es_US", "spa-USA", 0x0420},       {"fi_FI", "fin-FIN", 0x1500},
    {"fr_CA", "fra-CAN", 0x0510},       {"fr_FR", "fra-FRA", 0x0500},
    {"hi_IN", "hin-IND", 0x0D00},       {"hu_HU", "hun-HUN", 0x1100},
    {"id_ID", "ind-IDN", 0x3200},       {"it_IT", "ita-ITA", 0x0600},
    {"ja_JP", "jpn-JPN", 0x0C00},       {"ko_KR", "kor-KOR", 0x0000},
    {"ms_MY", "msa-MYS", 0x3300},       {"nb_NO", "nob-NOR", 0x1600},
    {"nl_NL", "nld-NLD", 0x0700},       {"pl_PL", "pol-POL", 0x0E00},
    {"pt_BR", "por-BRA", 0x0810},       {"pt_PT", "por-PRT", 0x0800},
    {"ro_RO", "ron-ROU", 0x1000},       {"ru_RU", "rus-RUS", 0x0B00},
    {"sk_SK", "slk-SVK", 0x1700},       {"sv_SE", "swe-SWE", 0x1400},
    {"th_TH", "tha-THA", 0x3100},       {"tr_TR", "tur-TUR", 0x0A00},
    {"vi_VN", "vie-VNM", 0x3000},       {"zh_CN", "zho-CHN", 0x0200},
    {"zh_HK", "zho-HKG", 0x0220},       {"zh_TW", "zho-TWN", 0x0210},
};
const size_t kTvxTtsLanguagesCount = sizeof kTvxTtsLanguages / sizeof kTvxTtsLanguages[0];

/* Up to two fallbacks per key, ending at the first null slot. {0} means a known locale with no
   fallback. */
const TvxDefaultLocaleRow kTvxDefaultLocales[] = {
    {"ar_AE", {"ar_SA"}},          {"ar_EG", {"ar_AE"}},          {"ar_IL", {"ar_AE"}},
    {"ar_SA", {"ar_AE"}},          {"bg_BG", {0}},                {"ca_ES", {0}},
    {"cs_CZ", {0}},                {"da_DK", {0}},                {"de_AT", {"de_DE"}},
    {"de_CH", {"de_DE"}},          {"de_DE", {0}},                {"de_LI", {"de_DE"}},
    {"el_GR", {0}},                {"en_AU", {"en_GB", "en_US"}}, {"en_CA", {"en_US", "en_GB"}},
    {"en_GB", {"en_US"}},          {"en_IE", {"en_GB", "en_US"}}, {"en_IN", {"en_GB", "en_US"}},
    {"en_NZ", {"en_GB", "en_US"}}, {"en_SG", {"en_GB", "en_US"}}, {"en_US", {"en_GB"}},
    {"en_ZA", {"en_GB", "en_US"}}, {"es_ES", {"es_MX"}},          {"es_MX", {"es_US", "es_ES"}},
    {"es_US", {"es_MX", "es_ES"}}, {"fa_IR", {0}},                {"fi_FI", {0}},
    {"fr_BE", {"fr_FR"}},          {"fr_CA", {"fr_FR"}},          {"fr_CH", {"fr_FR"}},
    {"fr_FR", {0}},                {"hi_IN", {0}},                {"hr_HR", {0}},
    {"hu_HU", {0}},                {"id_ID", {0}},                {"in_ID", {"id_ID"}},
    {"it_CH", {"it_IT"}},          {"it_IT", {0}},                {"iw_IL", {0}},
    {"ja_JP", {0}},                {"ko_KR", {0}},                {"lt_LT", {0}},
    {"lv_LV", {0}},                {"nb_NO", {0}},                {"nl_BE", {"nl_NL"}},
    {"nl_NL", {0}},                {"pl_PL", {0}},                {"pt_BR", {"pt_PT"}},
    {"pt_PT", {"pt_BR"}},          {"ro_RO", {0}},                {"ru_RU", {0}},
    {"sk_SK", {0}},                {"sl_SI", {0}},                {"sr_RS", {0}},
    {"sv_SE", {0}},                {"th_TH", {0}},                {"tl_PH", {0}},
    {"tr_TR", {0}},                {"uk_UA", {0}},                {"vi_VN", {0}},
    {"zh_CN", {0}},                {"zh_GZ", {"zh_HK"}},          {"zh_HK", {"zh_GZ"}},
    {"zh_TW", {0}},
};
const size_t kTvxDefaultLocalesCount = sizeof kTvxDefaultLocales / sizeof kTvxDefaultLocales[0];

/* Binary search over rows of `stride` bytes whose first member is the key; returns the
 * row or null. */
static const void* Search(const void* rows, size_t count, size_t stride, const char* key,
                          int (*compare)(const char*, const char*)) {
  if (key == NULL) return NULL;
  size_t low = 0;
  size_t high = count;
  while (low < high) {
    size_t middle = (low + high) / 2;
    const char* row = (const char*)rows + middle * stride;
    /* Reads the row's first member as a string pointer, so every row type searched here must begin
       with its key pointer. */
    int result = compare(key, *(const char* const*)row);
    /* A positive result means the key sorts after this row, so only the upper half is searched
       next. */
    if (result > 0) {
      low = middle + 1;
    } else if (result < 0) {
      high = middle;
    } else {
      return row;
    }
  }
  return NULL;
}

int LOCALE_GetNumberOfTTSLangauges(void) {
  return (int)kTvxTtsLanguagesCount;
}

unsigned int LOCALE_GetTTSLanguage(const char* localeKey) {
  const TvxTtsLanguageRow* row = Search(kTvxTtsLanguages, kTvxTtsLanguagesCount,
                                        sizeof *row, localeKey, STRCMP);
  /* A null key or an unknown key gives LOCALE_TTS_LANGUAGE_NONE. */
  return row != NULL ? row->id : LOCALE_TTS_LANGUAGE_NONE;
}

/* Holds the 37 three-letter locales, each followed by ";" (302 bytes with the
 * terminator). */
static char gSupportedLocales[304];

const char* LOCALE_GetSupported(void) {
  /* The string is built on the first call, when the zero-initialized buffer is still empty; later
     calls return the same buffer. Every locale is followed by ";", the last one included, as in
     "ces-CZE;dan-DNK;...;zho-TWN;". */
  if (gSupportedLocales[0] == '\0') {
    int length = 0;
    for (size_t i = 0; i < kTvxTtsLanguagesCount; ++i) {
      /* The code uses STRCPY's result as the number of bytes copied to move length forward. */
      length += STRCPY(gSupportedLocales + length, kTvxTtsLanguages[i].threeLetterLocale);
      gSupportedLocales[length++] = ';';
    }
    gSupportedLocales[length] = '\0';
  }
  return gSupportedLocales;
}

const char* const* LOCALE_GetDefaultLocales(const char* localeKey) {
  const TvxDefaultLocaleRow* row = Search(kTvxDefaultLocales, kTvxDefaultLocalesCount,
                                          sizeof *row, localeKey, STRCMP);
  /* An unknown locale gives null. A known locale with no fallback gives an array whose first slot
     is null. */
  return row != NULL ? row->fallbacks : NULL;
}

const char* LOCALE_GetLanguageName(const char* name) {
  /* The look-up ignores case, so "EN" and "en" find the same row. */
  const TvxNameRow* row = Search(kTvxLanguageNames, kTvxLanguageNamesCount, sizeof *row, name,
                                 STRICMP);
  return row != NULL ? row->value : NULL;
}

const char* LOCALE_GetContryName(const char* name) {
  const TvxNameRow* row = Search(kTvxCountryNames, kTvxCountryNamesCount, sizeof *row, name,
                                 STRICMP);
  return row != NULL ? row->value : NULL;
}

/* Writes "<language code>_<country code>" and returns its length. If either name is unknown, it
   writes an empty string and returns 0. The buffer must hold both codes, the "_" and a terminator. */
int LOCALE_SetLocale(char* buffer, const char* language, const char* country) {
  if (buffer == NULL) return 0;
  const char* languageCode = LOCALE_GetLanguageName(language);
  const char* countryCode = LOCALE_GetContryName(country);
  if (languageCode == NULL || countryCode == NULL) {
    buffer[0] = '\0';
    return 0;
  }
  int length = STRCPY(buffer, languageCode);
  buffer[length++] = '_';
  length += STRCPY(buffer + length, countryCode);
  return length;
}
