/* The position record: a span of text and where it maps to. */
#include "tvxserver/tvx_utility.h"

ORIGIN* ORIGIN_Initialize(ORIGIN* r) {
  if (r != NULL) r->begin = r->mappedBegin = r->length = 0;
  return r;
}

ORIGIN* ORIGIN_Set(ORIGIN* r, int begin, int mappedBegin, int length) {
  if (r != NULL) {
    r->begin = begin;
    r->mappedBegin = mappedBegin;
    r->length = length;
  }
  return r;
}

ORIGIN* ORIGIN_Copy(ORIGIN* dst, const ORIGIN* src) {
  if (dst == NULL) return NULL;
  if (src == NULL) return ORIGIN_Initialize(dst);
  *dst = *src;
  return dst;
}

/* Differences and sums in 32-bit two's complement: they wrap around instead of
 * overflowing. */
static int32_t Add(int32_t a, int32_t b) {
  return (int32_t)((uint32_t)a + (uint32_t)b);
}

static int32_t Subtract(int32_t a, int32_t b) {
  return (int32_t)((uint32_t)a - (uint32_t)b);
}

ORIGIN* ORIGIN_Modify_Begin(ORIGIN* r, int delta) {
  if (r != NULL) {
    r->begin = Add(r->begin, delta);
    r->mappedBegin = Add(r->mappedBegin, delta);
    r->length = Subtract(r->length, delta);
  }
  return r;
}

int ORIGIN_Compare(const ORIGIN* a, const ORIGIN* b) {
  if (a == b) return 0;
  if (a == NULL) return -1;
  if (b == NULL) return 1;
  if (a->begin != b->begin) return Subtract(a->begin, b->begin);
  return Subtract(a->length, b->length);
}
