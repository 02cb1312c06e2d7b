/* The locale tables of the utility layer. Internal to the library; the exported look-up
 * functions are in tvxserver/tvx_locale.h. Every table is sorted by key in byte order. */
#ifndef TVXSERVER_SRC_UTIL_LOCALE_TABLES_H_
#define TVXSERVER_SRC_UTIL_LOCALE_TABLES_H_

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* A text-to-speech language: locale key, three-letter locale and identifier. */
typedef struct TvxTtsLanguageRow {
  const char* key;
  const char* threeLetterLocale;
  unsigned int id;
} TvxTtsLanguageRow;

/* A locale key and up to two fallback locale keys (the slots end at the first null). */
typedef struct TvxDefaultLocaleRow {
  const char* key;
  const char* fallbacks[3];
} TvxDefaultLocaleRow;

/* A lower-case name or code and the code it stands for. */
typedef struct TvxNameRow {
  const char* key;
  const char* value;
} TvxNameRow;

extern const TvxTtsLanguageRow kTvxTtsLanguages[];
extern const size_t kTvxTtsLanguagesCount;
extern const TvxDefaultLocaleRow kTvxDefaultLocales[];
extern const size_t kTvxDefaultLocalesCount;
extern const TvxNameRow kTvxLanguageNames[];
extern const size_t kTvxLanguageNamesCount;
/* Generated from the ISO 3166-1 list (tools/unicode-tables). */
extern const TvxNameRow kTvxCountryNames[];
extern const size_t kTvxCountryNamesCount;

#ifdef __cplusplus
}  /* extern "C" */
#endif

#endif  /* TVXSERVER_SRC_UTIL_LOCALE_TABLES_H_ */
