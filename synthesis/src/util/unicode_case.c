/* Lower-case mapping, single-byte lower-casing and case-insensitive comparison. */
#include "tvxserver/tvx_unicode.h"
#include "unicode_tables.h"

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

/* Shared walk of STRICMP and STRNICMP; a negative budget means no limit. */
static int CompareIgnoringCase(const char* a, const char* b, int budgetA, int budgetB,
                               int limited) {
  if (a == b) return 0;
  if (a == NULL) return -1;
  if (b == NULL) return 1;
  while ((*a != '\0' || *b != '\0') && (!limited || budgetA > 0 || budgetB > 0)) {
    UNICODE ca = 0;
    UNICODE cb = 0;
    int sizeA = UTF8_to_UNICODE(&ca, a);
    int sizeB = UTF8_to_UNICODE(&cb, b);
    if (sizeA > 0 && sizeB > 0) {
      UNICODE la = UNICODE_GetLowerCase(ca);
      UNICODE lb = UNICODE_GetLowerCase(cb);
      if (la != lb) return la < lb ? -1 : 1;
    } else {
      unsigned char ra = (unsigned char)*a;
      unsigned char rb = (unsigned char)*b;
      if (ra != rb) return ra < rb ? -1 : 1;
      sizeA = sizeB = 1;
    }
    a += sizeA;
    b += sizeB;
    budgetA -= sizeA;
    budgetB -= sizeB;
  }
  return 0;
}

int STRICMP(const char* a, const char* b) {
  return CompareIgnoringCase(a, b, 0, 0, 0);
}

int STRNICMP(const char* a, const char* b, int count) {
  return CompareIgnoringCase(a, b, count, count, 1);
}

int STRILSTR(const char* text, int textLength, const char* prefix, int prefixLength) {
  if (prefixLength <= 0 || prefixLength >= textLength) return 0;
  return STRNICMP(text, prefix, prefixLength) == 0 ? 1 : 0;
}

int STRIRSTR(const char* text, int textLength, const char* suffix, int suffixLength) {
  if (text == NULL || suffixLength <= 0 || suffixLength >= textLength) return 0;
  return STRICMP(text + (textLength - suffixLength), suffix) == 0 ? 1 : 0;
}
