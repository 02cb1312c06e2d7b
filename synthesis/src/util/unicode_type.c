/* Character types and the per-script census. */
#include "tvxserver/tvx_unicode.h"
#include "unicode_tables.h"
#include "utf8_walk.h"

/* With UNICODE_TYPE_FOLD the caller's code point is overwritten by its kTvxTypeFoldPairs entry
   before the search, so *cp holds the folded value afterwards. The result is the type of the row
   that contains it, or 0 for a null pointer or a code point in no row. */
unsigned int UNICODE_GetType(UNICODE* cp, unsigned int flags) {
  if (cp == NULL) return 0;
  if (flags & UNICODE_TYPE_FOLD) {
    *cp = TvxLookUpPair(kTvxTypeFoldPairs, kTvxTypeFoldPairsCount, *cp);
  }
  /* A half-open binary search over [low, high) of the sorted, disjoint rows. An empty table leaves
     the loop at once and gives 0. */
  size_t low = 0;
  size_t high = kTvxCharTypeRowsCount;
  while (low < high) {
    size_t middle = (low + high) / 2;
    const TvxCharTypeRow* row = &kTvxCharTypeRows[middle];
    if (*cp > row->last) {
      low = middle + 1;
    } else if (*cp < row->first) {
      high = middle;
    } else {
      return row->type;
    }
  }
  return 0;
}

/* The census counter of a character type. */
static int32_t* CounterFor(UnicodeComponents* c, unsigned int type) {
  switch (type) {
    case 2: return &c->digits;
    case 3: case 606: case 1386: case 1407: case 1415: case 1435: return &c->hangul;
    case 4: case 521: case 522: case 523: case 524: case 527: return &c->latin;
    case 5: return &c->cyrillic;
    case 6: case 529: case 530: case 531: case 532: case 533: return &c->ideographs;
    case 7: case 8: return &c->kana;
    case 12: return &c->devanagari;
    case 484: return &c->arabic;
    case 485: return &c->thai;
    default: break;
  }
  /* Types matched by neither the switch nor these two ranges, 0 included, are counted as other. */
  if ((type >= 25 && type <= 99) || (type >= 1566 && type <= 1798)) return &c->greek;
  return &c->other;
}

int UNICODE_AnalyzeComponents(const char* text, UnicodeComponents* components) {
  if (text == NULL || components == NULL) return 0;
  *components = (UnicodeComponents){0};
  UNICODE cp = 0;
  /* Bytes that start no valid character are skipped by TvxNextCharacter, so they add to no
     counter. */
  while (TvxNextCharacter(&text, &cp)) {
    *CounterFor(components, UNICODE_GetType(&cp, UNICODE_TYPE_FOLD)) += 1;
  }
  return 1;
}
