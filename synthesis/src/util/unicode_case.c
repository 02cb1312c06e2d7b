/* Lower-case mapping, single-byte lower-casing and case-insensitive comparison. */
#include <locale.h>
#include <stddef.h>
#include <stdint.h>
#include <string.h>
#include <strings.h>

#include "tvxserver/tvx_unicode.h"
#include "unicode_tables.h"
#include "utf8_codec.h"

uint32_t TvxLookUpPair(const TvxCodePointPair* pairs, size_t count, uint32_t cp) {
  size_t low = 0;
  size_t high = count;
  while (low < high) {
    size_t middle = (low + high) / 2;
    if (cp > pairs[middle].from) {
      low = middle + 1;
    } else if (cp < pairs[middle].from) {
      high = middle;
    } else {
      return pairs[middle].to;
    }
  }
  return cp;
}

UNICODE UNICODE_GetLowerCase(UNICODE cp) {
  /* ASCII, the common case, without the table search. */
  if (cp < 0x80) return (cp >= 'A' && cp <= 'Z') ? cp + ('a' - 'A') : cp;
  return TvxLookUpPair(kTvxLowerCasePairs, kTvxLowerCasePairsCount, cp);
}

/* Language identifiers whose Latin Extended-A letters follow ISO-8859-2 for Šš and Žž. */
static int UsesIso8859_2(unsigned int languageId) {
  return languageId == 0x0E00 || languageId == 0x1100 || languageId == 0x1200 ||
         languageId == 0x1700;
}

enum { kLanguageKoi8u = 0x1900 };

/* Code of U+0100 to U+017F: capital and small letter share one code. */
static unsigned char LatinExtendedA(UNICODE cp, unsigned int languageId) {
  if (cp == 0x178) return 0xFF; /* Ÿ */
  switch (cp & ~1u) {
    case 0x102: return 0xE3; /* Ăă */
    case 0x104: return 0xB1; /* Ąą */
    case 0x106: return 0xE6; /* Ćć */
    case 0x10C: return 0xE8; /* Čč */
    case 0x10E: return 0xEF; /* Ďď */
    case 0x110: return 0xF0; /* Đđ */
    case 0x118: return 0xEA; /* Ęę */
    case 0x11A: return 0xEC; /* Ěě */
    case 0x150: return 0xF5; /* Őő */
    case 0x152: return 0xBD; /* Œœ */
    case 0x154: return 0xE0; /* Ŕŕ */
    case 0x158: return 0xF8; /* Řř */
    case 0x15A: return 0xB6; /* Śś */
    case 0x15E: return 0xBA; /* Şş */
    case 0x160: return UsesIso8859_2(languageId) ? 0xB9 : 0xA8; /* Šš */
    case 0x162: return 0xFE; /* Ţţ */
    case 0x164: return 0xBB; /* Ťť */
    case 0x16E: return 0xF9; /* Ůů */
    case 0x170: return 0xFB; /* Űű */
    default: break;
  }
  /* The pairs from U+0139 on start at an odd code point. */
  switch ((cp - 1) & ~1u) {
    case 0x138: return 0xE5; /* Ĺĺ */
    case 0x13C: return 0xB5; /* Ľľ */
    case 0x140: return 0xB3; /* Łł */
    case 0x142: return 0xF1; /* Ńń */
    case 0x146: return 0xF2; /* Ňň */
    case 0x178: return 0xBC; /* Źź */
    case 0x17A: return 0xBF; /* Żż */
    case 0x17C: return UsesIso8859_2(languageId) ? 0xBE : 0xB8; /* Žž */
    default: return 0;
  }
}

static unsigned char Cyrillic(UNICODE cp, unsigned int languageId, unsigned char lead) {
  if (cp == 0x490) return 0xBD; /* Ґ */
  if (cp == 0x491) return 0xAD; /* ґ */
  if (languageId == kLanguageKoi8u) {
    unsigned char code = cp < 0x4C0 ? kTvxCyrillicKoi8u[cp - 0x400] : 0;
    return code != 0 ? code : lead;
  }
  if (cp <= 0x45F) return (unsigned char)(cp - 0x360);
  return lead;
}

unsigned char UTF8_GetLowerCase_ISO8859(const char** cursor, unsigned int languageId) {
  if (cursor == NULL || *cursor == NULL) return 0;
  const unsigned char* p = (const unsigned char*)*cursor;
  unsigned char lead = p[0];
  if (lead < 0x80) {
    *cursor += 1;
    return (lead >= 'A' && lead <= 'Z') ? (unsigned char)(lead + ('a' - 'A')) : lead;
  }
  int twoByteLead = lead == 0xC3 || lead == 0xC4 || lead == 0xC5 || lead == 0xC8 ||
                    lead == 0xCE || lead == 0xCF || lead == 0xD0 || lead == 0xD1 ||
                    lead == 0xD2;
  /* Without a continuation byte this is no two-byte character: moving on by two would
   * step over the terminator or into the next character. */
  if (!twoByteLead || (p[1] & 0xC0) != 0x80) {
    *cursor += 1;
    return lead;
  }
  UNICODE cp = ((UNICODE)(lead & 0x1F) << 6) | (p[1] & 0x3F);
  *cursor += 2;
  if (cp >= 0xC0 && cp <= 0xFF) return kTvxLatin1Lower[cp - 0xC0];
  if (cp >= 0x100 && cp <= 0x17F) return LatinExtendedA(cp, languageId);
  if (cp >= 0x200 && cp <= 0x23F) {
    if (cp == 0x218 || cp == 0x219) return 0xAA; /* Șș */
    if (cp == 0x21A || cp == 0x21B) return 0xFE; /* Țț */
    return 0;
  }
  if (cp >= 0x380 && cp <= 0x3FF) return kTvxGreekIso8859_7[cp - 0x380];
  return Cyrillic(cp, languageId, lead);
}

int UNICODE_STRCMP(const UNICODE* a, const UNICODE* b) {
  if (a == b) return 0;
  if (a == NULL) return -1;
  if (b == NULL) return 1;
  while (*a != 0 && *a == *b) {
    ++a;
    ++b;
  }
  return *a < *b ? -1 : (*a > *b ? 1 : 0);
}

/* ---- Case-insensitive comparison -------------------------------------------------- */

static inline unsigned AsciiLower(unsigned c) {
  return c - 'A' < 26u ? c + ('a' - 'A') : c;
}

/* Order of two single-byte characters (or terminators) up to case. */
static inline int AsciiOrder(unsigned x, unsigned y) {
  const unsigned lx = AsciiLower(x);
  const unsigned ly = AsciiLower(y);
  return lx == ly ? 0 : (lx < ly ? -1 : 1);
}

/* Length of the leading run in which both texts hold the same ASCII letter up to case,
 * byte by byte, stopping before position `limit`, the terminator of `a`, a non-ASCII
 * byte in either text or the first difference. Reads no byte past a terminator. */
static size_t AsciiPrefixBytewise(const unsigned char* a, const unsigned char* b, size_t n,
                                  size_t limit) {
  for (; n < limit; ++n) {
    const unsigned x = a[n];
    const unsigned y = b[n];
    if (x == y) {
      /* One test for the terminator (0 - 1 wraps) and for bytes from 0x80 up. */
      if (x - 1u >= 0x7Fu) break;
      continue;
    }
    if (((x | y) & 0x80) != 0 || AsciiLower(x) != AsciiLower(y)) break;
  }
  return n;
}

/* Texts are measured (strnlen) ahead of the block walk, a stretch at a time: the first
 * stretch is short, so that short texts pay little for the measuring, and later ones grow.
 * Blocks are loaded only over bytes known to lie before the terminators of both texts. */
enum { kFirstStretch = 64, kLongestStretch = 4096 };

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>

/* Stop mask of 16 bytes: bit i set where the two bytes differ up to case or either is not
 * ASCII (the bytes compared hold no terminator). */
static inline unsigned StopMaskSse2(__m128i va, __m128i vb) {
  const __m128i beforeA = _mm_set1_epi8('A' - 1);
  const __m128i afterZ = _mm_set1_epi8('Z' + 1);
  const __m128i caseBit = _mm_set1_epi8(0x20);
  /* Bytes from 0x80 up compare as negative and are never taken for capitals. */
  const __m128i upperA = _mm_and_si128(_mm_cmpgt_epi8(va, beforeA), _mm_cmpgt_epi8(afterZ, va));
  const __m128i upperB = _mm_and_si128(_mm_cmpgt_epi8(vb, beforeA), _mm_cmpgt_epi8(afterZ, vb));
  const __m128i la = _mm_or_si128(va, _mm_and_si128(upperA, caseBit));
  const __m128i lb = _mm_or_si128(vb, _mm_and_si128(upperB, caseBit));
  const unsigned equal = (unsigned)_mm_movemask_epi8(_mm_cmpeq_epi8(la, lb));
  const unsigned wide = (unsigned)_mm_movemask_epi8(_mm_or_si128(va, vb));
  return (~equal & 0xFFFFu) | wide;
}

/* Stop mask of 32 bytes, as StopMaskSse2. */
__attribute__((target("avx2"), always_inline)) static inline unsigned StopMaskAvx2(__m256i va,
                                                                                 __m256i vb) {
  const __m256i beforeA = _mm256_set1_epi8('A' - 1);
  const __m256i afterZ = _mm256_set1_epi8('Z' + 1);
  const __m256i caseBit = _mm256_set1_epi8(0x20);
  const __m256i upperA = _mm256_and_si256(_mm256_cmpgt_epi8(va, beforeA), _mm256_cmpgt_epi8(afterZ, va));
  const __m256i upperB = _mm256_and_si256(_mm256_cmpgt_epi8(vb, beforeA), _mm256_cmpgt_epi8(afterZ, vb));
  const __m256i la = _mm256_or_si256(va, _mm256_and_si256(upperA, caseBit));
  const __m256i lb = _mm256_or_si256(vb, _mm256_and_si256(upperB, caseBit));
  const unsigned equal = (unsigned)_mm256_movemask_epi8(_mm256_cmpeq_epi8(la, lb));
  const unsigned wide = (unsigned)_mm256_movemask_epi8(_mm256_or_si256(va, vb));
  return ~equal | wide;
}

/* Stop bits of eight bytes held in a word (the first byte lowest), as StopMaskSse2: the high
 * bit of each byte that differs up to case or is not ASCII in either text. Adding to a byte
 * from 0x80 up can carry into the bytes after it, but those lie past a stop already. */
static inline uint64_t StopBitsWord(uint64_t x, uint64_t y) {
  const uint64_t ones = 0x0101010101010101u;
  const uint64_t high = 0x8080808080808080u;
  /* High bit set in each byte from 'A' to 'Z'. */
  const uint64_t upperX = (x + (0x80 - 'A') * ones) & ~(x + (0x80 - 'Z' - 1) * ones) & high;
  const uint64_t upperY = (y + (0x80 - 'A') * ones) & ~(y + (0x80 - 'Z' - 1) * ones) & high;
  const uint64_t diff = (x | upperX >> 2) ^ (y | upperY >> 2);
  const uint64_t differs = (((diff & ~high) + ~high) | diff) & high;
  return differs | ((x | y) & high);
}

static inline uint64_t LoadWord(const unsigned char* p) {
  uint64_t v;
  memcpy(&v, p, sizeof v);
  return v;
}

static inline uint64_t LoadHalfWord(const unsigned char* p) {
  uint32_t v;
  memcpy(&v, p, sizeof v);
  return v;
}

/* First stop in [n, end), or end, for a run of 4 to 16 bytes that holds no terminator: two
 * words, the second ending at `end` (the first found no stop, so the first stop of the
 * second, overlapping one is the run's). */
static inline size_t ShortRun(const unsigned char* a, const unsigned char* b, size_t n,
                              size_t end) {
  uint64_t stop;
  if (end - n >= 8) {
    stop = StopBitsWord(LoadWord(a + n), LoadWord(b + n));
    if (stop != 0) return n + (size_t)__builtin_ctzll(stop) / 8;
    n = end - 8;
    stop = StopBitsWord(LoadWord(a + n), LoadWord(b + n));
  } else {
    stop = StopBitsWord(LoadHalfWord(a + n), LoadHalfWord(b + n));
    if (stop != 0) return n + (size_t)__builtin_ctzll(stop) / 8;
    n = end - 4;
    stop = StopBitsWord(LoadHalfWord(a + n), LoadHalfWord(b + n));
  }
  return stop != 0 ? n + (size_t)__builtin_ctzll(stop) / 8 : end;
}

/* First stop in [n, end), or end, for a run shorter than 32 bytes that holds no terminator. */
__attribute__((always_inline)) static inline size_t RunBelow32(const unsigned char* a,
                                                              const unsigned char* b, size_t n,
                                                              size_t end) {
  const size_t length = end - n;
  if (length < 4) return AsciiPrefixBytewise(a, b, n, end);
  if (length <= 16) return ShortRun(a, b, n, end);
  unsigned stop = StopMaskSse2(_mm_loadu_si128((const __m128i*)(a + n)),
                               _mm_loadu_si128((const __m128i*)(b + n)));
  if (stop != 0) return n + (size_t)__builtin_ctz(stop);
  n = end - 16;
  stop = StopMaskSse2(_mm_loadu_si128((const __m128i*)(a + n)),
                      _mm_loadu_si128((const __m128i*)(b + n)));
  return stop != 0 ? n + (size_t)__builtin_ctz(stop) : end;
}

/* First stop in [n, end), or end, the run holding no terminator: 32 bytes at a time, the
 * last block ending at `end`. */
__attribute__((target("avx2"), always_inline)) static inline size_t StretchAvx2(
    const unsigned char* a, const unsigned char* b, size_t n, size_t end) {
  if (end - n < 32) return RunBelow32(a, b, n, end);
  for (; n + 32 < end; n += 32) {
    const unsigned stop = StopMaskAvx2(_mm256_loadu_si256((const __m256i*)(a + n)),
                                       _mm256_loadu_si256((const __m256i*)(b + n)));
    if (stop != 0) return n + (size_t)__builtin_ctz(stop);
  }
  n = end - 32;
  const unsigned stop = StopMaskAvx2(_mm256_loadu_si256((const __m256i*)(a + n)),
                                     _mm256_loadu_si256((const __m256i*)(b + n)));
  return stop != 0 ? n + (size_t)__builtin_ctz(stop) : end;
}

static inline size_t StretchSse2(const unsigned char* a, const unsigned char* b, size_t n,
                                 size_t end) {
  if (end - n < 32) return RunBelow32(a, b, n, end);
  for (; n + 16 < end; n += 16) {
    const unsigned stop = StopMaskSse2(_mm_loadu_si128((const __m128i*)(a + n)),
                                       _mm_loadu_si128((const __m128i*)(b + n)));
    if (stop != 0) return n + (size_t)__builtin_ctz(stop);
  }
  n = end - 16;
  const unsigned stop = StopMaskSse2(_mm_loadu_si128((const __m128i*)(a + n)),
                                     _mm_loadu_si128((const __m128i*)(b + n)));
  return stop != 0 ? n + (size_t)__builtin_ctz(stop) : end;
}
#endif

/* The same run as AsciiPrefixBytewise without a limit. The first byte is looked at alone,
 * as texts that differ there need no measuring. Then stretch by stretch: both texts are
 * measured up to the stretch's end, and the stretch's blocks cover only bytes before both
 * terminators, so no byte past a terminator is ever read. */
#define TVX_ASCII_PREFIX(Stretch)                                               \
  if (AsciiPrefixBytewise(a, b, 0, 1) == 0) return 0;                           \
  size_t n = 1;                                                                 \
  size_t stretch = kFirstStretch;                                               \
  for (;;) {                                                                    \
    const size_t lengthA = strnlen((const char*)a + n, stretch);                \
    const size_t lengthB = strnlen((const char*)b + n, stretch);                \
    const size_t shorter = lengthA < lengthB ? lengthA : lengthB;               \
    const size_t end = n + shorter;                                             \
    const size_t m = Stretch(a, b, n, end);                                     \
    /* A stop inside, or a terminator at its end: the character step decides. */ \
    if (m != end || shorter < stretch) return m;                                \
    n = end;                                                                    \
    if (stretch < kLongestStretch) stretch *= 4;                                \
  }

#if defined(__x86_64__) && defined(__GNUC__)
__attribute__((target("avx2"), always_inline)) static inline size_t AsciiPrefixAvx2(
    const unsigned char* a, const unsigned char* b) {
  TVX_ASCII_PREFIX(StretchAvx2)
}

static inline size_t AsciiPrefixSse2(const unsigned char* a, const unsigned char* b) {
  TVX_ASCII_PREFIX(StretchSse2)
}
#endif

/* The outcome of comparing one character of each text: their order, and when they are
 * equal, the byte size of each. */
typedef struct {
  int order;
  int sizeA;
  int sizeB;
} CharacterStep;

/* Compares the characters at a and b; order 0 when they are equal up to case. A text
 * standing at its terminator is compared by that byte and never moved: its terminator only
 * equals the other's terminator, never a character 0 written in a longer (overlong) form,
 * which would move the walk past the end. */
__attribute__((noinline)) static CharacterStep CompareCharacter(const unsigned char* a,
                                                                const unsigned char* b) {
  CharacterStep step = {0, 1, 1};
  const unsigned char ra = *a;
  const unsigned char rb = *b;
  UNICODE ca = 0;
  UNICODE cb = 0;
  const int na = ra == 0 ? 0 : TvxDecode(&ca, a);
  const int nb = rb == 0 ? 0 : TvxDecode(&cb, b);
  if (na > 0 && nb > 0) {
    const UNICODE la = UNICODE_GetLowerCase(ca);
    const UNICODE lb = UNICODE_GetLowerCase(cb);
    if (la != lb) step.order = la < lb ? -1 : 1;
    step.sizeA = na;
    step.sizeB = nb;
  } else if (ra != rb) {
    step.order = ra < rb ? -1 : 1;
  }
  return step;
}

/* The walk of STRICMP: runs of ASCII that agree up to case, the common case, go by the
 * prefix function `Prefix`; where the run stops at two single-byte characters the order is
 * theirs; every other character goes by CompareCharacter. */
#define TVX_STRICMP_WALK(Prefix)                                          \
  for (;;) {                                                              \
    const size_t same = Prefix(pa, pb);                                   \
    pa += same;                                                           \
    pb += same;                                                           \
    if ((*pa | *pb) < 0x80) return AsciiOrder(*pa, *pb);                  \
    const CharacterStep step = CompareCharacter(pa, pb);                  \
    if (step.order != 0) return step.order;                               \
    pa += step.sizeA;                                                     \
    pb += step.sizeB;                                                     \
  }

#if defined(__x86_64__) && defined(__GNUC__)
__attribute__((target("avx2"), noinline)) static int StricmpAvx2(
    const unsigned char* pa, const unsigned char* pb) {
  TVX_STRICMP_WALK(AsciiPrefixAvx2)
}

__attribute__((noinline)) static int StricmpSse2(const unsigned char* pa,
                                                 const unsigned char* pb) {
  TVX_STRICMP_WALK(AsciiPrefixSse2)
}
#else
static size_t AsciiPrefixPortable(const unsigned char* a, const unsigned char* b) {
  return AsciiPrefixBytewise(a, b, 0, (size_t)-1);
}
#endif

/* The C locale, whose case-insensitive byte comparison folds ASCII letters only; opened on
 * first use and kept for the life of the process. */
static locale_t gCLocale;

static locale_t CLocale(void) {
  locale_t locale = __atomic_load_n(&gCLocale, __ATOMIC_ACQUIRE);
  if (locale != (locale_t)0) return locale;
  locale_t opened = newlocale(LC_CTYPE_MASK, "C", (locale_t)0);
  if (opened == (locale_t)0) return opened;
  if (!__atomic_compare_exchange_n(&gCLocale, &locale, opened, 0, __ATOMIC_ACQ_REL,
                                   __ATOMIC_ACQUIRE)) {
    freelocale(opened);  /* another thread opened it first */
    return locale;
  }
  return opened;
}

/* 1 when the texts are equal byte for byte up to the case of ASCII letters. Such texts are
 * equal characters for STRICMP too: the letters that differ are single-byte characters, so
 * both texts decode into the same characters at the same places. The C library compares
 * them at its block speed and stays within both texts. */
static int EqualUpToAsciiCase(const char* a, const char* b) {
  const locale_t locale = CLocale();
  return locale != (locale_t)0 && strcasecmp_l(a, b, locale) == 0;
}

/* The character walk from a place where both texts start a character. */
static int StricmpWalk(const unsigned char* pa, const unsigned char* pb) {
#if defined(__x86_64__) && defined(__GNUC__)
  return __builtin_cpu_supports("avx2") ? StricmpAvx2(pa, pb) : StricmpSse2(pa, pb);
#else
  TVX_STRICMP_WALK(AsciiPrefixPortable)
#endif
}

/* Bytes looked at one by one, after the C library found a difference, before the walk
 * takes over with its measured blocks. */
enum { kBytewiseSearch = 8 };

/* STRICMP compares characters, but texts agree with it byte by byte up to the first byte at
 * which they differ up to the case of an ASCII letter: before it both hold the same bytes but
 * for the case of ASCII letters, which are single-byte characters, so both decode into the
 * same characters at the same places. A place right after an ASCII byte, or the start, is
 * where both texts start a character. */
int STRICMP(const char* a, const char* b) {
  if (a == b) return 0;
  if (a == NULL) return -1;
  if (b == NULL) return 1;
  const unsigned char* pa = (const unsigned char*)a;
  const unsigned char* pb = (const unsigned char*)b;
  size_t n = 0;
  /* Texts that differ at their first byte (most candidates of a look-up) skip the C library;
   * equal texts, the answer of a look-up, end in it. */
  if (pa[0] != 0 && AsciiLower(pa[0]) == AsciiLower(pb[0])) {
    if (EqualUpToAsciiCase(a + 1, b + 1)) return 0;
    /* The difference is found byte by byte when it is near, else the walk finds it. */
    for (n = 1; n < kBytewiseSearch; ++n) {
      const unsigned x = pa[n];
      const unsigned d = x ^ pb[n];
      /* Equal bytes, or an ASCII letter in the other case. */
      if (d == 0 ? x == 0 : d != 0x20 || (x | 0x20) - 'a' >= 26u) break;
    }
  }
  const unsigned x = pa[n];
  const unsigned y = pb[n];
  if (n < kBytewiseSearch && (x | y) < 0x80) {
    /* Both are single-byte characters (or terminators) at a place where both texts start
     * one: the first difference, or the common end. */
    return AsciiOrder(x, y);
  }
  /* Back to where both texts start a character, and walk from there. */
  while (n > 0 && pa[n - 1] >= 0x80) --n;
  return StricmpWalk(pa + n, pb + n);
}

int STRNICMP(const char* a, const char* b, int count) {
  if (a == b) return 0;
  if (a == NULL) return -1;
  if (b == NULL) return 1;
  const unsigned char* pa = (const unsigned char*)a;
  const unsigned char* pb = (const unsigned char*)b;
  int budgetA = count;
  int budgetB = count;
  while ((*pa != 0 || *pb != 0) && (budgetA > 0 || budgetB > 0)) {
    const CharacterStep step = CompareCharacter(pa, pb);
    if (step.order != 0) return step.order;
    pa += step.sizeA;
    pb += step.sizeB;
    budgetA -= step.sizeA;
    budgetB -= step.sizeB;
  }
  return 0;
}

int STRILSTR(const char* text, int textLength, const char* prefix, int prefixLength) {
  if (prefixLength <= 0 || prefixLength >= textLength) return 0;
  return STRNICMP(text, prefix, prefixLength) == 0 ? 1 : 0;
}

int STRIRSTR(const char* text, int textLength, const char* suffix, int suffixLength) {
  if (text == NULL || suffixLength <= 0 || suffixLength >= textLength) return 0;
  return STRICMP(text + (textLength - suffixLength), suffix) == 0 ? 1 : 0;
}
