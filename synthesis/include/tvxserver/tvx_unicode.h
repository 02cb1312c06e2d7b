/*
 * UTF-8, Unicode and Hangul functions of the libtvxserver utility layer.
 *
 * "UNICODE" means a 32-bit code point. UTF-8 here allows up to six bytes per character
 * (values up to 2^31 - 1); UTF-16 appears only in the surrogate-pair functions. Buffers
 * handed out are allocated with calloc and freed by the caller with free. All functions
 * are free of shared mutable state; the tables are constant.
 */
#ifndef TVXSERVER_TVX_UNICODE_H_
#define TVXSERVER_TVX_UNICODE_H_

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef uint32_t UNICODE;

/* ---- UTF-8 and code points ---------------------------------------------------------- */

/* 1 to 6 from the lead byte; 0 for null, a continuation byte, 0xFE or 0xFF. */
int UTF8_GetCharacterSize(const char* lead);
/* Decodes the character at text after checking that its following bytes are
 * continuation bytes; stores the value in *out when out is not null. Returns its size
 * (a terminator is the one-byte character 0), or 0 when invalid or text is null.
 * Overlong forms and surrogates are not rejected. */
int UTF8_to_UNICODE(UNICODE* out, const char* text);
/* Encodes cp (1 to 6 bytes by value) and writes the bytes and a terminator when out is
 * not null. Returns the byte count, 0 for values from 2^31 up. */
int UNICODE_to_UTF8(char* out, UNICODE cp);
/* Number of characters: each lead byte counts once and the walk jumps by its size;
 * continuation bytes, 0xFE and 0xFF are skipped one at a time. A character cut short by
 * the terminator still counts once. Null gives 0. */
int UTF8_GetNumberOfUnicodes(const char* text);
/* Copies the character at text (size from its lead byte) and a terminator; returns the
 * size. An invalid lead byte, or a character cut short by the terminator, gives an
 * empty text and 0. */
int UTF8_CopyCharacter_Forward(char* out, const char* text);
/* Copies the character that ends just before `end`, looking back at most
 * min(available, 6) bytes; returns its size, or 0 with an empty text. */
int UTF8_CopyCharacter_Backward(char* out, const char* end, int available);
/* Stores the size of each character until the terminator or until `length` bytes are
 * used up exactly; returns the count. 0 when length <= 0, a character is invalid or a
 * character runs past the length. */
int UTF8_GetSizesOfCharacters(int* sizes, const char* text, int length);

typedef struct Utf8StringInfo {
  int32_t count;      /* number of characters */
  const char** positions;  /* count pointers into the text, one per character start */
  int32_t* sizes;     /* count byte sizes */
} Utf8StringInfo;

#define UTF8_STRING_INFO_NO_MEMORY 1000001
#define UTF8_STRING_INFO_EMPTY 1000002

/* Fills info for the first `length` bytes of text, using `sizes` (room for one int per
 * byte) as scratch. A null text with length 0 returns 0 and touches nothing. Returns 0,
 * UTF8_STRING_INFO_EMPTY when no character is found (invalid or empty text), or
 * UTF8_STRING_INFO_NO_MEMORY (both arrays null). The caller frees positions and sizes. */
int UTF8_GetStringInfo(Utf8StringInfo* info, int* sizes, const char* text, int length);
/* 1 and the code point of a valid high and low surrogate pair; else *out = 0 and 0. */
int SURROGATES_to_UTF32(UNICODE* out, uint16_t high, uint16_t low);
/* For 0x10000 to 0x10FFFF writes the surrogate pair and returns 1; else 0, nothing
 * written. */
int UTF32_to_SURROGATES(uint16_t* high, uint16_t* low, UNICODE cp);
/* 1 for the Hangul syllables U+AC00 to U+D7A3, else 0. */
int bHANGUL_SYLLABLES(UNICODE cp);

/* ---- Case and comparison ------------------------------------------------------------ */

/* Lower case of cp: the simple lower-case mapping of upper-case letters in the Latin,
 * Greek, Cyrillic and their extension ranges; hiragana become katakana; halfwidth and
 * fullwidth forms and mathematical alphanumeric symbols are reduced to their base
 * character first. Anything else is returned unchanged. */
UNICODE UNICODE_GetLowerCase(UNICODE cp);
/* One lower-cased byte of a single-byte code page for the UTF-8 character at *cursor,
 * chosen by the language identifier (ISO-8859-1/2/5/7/15/16 letters, KOI8-U for 0x1900);
 * advances *cursor past what it used. */
unsigned char UTF8_GetLowerCase_ISO8859(const char** cursor, unsigned int languageId);
/* STRCMP over zero-terminated arrays of code points: null-safe, -1, 0 or 1. */
int UNICODE_STRCMP(const UNICODE* a, const UNICODE* b);
/* Case-insensitive comparison of UTF-8 texts by lower-cased code points (bytes that do
 * not decode compare raw): -1, 0 or 1; null-safe as STRCMP. */
int STRICMP(const char* a, const char* b);
/* As STRICMP, ending with 0 once both texts have used up `count` bytes. */
int STRNICMP(const char* a, const char* b, int count);
/* 1 when 0 < prefixLength < textLength and text starts with prefix (ignoring case). */
int STRILSTR(const char* text, int textLength, const char* prefix, int prefixLength);
/* 1 when 0 < suffixLength < textLength and text ends with suffix (ignoring case). */
int STRIRSTR(const char* text, int textLength, const char* suffix, int suffixLength);

/* ---- Character types ---------------------------------------------------------------- */

#define UNICODE_TYPE_FOLD 0x1

/* Type of *cp from the character-type table, 0 when no row holds it. With
 * UNICODE_TYPE_FOLD, letter-like, halfwidth/fullwidth, mathematical and Greek Extended
 * letters are first replaced in place by their base character. Telling types: 1 space,
 * 2 digit, 3 Hangul syllable, 5 Cyrillic, 7 hiragana, 8 katakana, 521 ASCII letter. */
unsigned int UNICODE_GetType(UNICODE* cp, unsigned int flags);

typedef struct UnicodeComponents {
  int32_t other;
  int32_t digits;
  int32_t hangul;
  int32_t latin;
  int32_t cyrillic;
  int32_t ideographs;
  int32_t kana;
  int32_t devanagari;
  int32_t greek;
  int32_t arabic;
  int32_t thai;
} UnicodeComponents;

/* Counts the characters of text by script (invalid bytes are skipped); 1, or 0 when
 * either argument is null. */
int UNICODE_AnalyzeComponents(const char* text, UnicodeComponents* components);

/* ---- Hangul ------------------------------------------------------------------------- */

/* One ASCII symbol per jamo, in the standard order of initials, vowels and finals
 * (final 0, "_", is no final). */
extern const char* const Hangul_pInitialConsonants; /* "124789HIJLMNOPQRSTU" */
extern const int Hangul_nInitialConsonants;         /* 19 */
extern const char* const Hangul_pVowels;            /* "abcdefghijklmnopqrstu" */
extern const int Hangul_nVowels;                    /* 21 */
extern const char* const Hangul_pFinalConsonants;   /* "_12345679ABCDEFGHIKLMNOQRSTU" */
extern const int Hangul_nFinalConsonants;           /* 28 */

/* Writes the initial, vowel and final jamo (compatibility jamo, "_" for no final) of
 * each Hangul syllable of text; other characters are dropped. Returns the bytes
 * written, without the terminator. */
int HANGUL_SyllableToJaso(char* out, const char* text);
/* Writes three 16-bit units (the ASCII symbols above) per Hangul syllable of the first
 * `length` bytes of text and a zero unit; returns the units written, 0 for an empty
 * text or length, -1 (and an empty output) for invalid UTF-8. */
int HANGUL_Utf8ToJaso(uint16_t* out, const char* text, int length);
/* Composes compatibility jamo and "_" into syllables (initial ㅇ and vowel ㅡ fill in
 * what is missing); complete syllables are copied, anything else is ignored. Returns
 * the bytes written. */
int HANGUL_JasoToSyllable(char* out, const char* text);

/* Constant UTF-8 texts; null for an index out of range. */
const char* UNICODE_GetUTF8_DIGIT(int index);                  /* "0" to "29" */
const char* UNICODE_GetUTF8_BASICLATIN_UpperCase(int index);   /* "A" to "Z" */
const char* UNICODE_GetUTF8_BASICLATIN_LowerCase(int index);   /* "a" to "z" */
const char* UNICODE_GetUTF8_HANGUL_InitialConsonant(int index); /* 0 to 18 */
const char* UNICODE_GetUTF8_HANGUL_Vowel(int index);            /* 0 to 20 */
const char* UNICODE_GetUTF8_HANGUL_FinalConsonsnt(int index);   /* 0 ("_") to 27 */
/* ㄱ ㄴ ㄷ ㄹ ㅁ ㅂ ㅅ ㅇ ㅈ ㅊ ㅋ ㅌ ㅍ ㅎ and 가 나 다 ... 하 for 0 to 13; *size (when
 * not null) gets 4, or 0 out of range. */
const char* UNICODE_GetUTF8_HANGUL_SimpleConsonant(unsigned int index, int* size);
const char* UNICODE_GetUTF8_HANGUL_SimpleSyllable(unsigned int index, int* size);

/* ---- Sort --------------------------------------------------------------------------- */

typedef int (*SortCompareFunc)(void* base, int i, int j, void* user);
typedef void (*SortSwapFunc)(void* base, int i, int j);

/* Orders `count` (>= 1) elements through a binary tree: compare(base, i, j, user) gives
 * negative, 0 or positive; swap(base, i, j) exchanges two elements. With allowEqual 0,
 * two equal elements stop the sort. With verify, neighbours are checked afterwards.
 * 1 when the elements end in ascending order, 0 otherwise (or out of memory). */
int Sort_tree(void* base, int count, SortCompareFunc compare, SortSwapFunc swap, void* user,
              int verify, int allowEqual);

#ifdef __cplusplus
}  /* extern "C" */
#endif

#endif  /* TVXSERVER_TVX_UNICODE_H_ */
