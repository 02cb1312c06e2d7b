/*
 * Reads tokens byte by byte with getc_unlocked and pushes back, with ungetc, the one byte that
 * ends a token. Tokens are converted with from_chars, which ignores the locale. Each read first
 * skips white space. readInt() keeps to a sign and digits, while readDouble() and readFloat()
 * collect a run of number characters that from_chars must use up entirely. getc_unlocked takes no
 * stream lock.
 */
#include "TextScanner.h"

#include <sys/stat.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace Lumivex {
namespace Internal {
namespace {

// A fixed set of characters, unlike isspace(), whose answer depends on the locale.
bool isSpace(int c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Letters are let through so that a run such as inf or nan is collected whole. A run like 1.5e is
// collected too, and then fails to parse.
bool isNumberChar(int c) {
  if (c >= '0' && c <= '9') return true;
  switch (c) {
    case '+': case '-': case '.': case 'e': case 'E':
    // letters of "inf", "infinity" and "nan"
    case 'i': case 'I': case 'n': case 'N': case 'f': case 'F':
    case 't': case 'T': case 'y': case 'Y': case 'a': case 'A':
      return true;
    default:
      return false;
  }
}

// from_chars takes no leading '+'.
const char* skipPlus(const std::string& text) {
  const char* begin = text.data();
  // +5 becomes 5, but +-5, ++5 and a lone + keep the plus, so from_chars rejects them instead of
  // reading -5.
  if (text.size() > 1 && text[0] == '+' && text[1] != '-' && text[1] != '+') ++begin;
  return begin;
}

template <typename Number>
bool parseWhole(const std::string& text, Number& value) {
  const char* begin = skipPlus(text);
  const char* end = text.data() + text.size();
  Number parsed{};
  std::from_chars_result result = std::from_chars(begin, end, parsed);
  // Trailing characters and out-of-range values are rejected, and value is left untouched on
  // failure.
  if (result.ec != std::errc() || result.ptr != end) return false;
  value = parsed;
  return true;
}

}  // namespace

bool TextScanner::skipSpace() {
  int c;
  do {
    c = getc_unlocked(file);
  } while (isSpace(c));
  if (c == EOF) return false;
  ungetc(c, file);
  return true;
}

bool TextScanner::readWord(std::string& word, size_t maxLength) {
  if (!skipSpace()) return false;
  word.clear();
  while (word.size() < maxLength) {
    int c = getc_unlocked(file);
    if (c == EOF) break;
    if (isSpace(c)) {
      ungetc(c, file);
      break;
    }
    word.push_back(static_cast<char>(c));
  }
  return !word.empty();
}

bool TextScanner::readInt(int& value) {
  // From 12:3 this reads 12 and leaves the colon in the stream. The text is parsed as long long
  // and then range-checked, so 3000000000 fails instead of wrapping. A sign read before a failure
  // stays consumed.
  if (!skipSpace()) return false;
  std::string text;
  int c = getc_unlocked(file);
  if (c == '+' || c == '-') {
    text.push_back(static_cast<char>(c));
    c = getc_unlocked(file);
  }
  while (c >= '0' && c <= '9') {
    text.push_back(static_cast<char>(c));
    c = getc_unlocked(file);
  }
  if (c != EOF) ungetc(c, file);
  long long wide = 0;
  if (!parseWhole(text, wide)) return false;
  if (wide < std::numeric_limits<int>::min() || wide > std::numeric_limits<int>::max()) {
    return false;
  }
  value = static_cast<int>(wide);
  return true;
}

bool TextScanner::readNumberText(std::string& text) {
  if (!skipSpace()) return false;
  text.clear();
  int c = getc_unlocked(file);
  // At most 400 bytes are read; a longer run leaves the rest in the stream.
  while (c != EOF && isNumberChar(c) && text.size() < 400) {
    text.push_back(static_cast<char>(c));
    c = getc_unlocked(file);
  }
  if (c != EOF) ungetc(c, file);
  return !text.empty();
}

bool TextScanner::readDouble(double& value) {
  std::string text;
  return readNumberText(text) && parseWhole(text, value);
}

bool TextScanner::readFloat(float& value) {
  std::string text;
  return readNumberText(text) && parseWhole(text, value);
}

bool TextScanner::expect(char expected) {
  int c = getc_unlocked(file);
  // getc returns bytes as unsigned char values, so the cast lets bytes above 127 match.
  if (c == static_cast<unsigned char>(expected)) return true;
  if (c != EOF) ungetc(c, file);
  return false;
}

long long TextScanner::remainingBytes() const {
  struct stat info;
  if (fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode)) return -1;
  long position = ftell(file);
  if (position < 0) return -1;
  long long left = static_cast<long long>(info.st_size) - position;
  return left < 0 ? 0 : left;
}

std::string formatGeneral(double value) {
  char buffer[64];
  // Gives the same digits as printf %g: 0.25 gives 0.25 and 1e-7 gives 1e-07.
  std::to_chars_result result =
      std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::general, 6);
  return std::string(buffer, result.ptr);
}

}  // namespace Internal
}  // namespace Lumivex
