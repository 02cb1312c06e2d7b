/* UTF-8 (up to six bytes per character), code points and UTF-16 surrogate pairs. */
#include <stdlib.h>
#include <string.h>

#include "tvxserver/tvx_unicode.h"
#include "utf8_codec.h"
#include "utf8_walk.h"

static int IsContinuation(unsigned char b) {
  return (b & 0xC0) == 0x80;
}


/* 1 when none of the `size` bytes at text is the terminator (the first may be). */
static int IsComplete(const unsigned char* text, int size) {
  /* Index 0 is skipped, so a lead byte of 0 (size 1) counts as complete. Returning at the first
     zero keeps the check from reading past the terminator. */
  for (int i = 1; i < size; ++i) {
    if (text[i] == 0) return 0;
  }
  return 1;
}

/* Only the lead byte is read, and the bytes after it are not checked. */
int UTF8_GetCharacterSize(const char* lead) {
  if (lead == NULL) return 0;
  return TvxLeadSize((unsigned char)*lead);
}

int UTF8_to_UNICODE(UNICODE* out, const char* text) {
  if (text == NULL) return 0;
  const unsigned char lead = (unsigned char)*text;
  if (lead < 0x80) {  /* ASCII, the common case, first */
    if (out != NULL) *out = lead;
    return 1;
  }
  UNICODE value = 0;
  /* TvxDecode checks each continuation byte and stops at the first that is not one, so an invalid
     or cut character returns 0 and leaves *out unchanged. */
  int size = TvxDecode(&value, (const unsigned char*)text);
  if (size > 0 && out != NULL) *out = value;
  return size;
}

int UNICODE_to_UTF8(char* out, UNICODE cp) {
  if (cp < 0x80) {  /* ASCII, the common case, first */
    if (out != NULL) {
      out[0] = (char)cp;
      out[1] = '\0';
    }
    return 1;
  }
  /* Example: 0xE9 gives size 2 and the bytes C3 A9. From 0x80000000 up the size is 0 and nothing
     is written. out needs size plus one bytes, at most seven. */
  int size = TvxEncodedSize(cp);
  if (size == 0) return 0;
  if (out != NULL) {
    TvxEncode((unsigned char*)out, cp, size);
    out[size] = '\0';
  }
  return size;
}

int TvxNextCharacter(const char** text, UNICODE* cp) {
  while (**text != '\0') {
    int size = TvxDecode(cp, (const unsigned char*)*text);
    if (size > 0) {
      *text += size;
      return 1;
    }
    ++*text;
  }
  return 0;
}

/* Counts characters by lead byte alone, without validating the followers: the bytes C3 41 count as
   one character of two bytes. Lone continuation bytes, 0xFE and 0xFF are skipped and not counted. */
int UTF8_GetNumberOfUnicodes(const char* text) {
  if (text == NULL) return 0;
  const unsigned char* p = (const unsigned char*)text;
  int count = 0;
  while (*p != 0) {
    int size = TvxLeadSize(*p);
    if (size == 0) {
      ++p;
      continue;
    }
    ++count;
    /* A character cut short by the terminator ends the walk there. */
    int i = 1;
    while (i < size && p[i] != 0) ++i;
    p += i;
  }
  return count;
}

int UTF8_CopyCharacter_Forward(char* out, const char* text) {
  if (out == NULL) return 0;
  int size = text == NULL ? 0 : TvxLeadSize((unsigned char)*text);
  if (size == 0 || !IsComplete((const unsigned char*)text, size)) {
    out[0] = '\0';
    return 0;
  }
  memcpy(out, text, (size_t)size);
  out[size] = '\0';
  return size;
}

/* Walks back from end over at most min(available, 6) bytes, passing continuation bytes and
   0xFE/0xFF, and takes the first other byte as the lead. It succeeds only when that byte's size
   equals its distance from end: with end just after C3 A9, C3 is found at distance 2 and both
   bytes are copied. */
int UTF8_CopyCharacter_Backward(char* out, const char* end, int available) {
  if (out == NULL) return 0;
  out[0] = '\0';
  if (end == NULL) return 0;
  int limit = available < 6 ? available : 6;
  const unsigned char* e = (const unsigned char*)end;
  for (int i = 1; i <= limit; ++i) {
    unsigned char b = e[-i];
    if (IsContinuation(b) || b >= 0xFE) continue;
    int size = TvxLeadSize(b);
    if (size != i) return 0;
    memcpy(out, end - i, (size_t)i);
    out[i] = '\0';
    return i;
  }
  return 0;
}

/* Returns 0, not a partial count, as soon as a character is invalid or longer than the bytes left.
   sizes needs room for up to length entries. Example: two three-byte characters with length 4 fail
   on the second. */
int UTF8_GetSizesOfCharacters(int* sizes, const char* text, int length) {
  if (sizes == NULL || text == NULL || length <= 0) return 0;
  int count = 0;
  const char* p = text;
  int remaining = length;
  while (remaining > 0 && *p != '\0') {
    /* The announced size is checked against the length before the bytes are read. */
    UNICODE ignored;
    int size = TvxLeadSize((unsigned char)*p);
    if (size == 0 || size > remaining || TvxDecode(&ignored, (const unsigned char*)p) != size) {
      return 0;
    }
    sizes[count++] = size;
    p += size;
    remaining -= size;
  }
  return count;
}

int UTF8_GetStringInfo(Utf8StringInfo* info, int* sizes, const char* text, int length) {
  if (text == NULL && length == 0) return 0;
  if (info == NULL) return UTF8_STRING_INFO_EMPTY;
  info->positions = NULL;
  info->sizes = NULL;
  info->count = UTF8_GetSizesOfCharacters(sizes, text, length);
  if (info->count == 0) return UTF8_STRING_INFO_EMPTY;
  info->positions = calloc((size_t)info->count, sizeof *info->positions);
  info->sizes = calloc((size_t)info->count, sizeof *info->sizes);
  if (info->positions == NULL || info->sizes == NULL) {
    free(info->positions);
    free(info->sizes);
    info->positions = NULL;
    info->sizes = NULL;
    return UTF8_STRING_INFO_NO_MEMORY;
  }
  const char* p = text;
  /* positions point into text itself, so they stay valid only as long as text does. */
  for (int i = 0; i < info->count; ++i) {
    info->positions[i] = p;
    info->sizes[i] = sizes[i];
    p += sizes[i];
  }
  return 0;
}

/* Example: D83D and DE00 give 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. A pair outside the two
   ranges sets *out to 0 and returns 0. */
int SURROGATES_to_UTF32(UNICODE* out, uint16_t high, uint16_t low) {
  if (high >= 0xD800 && high <= 0xDBFF && low >= 0xDC00 && low <= 0xDFFF) {
    if (out != NULL) *out = 0x10000u + ((UNICODE)(high - 0xD800) << 10) + (UNICODE)(low - 0xDC00);
    return 1;
  }
  if (out != NULL) *out = 0;
  return 0;
}

/* The inverse of the function above: 0x1F600 - 0x10000 = 0xF600, whose top ten bits 0x3D give D83D
   and whose low ten bits 0x200 give DE00. */
int UTF32_to_SURROGATES(uint16_t* high, uint16_t* low, UNICODE cp) {
  if (cp < 0x10000 || cp > 0x10FFFF || high == NULL || low == NULL) return 0;
  *high = (uint16_t)(0xD800 + ((cp - 0x10000) >> 10));
  *low = (uint16_t)(0xDC00 + (cp & 0x3FF));
  return 1;
}

int bHANGUL_SYLLABLES(UNICODE cp) {
  return cp >= 0xAC00 && cp <= 0xD7A3;
}
