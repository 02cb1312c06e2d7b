/* Hangul syllables and jamo: decomposition, composition and the jamo tables. */
#include <string.h>

#include "tvxserver/tvx_unicode.h"
#include "utf8_codec.h"
#include "utf8_walk.h"

/* Single-character codes for each initial, vowel and final, in the same order as the jamo text
   tables. HANGUL_Utf8ToJaso emits one of these per jamo. Each count equals its string's length,
   and final 0 means no final. */
const char* const Hangul_pInitialConsonants = "124789HIJLMNOPQRSTU";
const int Hangul_nInitialConsonants = 19;
const char* const Hangul_pVowels = "abcdefghijklmnopqrstu";
const int Hangul_nVowels = 21;
const char* const Hangul_pFinalConsonants = "_12345679ABCDEFGHIKLMNOQRSTU";
const int Hangul_nFinalConsonants = 28;

enum {
  kSyllableFirst = 0xAC00,
  kSyllableLast = 0xD7A3,
  kFinalCount = 28,
  kVowelCount = 21,
  /* A syllable's code is 0xAC00 + (initial * 21 + vowel) * 28 + final. For example, 한 (U+D55C)
     gives n = 10588: 10588 / 588 = 18 is ㅎ, (10588 / 28) % 21 = 0 is ㅏ, and 10588 % 28 = 4 is ㄴ. */
  kSyllablesPerInitial = kVowelCount * kFinalCount, /* 588 */
  kCompatConsonantFirst = 0x3131,
  kCompatConsonantLast = 0x314E,
  kCompatVowelFirst = 0x314F,
  kCompatVowelLast = 0x3163,
  /* When a composed syllable lacks an initial it gets ㅇ, and when it lacks a vowel it gets ㅡ. */
  kInitialIeung = 11, /* ㅇ */
  kVowelEu = 18,      /* ㅡ */
};

static const char* const kDigits[30] = {
    "0",  "1",  "2",  "3",  "4",  "5",  "6",  "7",  "8",  "9",  "10", "11", "12", "13", "14",
    "15", "16", "17", "18", "19", "20", "21", "22", "23", "24", "25", "26", "27", "28", "29"};
static const char* const kUpper[26] = {"A", "B", "C", "D", "E", "F", "G", "H", "I",
                                       "J", "K", "L", "M", "N", "O", "P", "Q", "R",
                                       "S", "T", "U", "V", "W", "X", "Y", "Z"};
static const char* const kLower[26] = {"a", "b", "c", "d", "e", "f", "g", "h", "i",
                                       "j", "k", "l", "m", "n", "o", "p", "q", "r",
                                       "s", "t", "u", "v", "w", "x", "y", "z"};
static const char* const kInitialTexts[19] = {"ㄱ", "ㄲ", "ㄴ", "ㄷ", "ㄸ", "ㄹ", "ㅁ",
                                              "ㅂ", "ㅃ", "ㅅ", "ㅆ", "ㅇ", "ㅈ", "ㅉ",
                                              "ㅊ", "ㅋ", "ㅌ", "ㅍ", "ㅎ"};
static const char* const kVowelTexts[21] = {"ㅏ", "ㅐ", "ㅑ", "ㅒ", "ㅓ", "ㅔ", "ㅕ",
                                            "ㅖ", "ㅗ", "ㅘ", "ㅙ", "ㅚ", "ㅛ", "ㅜ",
                                            "ㅝ", "ㅞ", "ㅟ", "ㅠ", "ㅡ", "ㅢ", "ㅣ"};
/* Entry 0 is "_" for a syllable with no final. HANGUL_JasoToSyllable reads the same "_" as the end
   of a syllable. */
static const char* const kFinalTexts[28] = {"_",  "ㄱ", "ㄲ", "ㄳ", "ㄴ", "ㄵ", "ㄶ",
                                            "ㄷ", "ㄹ", "ㄺ", "ㄻ", "ㄼ", "ㄽ", "ㄾ",
                                            "ㄿ", "ㅀ", "ㅁ", "ㅂ", "ㅄ", "ㅅ", "ㅆ",
                                            "ㅇ", "ㅈ", "ㅊ", "ㅋ", "ㅌ", "ㅍ", "ㅎ"};
/* Each entry is three UTF-8 bytes, so SimpleText reports a size of 4 to cover the text and its
   terminator. */
static const char* const kSimpleConsonants[14] = {"ㄱ", "ㄴ", "ㄷ", "ㄹ", "ㅁ", "ㅂ", "ㅅ",
                                                  "ㅇ", "ㅈ", "ㅊ", "ㅋ", "ㅌ", "ㅍ", "ㅎ"};
static const char* const kSimpleSyllables[14] = {"가", "나", "다", "라", "마", "바", "사",
                                                 "아", "자", "차", "카", "타", "파", "하"};

/* Initial and final index of each compatibility consonant U+3131 to U+314E (-1: none). */
static const signed char kInitialIndex[30] = {0,  1,  -1, 2,  -1, -1, 3,  4,  5,  -1,
                                              -1, -1, -1, -1, -1, -1, 6,  7,  8,  -1,
                                              9,  10, 11, 12, 13, 14, 15, 16, 17, 18};
/* Both tables are indexed by code point minus U+3131. For example, ㄱ (offset 0) is initial 0 and
   final 1, while ㄳ (offset 2) has no initial and is final 3. ㄸ, ㅃ and ㅉ can only be initials. */
static const signed char kFinalIndex[30] = {1,  2,  3,  4,  5,  6,  7,  -1, 8,  9,
                                            10, 11, 12, 13, 14, 15, 16, 17, -1, 18,
                                            19, 20, 21, 22, -1, 23, 24, 25, 26, 27};

#define COUNT_OF(table) ((int)(sizeof(table) / sizeof((table)[0])))

/* The index-th text of a table, null for an index out of range. */
static const char* TextAt(const char* const* table, int count, int index) {
  return index >= 0 && index < count ? table[index] : NULL;
}

const char* UNICODE_GetUTF8_DIGIT(int index) {
  return TextAt(kDigits, COUNT_OF(kDigits), index);
}

const char* UNICODE_GetUTF8_BASICLATIN_UpperCase(int index) {
  return TextAt(kUpper, COUNT_OF(kUpper), index);
}

const char* UNICODE_GetUTF8_BASICLATIN_LowerCase(int index) {
  return TextAt(kLower, COUNT_OF(kLower), index);
}

const char* UNICODE_GetUTF8_HANGUL_InitialConsonant(int index) {
  return TextAt(kInitialTexts, COUNT_OF(kInitialTexts), index);
}

const char* UNICODE_GetUTF8_HANGUL_Vowel(int index) {
  return TextAt(kVowelTexts, COUNT_OF(kVowelTexts), index);
}

const char* UNICODE_GetUTF8_HANGUL_FinalConsonsnt(int index) {
  return TextAt(kFinalTexts, COUNT_OF(kFinalTexts), index);
}

/* The index is unsigned, so a negative value passed by the caller becomes large and fails the test
   like any other out-of-range index. */
static const char* SimpleText(const char* const* table, unsigned int index, int* size) {
  if (index >= 14) {
    if (size != NULL) *size = 0;
    return NULL;
  }
  if (size != NULL) *size = 4;
  return table[index];
}

const char* UNICODE_GetUTF8_HANGUL_SimpleConsonant(unsigned int index, int* size) {
  return SimpleText(kSimpleConsonants, index, size);
}

const char* UNICODE_GetUTF8_HANGUL_SimpleSyllable(unsigned int index, int* size) {
  return SimpleText(kSimpleSyllables, index, size);
}

/* Appends text at out + *written. */
static void Append(char* out, int* written, const char* text) {
  /* There is no bound check here; the caller's out must have room for everything appended. */
  size_t n = strlen(text);
  memcpy(out + *written, text, n);
  *written += (int)n;
}

static int IsSyllable(UNICODE cp) {
  /* The type query is given a copy, so whatever it does through the pointer cannot change the
     caller's code point. */
  UNICODE copy = cp;
  return UNICODE_GetType(&copy, 0) == 3;
}

/* Characters that are not syllables are dropped. Each syllable becomes three jamo texts, with "_"
   standing for no final, so 한 gives "ㅎㅏㄴ" and 하 gives "ㅎㅏ_". That is at most 9 bytes per syllable
   plus the terminator. The result is the byte count without the terminator. */
int HANGUL_SyllableToJaso(char* out, const char* text) {
  if (out == NULL) return 0;
  int written = 0;
  UNICODE cp = 0;
  if (text != NULL) {
    while (TvxNextCharacter(&text, &cp)) {
      if (!IsSyllable(cp)) continue;
      int n = (int)(cp - kSyllableFirst);
      Append(out, &written, kInitialTexts[n / kSyllablesPerInitial]);
      Append(out, &written, kVowelTexts[(n / kFinalCount) % kVowelCount]);
      Append(out, &written, kFinalTexts[n % kFinalCount]);
    }
  }
  out[written] = '\0';
  return written;
}

/* Reads at most length bytes and writes three code units per syllable, so out needs three units
   per syllable plus one for the terminating zero. */
int HANGUL_Utf8ToJaso(uint16_t* out, const char* text, int length) {
  if (out == NULL) return 0;
  out[0] = 0;
  if (text == NULL || length <= 0) return 0;
  int written = 0;
  int remaining = length;
  while (remaining > 0 && *text != '\0') {
    int announced = TvxLeadSize((unsigned char)*text);
    /* A character that runs past the length is not read. */
    if (announced > remaining) break;
    UNICODE cp = 0;
    int size = TvxDecode(&cp, (const unsigned char*)text);
    /* A decode failure returns -1 and zeroes out[0], so the output reads as empty even if
       syllables came before. */
    if (size == 0) {
      out[0] = 0;
      return -1;
    }
    text += size;
    remaining -= size;
    if (!IsSyllable(cp)) continue;
    int n = (int)(cp - kSyllableFirst);
    out[written++] = (uint16_t)Hangul_pInitialConsonants[n / kSyllablesPerInitial];
    out[written++] = (uint16_t)Hangul_pVowels[(n / kFinalCount) % kVowelCount];
    out[written++] = (uint16_t)Hangul_pFinalConsonants[n % kFinalCount];
  }
  out[written] = 0;
  return written;
}

/* ---- Composition ---------------------------------------------------------------------- */

/* The syllable being built: indexes of initial and vowel (-1: none) and the pending
 * final as a compatibility consonant (0: none). */
typedef struct Pending {
  int initial;
  int vowel;
  UNICODE final;
} Pending;

/* written is the byte count in out. After every write out[written] is a terminator, so out is
   always a complete string. */
typedef struct Composer {
  char* out;
  int written;
  Pending pending;
} Composer;

/* This is valid only for code points from U+3131 to U+314E; every caller checks that range first. */
static int InitialOf(UNICODE consonant) {
  return kInitialIndex[consonant - kCompatConsonantFirst];
}

static int FinalOf(UNICODE consonant) {
  return kFinalIndex[consonant - kCompatConsonantFirst];
}

/* A consonant counts as single when it can start a syllable. Compound finals such as ㄳ cannot, and
   cannot move to the next syllable. */
static int IsSingleConsonant(UNICODE consonant) {
  return InitialOf(consonant) >= 0;
}

static void WriteCodePoint(Composer* c, UNICODE cp) {
  const int size = TvxEncodedSize(cp);
  if (size == 0) return;
  TvxEncode((unsigned char*)c->out + c->written, cp, size);
  c->written += size;
  c->out[c->written] = '\0';
}

/* For example, initial 18, vowel 0 and final 4 give 0xAC00 + (18 * 21 + 0) * 28 + 4 = U+D55C,
   which is 한. */
static void WriteSyllable(Composer* c, int initial, int vowel, int final) {
  WriteCodePoint(c, kSyllableFirst + (UNICODE)((initial * kVowelCount + vowel) * kFinalCount + final));
}

static int HasPending(const Composer* c) {
  return c->pending.initial >= 0 || c->pending.vowel >= 0 || c->pending.final != 0;
}

static void Clear(Composer* c) {
  c->pending.initial = -1;
  c->pending.vowel = -1;
  c->pending.final = 0;
}

/* Writes the pending syllable, filling in ㅇ and ㅡ, and clears it. */
static void Emit(Composer* c) {
  /* Thanks to the fillers, a lone ㄱ is written as 그 and a lone ㅏ as 아. */
  if (!HasPending(c)) return;
  WriteSyllable(c, c->pending.initial >= 0 ? c->pending.initial : kInitialIeung,
                c->pending.vowel >= 0 ? c->pending.vowel : kVowelEu,
                c->pending.final != 0 ? FinalOf(c->pending.final) : 0);
  Clear(c);
}

/* Writes the pending syllable without its final and returns that final. */
static UNICODE EmitWithoutFinal(Composer* c) {
  /* Used when the pending final must instead open the next syllable. The syllable is written
     without it, and the caller makes it the new initial. */
  UNICODE final = c->pending.final;
  c->pending.final = 0;
  Emit(c);
  return final;
}

/* With nothing pending, the consonant becomes the initial. With no final yet, a consonant that can
   be a final is held as one, even without a vowel: "ㄱㄴ" ends up as 근. Otherwise the pending
   syllable is written and the consonant opens a new one. */
static void OnInitialCapable(Composer* c, UNICODE consonant) {
  if (!HasPending(c)) {
    c->pending.initial = InitialOf(consonant);
  } else if (c->pending.final == 0 && FinalOf(consonant) >= 0) {
    c->pending.final = consonant;
  } else {
    Emit(c);
    c->pending.initial = InitialOf(consonant);
  }
}

/* A compound consonant can only be a final. If a single final is already pending after a vowel,
   that final moves to a new syllable as its initial, and the compound becomes that syllable's
   final. */
static void OnFinalOnly(Composer* c, UNICODE consonant) {
  if (c->pending.final == 0) {
    c->pending.final = consonant;
  } else if (c->pending.vowel >= 0 && IsSingleConsonant(c->pending.final)) {
    UNICODE moved = EmitWithoutFinal(c);
    c->pending.initial = InitialOf(moved);
    c->pending.final = consonant;
  } else {
    Emit(c);
    c->pending.final = consonant;
  }
}

/* This branch moves a single final to the next syllable. For "ㄱㅏㄴㅏ", ㄴ is pending as the final of
   가 when the second ㅏ arrives, so 가 is written and ㄴ starts 나. A compound final stays, and the
   vowel starts a new syllable that gets ㅇ. */
static void OnVowel(Composer* c, int vowel) {
  if (c->pending.vowel < 0 && c->pending.final == 0) {
    c->pending.vowel = vowel; /* nothing, or only an initial, is pending */
  } else if (c->pending.vowel >= 0 && c->pending.final != 0 &&
             IsSingleConsonant(c->pending.final)) {
    UNICODE moved = EmitWithoutFinal(c);
    c->pending.initial = InitialOf(moved);
    c->pending.vowel = vowel;
  } else {
    Emit(c);
    c->pending.vowel = vowel;
  }
}

/* "_" closes the pending syllable with no final. With nothing pending it writes 으. A pending
   single final after a vowel moves into its own syllable with ㅡ, so "ㄱㅏㄴ_" gives 가느. */
static void OnNoFinal(Composer* c) {
  if (!HasPending(c)) {
    WriteSyllable(c, kInitialIeung, kVowelEu, 0);
  } else if (c->pending.final == 0) {
    Emit(c);
  } else if (c->pending.vowel >= 0 && IsSingleConsonant(c->pending.final)) {
    UNICODE moved = EmitWithoutFinal(c);
    WriteSyllable(c, InitialOf(moved), kVowelEu, 0);
  } else {
    Emit(c);
    WriteSyllable(c, kInitialIeung, kVowelEu, 0);
  }
}

/* Jamo, "_" and whole syllables drive the composer. A whole syllable first writes whatever is
   pending and is then copied unchanged. All other characters are dropped, and the last pending
   syllable is written after the loop. */
int HANGUL_JasoToSyllable(char* out, const char* text) {
  if (out == NULL) return 0;
  Composer c = {out, 0, {-1, -1, 0}};
  UNICODE cp = 0;
  if (text != NULL) {
    while (TvxNextCharacter(&text, &cp)) {
      if (cp >= kCompatConsonantFirst && cp <= kCompatConsonantLast) {
        if (IsSingleConsonant(cp)) {
          OnInitialCapable(&c, cp);
        } else {
          OnFinalOnly(&c, cp);
        }
      } else if (cp >= kCompatVowelFirst && cp <= kCompatVowelLast) {
        OnVowel(&c, (int)(cp - kCompatVowelFirst));
      } else if (cp == '_') {
        OnNoFinal(&c);
      } else if (cp >= kSyllableFirst && cp <= kSyllableLast) {
        Emit(&c);
        WriteCodePoint(&c, cp);
      }
    }
  }
  Emit(&c);
  out[c.written] = '\0';
  return c.written;
}
