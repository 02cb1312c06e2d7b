/* Stream helpers over the C library's FILE. */
#include "tvxserver/tvx_utility.h"

FILE* FOPEN_S(FILE** out, const char* path, const char* mode) {
  FILE* stream = (path != NULL && mode != NULL) ? fopen(path, mode) : NULL;
  if (out != NULL) *out = stream;
  return stream;
}

int FCLOSE(FILE* stream) {
  if (stream == NULL) return EOF;
  return fclose(stream);
}

long FILEGetSize(FILE* stream) {
  if (stream == NULL || fseek(stream, 0, SEEK_END) != 0) return 0;
  long size = ftell(stream);
  fseek(stream, 0, SEEK_SET);
  return size < 0 ? 0 : size;
}

int FRead(void* buffer, int size, int count, FILE* stream) {
  if (buffer == NULL || stream == NULL || size < 0 || count < 0) return 0;
  return fread(buffer, (size_t)size, (size_t)count, stream) == (size_t)count ? 1 : 0;
}

int FSeekRead(void* buffer, int size, int count, FILE* stream, long offset) {
  if (stream == NULL || fseek(stream, offset, SEEK_SET) != 0) return 0;
  return FRead(buffer, size, count, stream);
}

/* Reads one line byte by byte into buffer, storing at most capacity - 1 bytes and a
 * terminator. A carriage return gives way to the byte after it; end of file or a line
 * feed ends the line, the line feed being stored only when keepLineFeed is set. Returns
 * the number of bytes stored. */
static int ReadLine(char* buffer, int capacity, FILE* stream, int keepLineFeed) {
  if (buffer == NULL || capacity <= 0) return 0;
  int stored = 0;
  if (stream != NULL) {
    while (stored < capacity - 1) {
      int ch = fgetc(stream);
      if (ch == '\r') ch = fgetc(stream);
      if (ch == EOF || (ch == '\n' && !keepLineFeed)) break;
      buffer[stored++] = (char)ch;
      if (ch == '\n') break;
    }
  }
  buffer[stored] = '\0';
  return stored;
}

int FGETS(char* buffer, int capacity, FILE* stream) {
  return ReadLine(buffer, capacity, stream, 1);
}

int FRead_Line(char* buffer, int capacity, FILE* stream) {
  return ReadLine(buffer, capacity, stream, 0);
}
