// Small helpers exported by the recognition client library: Base64 texts and a
// printf-style log call under the library's log tag.
#ifndef ZR9ASR_CLIENT_UTILS_H
#define ZR9ASR_CLIENT_UTILS_H

#include <string>

#include "zr9asr_export.h"

// Base64 with the alphabet and "=" pad of RFC 4648, section 4.
class ZR9ASR_EXPORT Base64 {
 public:
  // Base64 text of `length` bytes; 4 * ceil(length / 3) characters.
  static std::string base64_encode(unsigned char const* bytes, unsigned int length);
  // Base64 text of every byte of `text`, embedded NUL bytes included.
  static std::string base64_encode(const std::string& text);
  // Same result as base64_encode(text).
  static std::string base64_encode_utterance(std::string text);

  // A field of exactly `width` characters: `prefix` (up to its first NUL), then "0"
  // filler (34 characters, followed by NUL characters when the field is wider), with the
  // Base64 text of `text` written over its right end. Returns the empty text when the
  // Base64 text is longer than `width`, and for a negative `width`.
  static std::string base64_encode_padding(std::string text, int width, std::string prefix);

  // Reads a field back: skips the first 4 characters and the "0" characters after them,
  // then decodes until the first "=" or character outside the alphabet. Throws
  // std::out_of_range for a text shorter than 4 characters. A Base64 part that itself
  // begins with "0" loses that character to the skip; the field format cannot tell it
  // from the filler.
  static std::string base64_decode(const std::string& text);
};

// Priorities of shl_log_print: the log service's priority numbers.
enum shl_log_priority {
  SHL_LOG_UNKNOWN = 0,
  SHL_LOG_DEFAULT,
  SHL_LOG_VERBOSE,
  SHL_LOG_DEBUG,
  SHL_LOG_INFO,
  SHL_LOG_WARN,
  SHL_LOG_ERROR,
  SHL_LOG_FATAL,
  SHL_LOG_SILENT,
};

class ZR9ASR_EXPORT SHL_Log {
 public:
  // Writes one printf-style line at `priority`. Every line goes out under the
  // library's tag "QuilloClientAsr_1.6.10"; `tag` is accepted and not used.
  static void shl_log_print(shl_log_priority priority, const char* tag, const char* format, ...)
      __attribute__((format(printf, 3, 4)));
};

#endif  // ZR9ASR_CLIENT_UTILS_H
