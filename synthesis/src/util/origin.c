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

ORIGIN* ORIGIN_Modify_Begin(ORIGIN* r, int delta) {
  if (r != NULL) {
    r->begin += delta;
    r->mappedBegin += delta;
    r->length -= delta;
  }
  return r;
}

int ORIGIN_Compare(const ORIGIN* a, const ORIGIN* b) {
  if (a == b) return 0;
  if (a == NULL) return -1;
  if (b == NULL) return 1;
  if (a->begin != b->begin) return a->begin - b->begin;
  return a->length - b->length;
}
