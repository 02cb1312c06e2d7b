/* Null-tolerant 8-bit and 16-bit string functions. */
#include <stdarg.h>
#include <stdlib.h>
#include <string.h>

#include "tvxserver/tvx_utility.h"

/* Returns the length that ended up in the buffer, not the length the full output would need; 0
   when there is no buffer or no format, -1 when vsnprintf fails. For example, size 4 and output
   "hello" make vsnprintf return 5, leave "hel" and return 3. */
int SPRINTF(char* buffer, int size, const char* format, ...) {
  if (buffer == NULL || size <= 0) return 0;
  if (format == NULL) {
    buffer[0] = '\0';
    return 0;
  }
  va_list args;
  va_start(args, format);
  int n = vsnprintf(buffer, (size_t)size, format, args);
  va_end(args);
  if (n < 0) {
    buffer[0] = '\0';
    return -1;
  }
  /* The length actually in the buffer, which is shorter than n when it was cut. */
  return n < size ? n : size - 1;
}

int STRLEN(const char* text) {
  return text == NULL ? 0 : (int)strlen(text);
}

/* Unlike strchr, the terminator is never matched, so a ch of 0 returns NULL. */
char* STRLCHR(const char* text, int ch) {
  if (text == NULL) return NULL;
  for (; *text != '\0'; ++text) {
    if (*text == (char)ch) return (char*)text;
  }
  return NULL;
}

char* STRLCHAR(const char* text, int ch) {
  return STRLCHR(text, ch);
}

char* STRRCHR(const char* text, int ch) {
  if (text == NULL) return NULL;
  const char* last = NULL;
  for (; *text != '\0'; ++text) {
    if (*text == (char)ch) last = text;
  }
  return (char*)last;
}

/* Compares bytes as unsigned and returns only -1, 0 or 1; a null text orders before any text. */
int STRCMP(const char* a, const char* b) {
  if (a == b) return 0;
  if (a == NULL) return -1;
  if (b == NULL) return 1;
  const unsigned char* pa = (const unsigned char*)a;
  const unsigned char* pb = (const unsigned char*)b;
  while (*pa != 0 && *pa == *pb) {
    ++pa;
    ++pb;
  }
  return *pa < *pb ? -1 : (*pa > *pb ? 1 : 0);
}

int STRNCMP(const char* a, const char* b, int n) {
  /* n of zero or less returns 0 before the null checks, so a null and a non-null text are then
     equal. */
  if (a == b || n <= 0) return 0;
  if (a == NULL) return -1;
  if (b == NULL) return 1;
  const unsigned char* pa = (const unsigned char*)a;
  const unsigned char* pb = (const unsigned char*)b;
  for (int i = 0; i < n; ++i) {
    if (pa[i] != pb[i]) return pa[i] < pb[i] ? -1 : 1;
    if (pa[i] == 0) break;
  }
  return 0;
}

char* _STRSTR(const char* text, const char* pattern) {
  if (text == NULL || pattern == NULL) return NULL;
  int length = STRLEN(pattern);
  /* An empty pattern matches at the start of text. */
  if (length == 0) return (char*)text;
  for (; *text != '\0'; ++text) {
    /* STRNCMP stops at the first difference, so it reads no further into text than its terminator. */
    if (STRNCMP(text, pattern, length) == 0) return (char*)text;
  }
  return NULL;
}

/* Returns the number of bytes copied, not counting the terminator. */
int STRCPY(char* destination, const char* source) {
  if (destination == NULL || source == NULL) return 0;
  int n = 0;
  while ((destination[n] = source[n]) != '\0') ++n;
  return n;
}

int STRNCPY(char* destination, const char* source, int n) {
  if (destination == NULL || source == NULL) return 0;
  int i = 0;
  for (; i < n && source[i] != '\0'; ++i) destination[i] = source[i];
  /* The terminator is written even when n bytes were copied, so destination needs room for n + 1
     bytes. */
  destination[i] = '\0';
  return i;
}

int WSTRCPY(unsigned short* destination, const unsigned short* source) {
  if (destination == NULL || source == NULL) return 0;
  int n = 0;
  while ((destination[n] = source[n]) != 0) ++n;
  return n;
}

int WSTRNCPY(unsigned short* destination, const unsigned short* source, int n) {
  if (destination == NULL || source == NULL) return 0;
  int i = 0;
  for (; i < n && source[i] != 0; ++i) destination[i] = source[i];
  destination[i] = 0;
  return i;
}

void STRCAT(char* destination, const char* source) {
  if (destination == NULL || source == NULL) return;
  STRCPY(destination + strlen(destination), source);
}

void STRNCAT(char* destination, const char* source, int n) {
  if (destination == NULL || source == NULL) return;
  STRNCPY(destination + strlen(destination), source, n);
}

/* Compares digit runs by value: leading '0's are skipped, then the longer run is larger. For
   example, "007" of length 3 against "12" of length 2 leaves "7" (length 1) and "12" (length 2)
   and returns -1. */
int NSTRCMP(const char* a, int lengthA, const char* b, int lengthB) {
  if (a == b && lengthA == lengthB) return 0;
  if (a == NULL) return -1;
  if (b == NULL) return 1;
  while (lengthA > 0 && *a == '0') {
    ++a;
    --lengthA;
  }
  while (lengthB > 0 && *b == '0') {
    ++b;
    --lengthB;
  }
  if (lengthA != lengthB) return lengthA > lengthB ? 1 : -1;
  for (int i = 0; i < lengthA; ++i) {
    /* A terminator inside the given lengths ends the comparison as equal. */
    if (a[i] == '\0' || b[i] == '\0') return 0;
    if (a[i] != b[i]) return (signed char)a[i] - (signed char)b[i];
  }
  return 0;
}

/* One tokenizer step: `next` is the kept position, `separator` finds the next
 * separator at or after a position and `width` is its length. */
static char* NextToken(char* text, char** next, char* (*separator)(char*, const char*),
                       const char* separators, int width, int* length) {
  /* A null text continues from the kept position of the previous call. */
  if (text != NULL) *next = text;
  char* token = *next;
  if (token == NULL || *token == '\0') {
    if (length != NULL) *length = 0;
    return NULL;
  }
  char* end = separator(token, separators);
  /* No further separator: this is the last token, and clearing the kept position makes the next
     call return NULL. */
  if (end == NULL) {
    *next = NULL;
    if (length != NULL) *length = (int)strlen(token);
  } else {
    *end = '\0';
    *next = end + width;
    if (length != NULL) *length = (int)(end - token);
  }
  return token;
}

static char* FindCharacter(char* text, const char* separators) {
  /* A separator of 0 leaves no separator to find, so the rest of the text is one token. */
  return separators[0] == '\0' ? NULL : strchr(text, separators[0]);
}

static char* FindPair(char* text, const char* separators) {
  /* A pair ending in the terminator would move the kept position past the text. */
  if (separators[1] == '\0') return NULL;
  for (; *text != '\0'; ++text) {
    if (text[0] == separators[0] && text[1] == separators[1]) return text;
  }
  return NULL;
}

/* Each tokenizer keeps its own position, so a STRTOK sequence is not moved by calls to STRTOKEX or
   STRTOK2. */
static char* gStrtokNext;
static char* gStrtokexNext;
static char* gStrtok2Next;

char* STRTOK(char* text, char separator) {
  const char separators[2] = {separator, '\0'};
  return NextToken(text, &gStrtokNext, FindCharacter, separators, 1, NULL);
}

char* STRTOKEX(char* text, int* length, char separator) {
  const char separators[2] = {separator, '\0'};
  return NextToken(text, &gStrtokexNext, FindCharacter, separators, 1, length);
}

/* The separator is the two-character sequence first, second: "a::b" with ':' and ':' gives "a",
   then "b". */
char* STRTOK2(char* text, char first, char second) {
  const char separators[3] = {first, second, '\0'};
  return NextToken(text, &gStrtok2Next, FindPair, separators, 2, NULL);
}

/* A null text yields an allocated empty text rather than NULL. */
char* STRDUP(const char* text) {
  size_t length = text == NULL ? 0 : strlen(text);
  char* copy = calloc(length + 1, 1);
  if (copy != NULL && length != 0) memcpy(copy, text, length);
  return copy;
}

/* Copies at most n bytes of text, stopping at its terminator. */
static void CopyAtMost(char* destination, const char* text, int n) {
  if (text == NULL) return;
  for (int i = 0; i < n && text[i] != '\0'; ++i) destination[i] = text[i];
}

char* STRNDUP(const char* text, int n) {
  if (n < 0) n = 0;
  /* The buffer is zeroed, so the copy stays terminated even when text is shorter than n or null. */
  char* copy = calloc((size_t)n + 1, 1);
  if (copy != NULL) CopyAtMost(copy, text, n);
  return copy;
}

char* STRDUP_MERGE(const char* a, int na, const char* b, int nb) {
  if (na < 0) na = 0;
  if (nb < 0) nb = 0;
  char* merged = calloc((size_t)na + (size_t)nb + 1, 1);
  if (merged == NULL) return NULL;
  CopyAtMost(merged, a, na);
  /* b always starts at offset na, so when a is shorter than na, the zeros in between end the text
     after a and hide b. */
  CopyAtMost(merged + na, b, nb);
  return merged;
}

unsigned short* WZNDUP(const unsigned short* source, int n) {
  if (n < 0) n = 0;
  unsigned short* copy = calloc((size_t)n + 1, sizeof *copy);
  /* Copies exactly n units without stopping at a terminator, so source must hold at least n units. */
  if (copy != NULL && source != NULL && n != 0) memcpy(copy, source, (size_t)n * sizeof *copy);
  return copy;
}

void MEMSET_01(void* buffer, int value, int count) {
  if (buffer == NULL || count <= 0) return;
  memset(buffer, value, (size_t)count);
}

int MEMCMP(const void* a, int lengthA, const void* b, int lengthB) {
  const unsigned char* pa = a;
  const unsigned char* pb = b;
  int common = lengthA < lengthB ? lengthA : lengthB;
  /* When either pointer is null, only the lengths decide; otherwise the first differing byte
     decides before the lengths. For example, "abc" of length 3 against "ab" of length 2 returns 1. */
  if (pa != NULL && pb != NULL) {
    for (int i = 0; i < common; ++i) {
      if (pa[i] != pb[i]) return (int)pa[i] - (int)pb[i];
    }
  }
  if (lengthA > lengthB) return 1;
  if (lengthA < lengthB) return -1;
  return 0;
}
