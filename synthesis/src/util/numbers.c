/* Number and text conversions, the clamped reciprocal and the packed-word decoder. */
#include <stddef.h>
#include <string.h>

#include "tvxserver/tvx_utility.h"

/* The engine fills these records itself, so their layout is fixed. */
_Static_assert(offsetof(WordToFloatInfo, maxIndex) == 8, "WordToFloatInfo layout");
_Static_assert(offsetof(WordToFloatInfo, exponents) == 16, "WordToFloatInfo layout");
_Static_assert(sizeof(ORIGIN) == 12, "ORIGIN layout");

/* Writes the digits of value in base, most significant first, and returns their count. */
static int WriteDigits(char* buffer, unsigned int value, unsigned int base) {
  /* Holds up to 32 digits, enough for a 32-bit value in base 2. For example, 255 in base 16 gives
     "ff". */
  char reversed[32];
  int n = 0;
  do {
    unsigned int digit = value % base;
    reversed[n++] = (char)(digit < 10 ? '0' + digit : 'a' + (digit - 10));
    value /= base;
  } while (value != 0);
  for (int i = 0; i < n; ++i) buffer[i] = reversed[n - 1 - i];
  buffer[n] = '\0';
  return n;
}

static int DecimalDigitCount(unsigned int value) {
  int n = 1;
  while (value >= 10) {
    value /= 10;
    ++n;
  }
  return n;
}

int SetDecimal(char* buffer, unsigned int value) {
  if (buffer == NULL) return 0;
  return WriteDigits(buffer, value, 10);
}

char* ITOA(int value, char* buffer, int base) {
  if (buffer == NULL) return NULL;
  if (base < 2 || base > 36) {
    buffer[0] = '\0';
    return buffer;
  }
  char* p = buffer;
  /* The magnitude is taken in unsigned arithmetic so that INT_MIN is written correctly. */
  unsigned int magnitude = (unsigned int)value;
  if (value < 0) {
    *p++ = '-';
    /* For example, -5 gives 0u - 0xFFFFFFFB = 5, and INT_MIN gives 2147483648. */
    magnitude = 0u - magnitude;
  }
  WriteDigits(p, magnitude, (unsigned int)base);
  return buffer;
}

/* Reads decimal digits until the first non-digit or until 10 digits, and returns how many it used.
   For example, "12345678901" gives 1234567890 and 10, and "x" gives 0 and 0. */
int SetToUINT_String(unsigned int* out, const char* text) {
  unsigned int value = 0;
  int digits = 0;
  if (text != NULL) {
    while (digits < 10 && text[digits] >= '0' && text[digits] <= '9') {
      value = value * 10u + (unsigned int)(text[digits] - '0');
      ++digits;
    }
  }
  if (out != NULL) *out = value;
  return digits;
}

int SetToString_UINT(char* buffer, int capacity, unsigned int value) {
  if (buffer == NULL || capacity <= 0) return 0;
  /* The capacity must exceed the digit count to leave room for the terminator. For 1000, a
     capacity of 5 succeeds, while 4 writes an empty string and returns 0. */
  if (DecimalDigitCount(value) >= capacity) {
    buffer[0] = '\0';
    return 0;
  }
  return WriteDigits(buffer, value, 10);
}

/* The result is clamped instead of dividing by tiny or huge values. Magnitudes of 1e19 or more
   give 0, zero and tiny positive values give 1e38, and tiny negative values give -1e38. */
float Inverse(float x) {
  if (x <= -1e19f || x >= 1e19f) return 0.0f;
  if (x >= 0.0f && x < 1e-19f) return 1e38f;
  if (x > -1e-19f && x < 0.0f) return -1e38f;
  return 1.0f / x;
}

WordToFloatInfo* Set_WordToFloatInfo(WordToFloatInfo* info) {
  if (info == NULL) return NULL;
  int indexBits = 8;
  /* The index width is the bit length of maxIndex from 1 to 127, and 8 otherwise. For example,
     maxIndex 5 gives 3 index bits and 12 mantissa bits, with indexMask 0xE000, signMask 0x1000 and
     mantissaMask 0x0FFF. */
  if (info->maxIndex != 0 && info->maxIndex < 128) {
    indexBits = 0;
    for (unsigned int m = info->maxIndex; m != 0; m >>= 1) ++indexBits;
  }
  int mantissaBits = 15 - indexBits;
  info->indexBits = (uint8_t)indexBits;
  info->mantissaBits = (uint8_t)mantissaBits;
  info->indexMask = (uint16_t)(((1u << indexBits) - 1u) << (16 - indexBits));
  info->signMask = (uint16_t)(1u << mantissaBits);
  info->mantissaMask = (uint16_t)((1u << mantissaBits) - 1u);
  return info;
}

/* The word holds the index in its top bits, then the sign bit, then the mantissa. The index picks
   an exponent byte for bits 23 to 30, and the mantissa moves to the top of the 23-bit field; with
   12 mantissa bits it shifts left by 11. */
void WordToFloat(const WordToFloatInfo* info, uint16_t word, float* out) {
  if (info == NULL || out == NULL) return;
  uint32_t bits = 0;
  if (word & info->signMask) bits |= 0x80000000u;
  unsigned int index = (unsigned int)(word & info->indexMask) >> (16 - info->indexBits);
  bits |= (uint32_t)info->exponents[index & 0xFF] << 23;
  bits |= ((uint32_t)(word & info->mantissaMask) << (23 - info->mantissaBits)) & 0x007FFFFFu;
  /* The bits are copied with memcpy rather than read through a cast pointer, which keeps the float
     read within the language's aliasing rules. */
  memcpy(out, &bits, sizeof bits);
}
