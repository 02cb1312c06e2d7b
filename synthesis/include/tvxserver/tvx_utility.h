/*
 * C utility layer of libtvxserver: files, a position record, numbers, two-dimensional
 * arrays, null-tolerant string functions, a packed-word-to-float decoder, a byte mask,
 * a singly linked list and a 32-bit string hash.
 *
 * Buffers that these functions hand out are allocated with malloc or calloc and belong
 * to the caller, who releases them with free. No function allocates unless it says so.
 * Texts are 8-bit and zero-terminated; "null-safe" means that a null argument is taken
 * as described instead of being dereferenced.
 */
#ifndef TVXSERVER_TVX_UTILITY_H_
#define TVXSERVER_TVX_UTILITY_H_

#include <stdint.h>
#include <stdio.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Exported data ------------------------------------------------------------------
 * Scratch space and output handles for the engine that loads the library. The library
 * itself never reads or writes them. */

#define TVX_TEMPORARY_BUFFER_SIZE 102400

/* Zero-initialised scratch area of gsBuffer bytes. */
extern unsigned char gTemporaryBuffer[TVX_TEMPORARY_BUFFER_SIZE];
/* The size of gTemporaryBuffer (102400). */
extern const int gsBuffer;
/* Typed views of gTemporaryBuffer; each points at its first byte. */
extern unsigned char* gpBuffer_BYTE;
extern char* gpBuffer_CHAR;
extern unsigned short* gpBuffer_WORD;
extern int* gpBuffer_int;
extern unsigned int* gpBuffer_UINT;
extern long* gpBuffer_long;
extern float* gpBuffer_float;
extern void** gpBuffer_pVoid;
extern char** gpBuffer_pChar;
/* Output streams and options of the engine; all start as zero. */
extern FILE* gJSON_fp;
extern FILE* gXML_fp;
extern FILE* gXML_fp_costs;
extern FILE* gPhonemeLabel_fp;
extern FILE* gWordLabel_fp;
extern char* gpszOutputDirName;
extern int gsszOutputDirName;
extern int gOption_bDoNotILanguageUtteranceBreak;

/* ---- Files (C library streams) ------------------------------------------------------ */

/* Opens `path` with `mode`; stores the stream (null on failure) in *out when out is not
 * null, and returns it. */
FILE* FOPEN_S(FILE** out, const char* path, const char* mode);
/* Closes the stream and returns fclose's result (EOF for a null stream). */
int FCLOSE(FILE* stream);
/* Size of the stream in bytes; the stream is left at its start. 0 when seeking fails. */
long FILEGetSize(FILE* stream);
/* 1 when exactly `count` elements of `size` bytes were read, else 0. */
int FRead(void* buffer, int size, int count, FILE* stream);
/* Seeks to `offset` from the start (0 on failure), then reads as FRead. */
int FSeekRead(void* buffer, int size, int count, FILE* stream, long offset);
/* Reads one line byte by byte, keeping its line feed: CR LF is read as LF and a lone CR
 * is replaced by the byte after it. Stores at most capacity - 1 bytes and a terminator;
 * returns the number of bytes stored. */
int FGETS(char* buffer, int capacity, FILE* stream);
/* Reads one line without its line end (LF, CR LF, or CR at the end of the file); a CR
 * followed by another byte is dropped. Stores at most capacity - 1 bytes and a
 * terminator; returns the line's length. */
int FRead_Line(char* buffer, int capacity, FILE* stream);

/* ---- Position record ----------------------------------------------------------------
 * All functions accept a null record and then do nothing. */

typedef struct ORIGIN {
  int32_t begin;
  int32_t mappedBegin;
  int32_t length;
} ORIGIN;

/* Sets all fields to 0; returns r. */
ORIGIN* ORIGIN_Initialize(ORIGIN* r);
/* Stores the three values; returns r. */
ORIGIN* ORIGIN_Set(ORIGIN* r, int begin, int mappedBegin, int length);
/* Copies src into dst; a null src zeroes dst. Returns dst. */
ORIGIN* ORIGIN_Copy(ORIGIN* dst, const ORIGIN* src);
/* begin and mappedBegin grow by delta, length shrinks by delta. Returns r. */
ORIGIN* ORIGIN_Modify_Begin(ORIGIN* r, int delta);
/* 0 for the same record (both null included); a null a gives -1, a null b 1; else
 * a.begin - b.begin when they differ, else a.length - b.length. */
int ORIGIN_Compare(const ORIGIN* a, const ORIGIN* b);

/* ---- Numbers ------------------------------------------------------------------------ */

/* Writes the decimal digits of value and a terminator; returns the digit count. */
int SetDecimal(char* buffer, unsigned int value);
/* Writes value in `base` (2 to 36; digits from ten up as a, b, ...), with a leading
 * minus sign when negative, and a terminator. Returns buffer. Another base writes an
 * empty text. */
char* ITOA(int value, char* buffer, int base);
/* Reads up to ten leading decimal digits into *out (0 first; wraps around on overflow);
 * returns the number of digits read. */
int SetToUINT_String(unsigned int* out, const char* text);
/* Writes the decimal digits of value when they fit with their terminator in `capacity`
 * bytes and returns their count; otherwise writes an empty text and returns 0. */
int SetToString_UINT(char* buffer, int capacity, unsigned int value);
/* Clamped reciprocal: 0 for |x| >= 1e19, +-1e38 for 0 < |x| < 1e-19 (1e38 for 0),
 * else 1 / x. */
float Inverse(float x);

/* Layout of a 16-bit word packed as {index into exponents, sign, mantissa}. */
typedef struct WordToFloatInfo {
  uint16_t indexMask;
  uint16_t signMask;
  uint16_t mantissaMask;
  uint8_t indexBits;
  uint8_t mantissaBits;
  uint8_t maxIndex;        /* set by the caller: the largest index in use */
  uint8_t reserved[7];
  uint8_t exponents[256];  /* IEEE single exponent fields by index */
} WordToFloatInfo;

/* Derives the masks and bit counts from info->maxIndex; returns info. */
WordToFloatInfo* Set_WordToFloatInfo(WordToFloatInfo* info);
/* Builds the IEEE single whose sign comes from the word's sign bit, whose exponent field
 * is exponents[index bits] and whose top fraction bits are the word's mantissa bits. */
void WordToFloat(const WordToFloatInfo* info, uint16_t word, float* out);

/* ---- Two-dimensional arrays --------------------------------------------------------- */

/* `rows` zeroed rows of `columns` 4-byte elements behind an array of row pointers.
 * Null when an allocation fails (nothing stays allocated). With rows <= 0 only the
 * pointer array is returned. Release with FREEMATRIX. */
void** ALLOCMATRIX(int rows, int columns);
/* Frees the first `rows` rows and the array; null is ignored. */
void FREEMATRIX(void** array, int rows);

/* ---- Strings ------------------------------------------------------------------------ */

/* snprintf into buffer: writes at most size - 1 characters and a terminator, never more
 * than `size` bytes. Returns the length written (0 when size <= 0 or buffer is null,
 * -1 for a format error). */
int SPRINTF(char* buffer, int size, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
/* Length; null gives 0. */
int STRLEN(const char* text);
/* First occurrence of ch (the terminator is never found); null when none or null text. */
char* STRLCHR(const char* text, int ch);
/* As STRLCHR. */
char* STRLCHAR(const char* text, int ch);
/* Last occurrence of ch (the terminator is never found); null when none or null text. */
char* STRRCHR(const char* text, int ch);
/* Byte comparison over unsigned bytes: 0 for the same pointer (both null included), a
 * null a -1, a null b 1; else -1, 0 or 1; a shorter prefix is smaller. */
int STRCMP(const char* a, const char* b);
/* As STRCMP over at most n bytes; n <= 0 gives 0. */
int STRNCMP(const char* a, const char* b, int n);
/* First position of pattern in text, null when none; an empty pattern is found at 0. */
char* _STRSTR(const char* text, const char* pattern);
/* Copies source and its terminator; returns the length copied; 0 when either is null. */
int STRCPY(char* destination, const char* source);
/* Copies at most n bytes and always terminates; returns the count; 0 for nulls. */
int STRNCPY(char* destination, const char* source, int n);
/* STRCPY and STRNCPY over 16-bit units. */
int WSTRCPY(unsigned short* destination, const unsigned short* source);
int WSTRNCPY(unsigned short* destination, const unsigned short* source, int n);
/* Appends source (at most n bytes for STRNCAT) and a terminator; nothing for nulls. */
void STRCAT(char* destination, const char* source);
void STRNCAT(char* destination, const char* source, int n);
/* Compares two numbers written as digit texts of the given lengths: leading zeros are
 * skipped, a longer remainder is greater (1 or -1), equal lengths give the difference of
 * the first differing characters (0 when equal or when either text ends). */
int NSTRCMP(const char* a, int lengthA, const char* b, int lengthB);
/* Tokenizers: a call with a text starts there, a call with null continues after the last
 * token. The next separator is overwritten with a terminator; two separators in a row
 * give an empty token; null when the text is used up. Each keeps one position per
 * process: one sequence of calls must end before another begins, on one thread. */
char* STRTOK(char* text, char separator);
/* As STRTOK, and stores the token's length in *length (0 when there is no token). */
char* STRTOKEX(char* text, int* length, char separator);
/* Splits at the two-character separator `first` followed by `second`. */
char* STRTOK2(char* text, char first, char second);
/* New zeroed copy (calloc); a null text gives a new empty text. Null when out of
 * memory. */
char* STRDUP(const char* text);
/* New zeroed buffer of n + 1 bytes holding at most n bytes of text. */
char* STRNDUP(const char* text, int n);
/* New zeroed buffer of na + nb + 1 bytes: at most na bytes of a at 0, at most nb bytes
 * of b at na. */
char* STRDUP_MERGE(const char* a, int na, const char* b, int nb);
/* New zeroed buffer of n + 1 units holding n units of source and a zero unit. */
unsigned short* WZNDUP(const unsigned short* source, int n);
/* Fills `count` bytes with value (none when count <= 0 or buffer is null). */
void MEMSET_01(void* buffer, int value, int count);
/* Difference of the first differing bytes (unsigned) over the common length; when that
 * part is equal, 1 if a is longer, -1 if b is longer, 0 if equal. */
int MEMCMP(const void* a, int lengthA, const void* b, int lengthB);

/* ---- Other -------------------------------------------------------------------------- */

/* Exclusive-or of the first `count` bytes with the library's fixed mask byte; applying
 * it twice restores the data. */
void XOR_MASK(void* buffer, int count);
/* h = seed; h = h * 31 + byte for each of the `length` bytes (unsigned 32-bit). */
uint32_t Hash32(uint32_t seed, const void* bytes, int length);

/* ---- Singly linked list -------------------------------------------------------------
 * All functions accept a null list and then return 0 or null. */

typedef struct LinkedListNode {
  void* reserved;               /* not read by the list functions */
  struct LinkedListNode* next;
  void* data;
  int32_t ownsData;             /* non-zero: data is freed with the node */
} LinkedListNode;

typedef struct LinkedList {
  int32_t count;
  LinkedListNode* head;
  LinkedListNode* tail;
  LinkedListNode* cursor;
} LinkedList;

/* All four fields 0; returns list. */
LinkedList* LinkedList_Initialize(LinkedList* list);
/* Appends a node at the tail; 1, or 0 when the node cannot be allocated. */
int LinkedList_Add(LinkedList* list, void* data, int ownsData);
/* Frees every node from head on (and the data it owns). head becomes null; count, tail
 * and cursor are left as they were, so the list must be initialised again before use
 * (LinkedList_RemoveAll does both). Returns 1. */
int LinkedList_Finalize(LinkedList* list);
/* As LinkedList_Finalize, then all four fields 0. Returns 1. */
int LinkedList_RemoveAll(LinkedList* list);
/* cursor = head; 1, or 0 for an empty list (cursor unchanged). */
int LinkedList_Iterator_Initialize(LinkedList* list);
/* Moves the cursor to the next node; 1, or 0 when there is no cursor or no next node. */
int LinkedList_Iterator_SetNext(LinkedList* list);
/* Data of the cursor node, null without a cursor. */
void* LinkedList_Iterator_GetData(const LinkedList* list);

#ifdef __cplusplus
}  /* extern "C" */
#endif

#endif  /* TVXSERVER_TVX_UTILITY_H_ */
