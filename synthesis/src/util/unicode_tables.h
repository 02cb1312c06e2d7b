/* Generated character tables of the utility layer (see tools/unicode-tables). They are
 * internal to the library and not exported. */
#ifndef TVXSERVER_SRC_UTIL_UNICODE_TABLES_H_
#define TVXSERVER_SRC_UTIL_UNICODE_TABLES_H_

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct TvxCodePointPair {
  uint32_t from;
  uint32_t to;
} TvxCodePointPair;

typedef struct TvxCharTypeRow {
  uint32_t first;
  uint32_t last;
  uint32_t type;
} TvxCharTypeRow;

/* Lower-case mapping, sorted by `from`; code points not listed map to themselves. */
extern const TvxCodePointPair kTvxLowerCasePairs[];
extern const size_t kTvxLowerCasePairsCount;
/* Character-type rows, sorted by `first`, ranges disjoint. */
extern const TvxCharTypeRow kTvxCharTypeRows[];
extern const size_t kTvxCharTypeRowsCount;
/* Replacements made before a type look-up with folding, sorted by `from`. */
extern const TvxCodePointPair kTvxTypeFoldPairs[];
extern const size_t kTvxTypeFoldPairsCount;
/* ISO-8859-1 code of the lower-case form of U+00C0 + i (0: none). */
extern const unsigned char kTvxLatin1Lower[64];
/* ISO-8859-7 code of the lower-case form of U+0380 + i (0: none). */
extern const unsigned char kTvxGreekIso8859_7[128];
/* KOI8-U code of U+0400 + i (0: not in KOI8-U). */
extern const unsigned char kTvxCyrillicKoi8u[192];

/* Binary search of a pair table; `cp` itself when it is not listed. */
uint32_t TvxLookUpPair(const TvxCodePointPair* pairs, size_t count, uint32_t cp);

#ifdef __cplusplus
}  /* extern "C" */
#endif

#endif  /* TVXSERVER_SRC_UTIL_UNICODE_TABLES_H_ */
