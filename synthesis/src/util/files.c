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

int FGETS(char* buffer, int capacity, FILE* stream) {
  if (buffer == NULL || capacity <= 0) return 0;
  int stored = 0;
  if (stream != NULL) {
    while (stored < capacity - 1) {
      int ch = fgetc(stream);
      if (ch == EOF) break;
      if (ch == '\r') {
        /* The carriage return is replaced by the byte after it. */
        ch = fgetc(stream);
        if (ch == EOF) break;
      }
      buffer[stored++] = (char)ch;
      if (ch == '\n') break;
    }
  }
  buffer[stored] = '\0';
  return stored;
}

int FRead_Line(char* buffer, int capacity, FILE* stream) {
  if (buffer == NULL || capacity <= 0) return 0;
  int stored = 0;
  if (stream != NULL) {
    while (stored < capacity - 1) {
      int ch = fgetc(stream);
      if (ch == EOF || ch == '\n') break;
      if (ch == '\r') {
        ch = fgetc(stream);
        if (ch == EOF || ch == '\n') break;
      }
      buffer[stored++] = (char)ch;
    }
  }
  buffer[stored] = '\0';
  return stored;
}
