/*
 * Locale tables of the libtvxserver utility layer: the text-to-speech languages, the
 * default fallback locales, and language and country names or codes. All tables are
 * constant and sorted; look-ups are binary searches.
 */
#ifndef TVXSERVER_TVX_LOCALE_H_
#define TVXSERVER_TVX_LOCALE_H_

#ifdef __cplusplus
extern "C" {
#endif

/* Identifier returned for a locale key that is not a text-to-speech language. */
#define LOCALE_TTS_LANGUAGE_NONE 0x10000101u

/* Number of text-to-speech languages (37). */
int LOCALE_GetNumberOfTTSLangauges(void);
/* Identifier of the text-to-speech language with this locale key ("en_US" gives 0x100;
 * exact and case-sensitive); LOCALE_TTS_LANGUAGE_NONE when there is none. */
unsigned int LOCALE_GetTTSLanguage(const char* localeKey);
/* The three-letter locales ("ces-CZE;dan-DNK;...") each followed by ";", in table order.
 * Built on the first call into a static buffer without a lock: make the first call
 * before other threads call it. */
const char* LOCALE_GetSupported(void);
/* The row's three fallback slots (the list ends at the first null slot); null when no
 * row has the key (exact and case-sensitive). */
const char* const* LOCALE_GetDefaultLocales(const char* localeKey);
/* Language code for a language name or code, ignoring case ("Hebrew" gives "iw"); null
 * when not found. */
const char* LOCALE_GetLanguageName(const char* name);
/* Upper-case country code for a country name or code, ignoring case ("usa" gives "US");
 * null when not found. */
const char* LOCALE_GetContryName(const char* name);
/* Writes language code, "_" and country code ("de_AT") and a terminator into buffer and
 * returns the length; an empty text and 0 when either name is not found. The buffer
 * needs room for at least 8 bytes. */
int LOCALE_SetLocale(char* buffer, const char* language, const char* country);

#ifdef __cplusplus
}  /* extern "C" */
#endif

#endif  /* TVXSERVER_TVX_LOCALE_H_ */
