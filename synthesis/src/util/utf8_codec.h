/* Inline UTF-8 decoding and encoding shared by the utility layer's own walks, so that they
 * do not call the exported functions through the symbol table once per character.
 * Internal to the library. */
#ifndef TVXSERVER_SRC_UTIL_UTF8_CODEC_H_
#define TVXSERVER_SRC_UTIL_UTF8_CODEC_H_

#include "tvxserver/tvx_unicode.h"

/* Size announced by a lead byte, 0 for a continuation byte, 0xFE or 0xFF. */
static inline int TvxLeadSize(unsigned char b) {
  if (b < 0x80) return 1;
  if (b < 0xC0) return 0;
  if (b < 0xE0) return 2;
  if (b < 0xF0) return 3;
  if (b < 0xF8) return 4;
  if (b < 0xFC) return 5;
  if (b < 0xFE) return 6;
  return 0;
}

/* Decodes the character at p after checking that each following byte is a continuation
 * byte, one byte after the other (so the terminator is never passed: it is no continuation
 * byte). Returns its size, the terminator being the one-byte character 0, or 0 when invalid;
 * *out is set only for a valid character. Two- and three-byte characters, the common ones
 * beyond ASCII, are decoded without a loop. */
static inline int TvxDecode(UNICODE* out, const unsigned char* p) {
  const unsigned char lead = p[0];
  if (lead < 0x80) {
    *out = lead;
    return 1;
  }
  if (lead < 0xC0) return 0;
  if ((p[1] & 0xC0) != 0x80) return 0;
  if (lead < 0xE0) {
    *out = ((UNICODE)(lead & 0x1F) << 6) | (p[1] & 0x3F);
    return 2;
  }
  if ((p[2] & 0xC0) != 0x80) return 0;
  if (lead < 0xF0) {
    *out = ((UNICODE)(lead & 0x0F) << 12) | ((UNICODE)(p[1] & 0x3F) << 6) | (p[2] & 0x3F);
    return 3;
  }
  const int size = TvxLeadSize(lead);
  if (size == 0) return 0;
  UNICODE value = (UNICODE)(lead & (0x7F >> size));
  value = (value << 12) | ((UNICODE)(p[1] & 0x3F) << 6) | (p[2] & 0x3F);
  for (int i = 3; i < size; ++i) {
    if ((p[i] & 0xC0) != 0x80) return 0;
    value = (value << 6) | (p[i] & 0x3F);
  }
  *out = value;
  return size;
}

/* Byte count of cp in this UTF-8 (1 to 6), 0 for values from 2^31 up. */
static inline int TvxEncodedSize(UNICODE cp) {
  if (cp < 0x80) return 1;
  if (cp < 0x800) return 2;
  if (cp < 0x10000) return 3;
  if (cp < 0x200000) return 4;
  if (cp < 0x4000000) return 5;
  if (cp < 0x80000000u) return 6;
  return 0;
}

/* Writes the `size` bytes of cp (size from TvxEncodedSize, above 0), without a terminator. */
static inline void TvxEncode(unsigned char* p, UNICODE cp, int size) {
  if (size == 1) {
    p[0] = (unsigned char)cp;
    return;
  }
  for (int i = size - 1; i > 0; --i) {
    p[i] = (unsigned char)(0x80 | (cp & 0x3F));
    cp >>= 6;
  }
  p[0] = (unsigned char)(((0xFF00u >> size) & 0xFF) | cp);
}

#endif  /* TVXSERVER_SRC_UTIL_UTF8_CODEC_H_ */
