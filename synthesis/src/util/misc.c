/* The byte mask and the string hash. */
#include "tvxserver/tvx_utility.h"

/* The library's fixed mask byte. */
enum { kXorMask = 0x5A };

void XOR_MASK(void* buffer, int count) {
  if (buffer == NULL) return;
  unsigned char* p = buffer;
  for (int i = 0; i < count; ++i) p[i] ^= (unsigned char)kXorMask;
}

uint32_t Hash32(uint32_t seed, const void* bytes, int length) {
  uint32_t h = seed;
  if (bytes == NULL) return h;
  const unsigned char* p = bytes;
  for (int i = 0; i < length; ++i) h = h * 31u + p[i];
  return h;
}
