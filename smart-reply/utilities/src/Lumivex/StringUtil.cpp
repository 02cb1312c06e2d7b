/*
 * String helpers centred on StringUtil. StringUtil is a builder that points at either its own
 * string or a caller's string, and forwards member calls to static helpers working on that string.
 * The static helpers cover trimming, replacing and printf-style appending. They also provide a
 * MurmurHash3 32-bit hash and UTF-8 character walking by lead bytes, plus tokenising, word
 * counting and a rough syllable splitter driven by hashed letter sets. load reads lines from plain
 * files, or from files scrambled by Encryptor.
 */
#include "StringUtil.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <locale>
#include <set>
#include <sstream>
#include <stdexcept>

#include "Encryptor.h"
#include "LumivexLog.h"

namespace Lumivex {
namespace Utilities {

namespace Charset {
const std::string UTF8 = "UTF-8";
const std::string KOREAN = "CP949";
}  // namespace Charset

namespace {

// Every printable ASCII punctuation mark except the double quote.
const char kSymbols[] = "~!@#$%^&*()_+|`-=\\[];'./,{}:<>?";

// Two U+FFFD replacement characters: the lists were made from text in which
// some letters had been lost to the replacement character.
const char kReplacementPair[] = "\xEF\xBF\xBD\xEF\xBF\xBD";

using HashSet = std::set<unsigned>;

// The sets hold hashes, not strings, so membership is decided by the 32-bit hash with seed 0
// alone.
HashSet hashWords(std::initializer_list<const char*> words) {
  HashSet set;
  for (const char* word : words) set.insert(StringUtil::murmur3_32(word, 0));
  return set;
}

// Number of bytes announced by a lead byte, 0 for a byte that starts nothing.
int sequenceLength(unsigned char byte) {
  // Example: 0xEA, the lead byte of most Korean syllables, has top four bits 1110 and gives 3.
  // Continuation bytes 0x80 to 0xBF and bytes from 0xF8 up give 0.
  if (byte < 0x80) return 1;
  if ((byte & 0xE0) == 0xC0) return 2;
  if ((byte & 0xF0) == 0xE0) return 3;
  if ((byte & 0xF8) == 0xF0) return 4;
  return 0;
}

bool isCharStart(const std::string& s, size_t pos) {
  return sequenceLength(static_cast<unsigned char>(s[pos])) != 0;
}

// The character starting at `pos`, cut off at the end of the text.
std::string characterAt(const std::string& s, size_t pos) {
  size_t length = sequenceLength(static_cast<unsigned char>(s[pos]));
  // A stray byte is returned on its own. substr clips a sequence that runs past the end of the
  // text.
  if (length == 0) length = 1;
  return s.substr(pos, length);
}

template <typename Value>
StringUtil appendFormatted(std::string& s, const char* conversion, int width, int precision,
                           size_t allowance, Value value) {
  // Example: width 5 with "d" gives "%5d", so 42 appends "   42". The buffer allows the format's
  // length, plus 100, plus `allowance`, and snprintf cuts off anything longer.
  const std::string format = StringUtil::makeFormat(width, precision, conversion);
  std::vector<char> buffer(format.size() + 100 + allowance, '\0');
  std::snprintf(buffer.data(), buffer.size(), format.c_str(), value);
  s.append(buffer.data());  // up to the first zero byte
  // The returned builder points at `s` itself, so chained appends keep writing into the same
  // string.
  return StringUtil(s);
}

// `r` must lie in 1..31; callers use 13 and 15.
uint32_t rotl32(uint32_t x, int r) { return (x << r) | (x >> (32 - r)); }

}  // namespace

// ---------------------------------------------------------------- builder

StringUtil::StringUtil() : target(&own) {}

// The builder does not own `text`; the caller's string must outlive the builder and every builder
// returned from its appends.
StringUtil::StringUtil(std::string& text) : target(&text) {}

// A copy of a builder that uses its own storage points at the copy's own string, not the source's.
// A builder bound to an external string stays bound to that same string.
StringUtil::StringUtil(const StringUtil& other)
    : target(other.target == &other.own ? &own : other.target), own(other.own) {}

StringUtil& StringUtil::operator=(const StringUtil& other) {
  if (this != &other) {
    own = other.own;
    target = other.target == &other.own ? &own : other.target;
  }
  return *this;
}

// Returns a copy; the cast operators below give access to the target string itself.
std::string StringUtil::get() const { return *target; }
StringUtil::operator std::string&() { return *target; }
StringUtil::operator const std::string&() const { return *target; }
StringUtil::operator char const*() const { return target->c_str(); }

// The member appends write into the target. The builder they return points at that same string, so
// for a self-owned builder it must not outlive this one.
StringUtil StringUtil::append(int value, int width) { return append(*target, value, width); }
StringUtil StringUtil::append(short value, int width) { return append(*target, value, width); }
StringUtil StringUtil::append(unsigned int value, int width) {
  return append(*target, value, width);
}
StringUtil StringUtil::append(long long value, int width) { return append(*target, value, width); }
StringUtil StringUtil::append(double value, int width, int precision) {
  return append(*target, value, width, precision);
}
StringUtil StringUtil::append(float value, int width, int precision) {
  return append(*target, value, width, precision);
}
StringUtil StringUtil::append(char value, int width) { return append(*target, value, width); }
StringUtil StringUtil::append(bool value, int width) { return append(*target, value, width); }
StringUtil StringUtil::append(const void* value, int width) {
  return append(*target, value, width);
}
StringUtil StringUtil::append(const char* value, int width, int precision) {
  return append(*target, value, width, precision);
}
StringUtil StringUtil::append(const std::string& value, int width, int precision) {
  return append(*target, value, width, precision);
}

// The trim members return new strings and leave the target unchanged; replace, by contrast, edits
// the target in place.
std::string StringUtil::ltrim() { return ltrim(*target); }
std::string StringUtil::rtrim() { return rtrim(*target); }
std::string StringUtil::trim() { return trim(*target); }
int StringUtil::replace(const std::string& from, const std::string& to) {
  return replace(*target, from, to);
}
void StringUtil::split(char separator, std::vector<std::string>& out) {
  split(*target, separator, out);
}
std::vector<std::string> StringUtil::tokenize() { return tokenize(*target); }
std::map<std::string, int> StringUtil::bagWords() { return bagWords(*target); }
void StringUtil::getCharactors(std::vector<std::string>& out) { getCharactors(*target, out); }
bool StringUtil::load(std::vector<std::string>& lines, bool encrypted) {
  return load(*target, lines, encrypted);
}

// ---------------------------------------------------------------- classes

bool StringUtil::isspace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Only a one-byte string can count as white space.
bool StringUtil::isspace(const std::string& s) { return s.size() == 1 && isspace(s[0]); }

bool StringUtil::issymbol(const std::string& s) {
  // Substring search: a run such as "()" also matches, and so does an empty string, because find
  // of an empty string returns 0.
  return std::string(kSymbols).find(s) != std::string::npos;
}

// ---------------------------------------------------------------- trimming

std::string StringUtil::ltrim(std::string& s) {
  size_t begin = 0;
  while (begin < s.size() && isspace(s[begin])) ++begin;
  return s.substr(begin);
}

std::string StringUtil::rtrim(std::string& s) {
  size_t end = s.size();
  while (end > 0 && isspace(s[end - 1])) --end;
  return s.substr(0, end);
}

std::string StringUtil::trim(std::string& s) {
  std::string right = rtrim(s);
  return ltrim(right);
}

int StringUtil::replace(std::string& s, const std::string& from, const std::string& to) {
  // An empty pattern would match at every position, so it replaces nothing and returns 0.
  if (from.empty()) return 0;
  std::string result;
  int count = 0;
  size_t start = 0;
  // Matches are taken left to right without overlap, and replacement text is never searched again.
  // Example: in "aaa", "aa" becomes "b" once, giving "ba" and a count of 1.
  for (size_t found = s.find(from); found != std::string::npos; found = s.find(from, start)) {
    result.append(s, start, found - start);
    result.append(to);
    start = found + from.size();
    ++count;
  }
  result.append(s, start, std::string::npos);
  s.swap(result);
  return count;
}

// ---------------------------------------------------------------- formatting

std::string StringUtil::makeFormat(int width, int precision, const char* conversion) {
  std::string format = "%";
  // A width of 0 is left out, and a negative width gives left alignment. Example: (-6, 2, "lf")
  // gives "%-6.2lf".
  if (width != 0) format += std::to_string(width);
  // A negative precision leaves the precision out.
  if (precision >= 0) format += "." + std::to_string(precision);
  format += conversion;
  return format;
}

StringUtil StringUtil::append(std::string& s, int value, int width) {
  // The allowance of 11 covers the longest int text, such as "-2147483648".
  return appendFormatted(s, "d", width, -1, 11, value);
}

StringUtil StringUtil::append(std::string& s, short value, int width) {
  return appendFormatted(s, "d", width, -1, 6, static_cast<int>(value));
}

StringUtil StringUtil::append(std::string& s, unsigned int value, int width) {
  return appendFormatted(s, "u", width, -1, 11, value);
}

StringUtil StringUtil::append(std::string& s, long long value, int width) {
  return appendFormatted(s, "lld", width, -1, 19, value);
}

StringUtil StringUtil::append(std::string& s, double value, int width, int precision) {
  return appendFormatted(s, "lf", width, precision, 20, value);
}

StringUtil StringUtil::append(std::string& s, float value, int width, int precision) {
  return appendFormatted(s, "f", width, precision, 20, static_cast<double>(value));
}

StringUtil StringUtil::append(std::string& s, char value, int width) {
  return appendFormatted(s, "c", width, -1, 1, static_cast<int>(value));
}

// Appends "true" or "false"; the width is ignored.
StringUtil StringUtil::append(std::string& s, bool value, int /*width*/) {
  s.append(value ? "true" : "false");
  return StringUtil(s);
}

StringUtil StringUtil::append(std::string& s, const void* value, int /*width*/) {
  // The pointer is written as a decimal number, right-aligned in 20 columns.
  return appendFormatted(s, "llu", 20, -1, 19,
                         static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(value)));
}

StringUtil StringUtil::append(std::string& s, const char* value, int width, int precision) {
  // A null text appends nothing. A precision of 0 means no precision, so the whole text is
  // written.
  if (value == nullptr) return StringUtil(s);
  return appendFormatted(s, "s", width, precision > 0 ? precision : -1, std::strlen(value), value);
}

StringUtil StringUtil::append(std::string& s, const std::string& value, int /*width*/,
                              int precision) {
  // The width is ignored. A positive precision cuts the value to that many bytes, which can split
  // a UTF-8 character.
  if (precision > 0 && static_cast<size_t>(precision) < value.size()) {
    s.append(value, 0, static_cast<size_t>(precision));
  } else {
    s.append(value);
  }
  return StringUtil(s);
}

// ---------------------------------------------------------------- hashing

unsigned StringUtil::murmur3_32(const char* data, unsigned length, unsigned seed) {
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(data);
  const uint32_t c1 = 0xcc9e2d51;
  const uint32_t c2 = 0x1b873593;
  uint32_t h = seed;
  const unsigned blocks = length / 4;
  for (unsigned i = 0; i < blocks; ++i) {
    const uint8_t* p = bytes + i * 4;
    uint32_t k = uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) |
                 (uint32_t(p[3]) << 24);
    k *= c1;
    k = rotl32(k, 15);
    k *= c2;
    h ^= k;
    h = rotl32(h, 13);
    h = h * 5 + 0xe6546b64;
  }
  const uint8_t* tail = bytes + blocks * 4;
  uint32_t k = 0;
  // The 1 to 3 leftover bytes are mixed once; cases fall through so that each byte lands in its
  // lane.
  switch (length & 3) {
    case 3:
      k ^= uint32_t(tail[2]) << 16;
      [[fallthrough]];
    case 2:
      k ^= uint32_t(tail[1]) << 8;
      [[fallthrough]];
    case 1:
      k ^= tail[0];
      k *= c1;
      k = rotl32(k, 15);
      k *= c2;
      h ^= k;
  }
  // The final avalanche, folding in the length and then alternating shifts and multiplications.
  h ^= length;
  h ^= h >> 16;
  h *= 0x85ebca6b;
  h ^= h >> 13;
  h *= 0xc2b2ae35;
  h ^= h >> 16;
  return h;
}

unsigned StringUtil::murmur3_32(const std::string& s, unsigned seed) {
  return murmur3_32(s.data(), static_cast<unsigned>(s.size()), seed);
}

// ---------------------------------------------------------------- UTF-8

int StringUtil::getLength(const std::string& s) {
  // Counts lead bytes only. Example: "a한" is 1 + 3 bytes and gives 2; stray continuation bytes add
  // nothing.
  int count = 0;
  for (size_t i = 0; i < s.size();) {
    int length = sequenceLength(static_cast<unsigned char>(s[i]));
    if (length == 0) {
      ++i;
    } else {
      ++count;
      i += static_cast<size_t>(length);
    }
  }
  return count;
}

int StringUtil::getPreviousChar(const std::string& s, int pos, std::string& out) {
  if (s.empty()) {
    out.clear();
    return 0;
  }
  // `pos` is clamped into 0..size-1, then the scan walks back to the nearest lead byte at or
  // before it. When none exists, the scan stops at index 0 and that byte is returned.
  size_t p = pos < 0 ? 0 : static_cast<size_t>(pos);
  if (p >= s.size()) p = s.size() - 1;
  while (p > 0 && !isCharStart(s, p)) --p;
  out = characterAt(s, p);
  return static_cast<int>(p);
}

int StringUtil::getNextChar(const std::string& s, int pos, std::string& out) {
  // The scan includes `pos` itself. When no lead byte follows, `out` is empty and the text's size
  // is returned.
  size_t p = pos < 0 ? 0 : static_cast<size_t>(pos);
  while (p < s.size() && !isCharStart(s, p)) ++p;
  if (p >= s.size()) {
    out.clear();
    return static_cast<int>(s.size());
  }
  out = characterAt(s, p);
  return static_cast<int>(p);
}

bool StringUtil::isMultibyteChar(const std::string& s) {
  return !s.empty() && sequenceLength(static_cast<unsigned char>(s[0])) > 1;
}

bool StringUtil::getPreviousToken(const std::string& text, int& pos, std::string& token,
                                  int limit) {
  // Returns false, leaving pos and token unchanged, when there is nothing before `pos` or the
  // limit is already reached.
  if (pos <= 0 || pos <= limit) return false;
  std::string word;
  bool seenNonBlank = false;
  // Walks back one character at a time. Blanks before the first non-blank character are collected,
  // and scanning stops at the first blank or symbol after it. Symbols never enter the word.
  // Example: "hi there" with pos 8 and limit 0 yields "there", with pos left at 2, the index of
  // the blank. When the first character met is a symbol, the loop stops at once with an empty
  // token.
  for (;;) {
    std::string character;
    pos = getPreviousChar(text, pos - 1, character);
    const bool blank = isspace(character);
    const bool symbol = issymbol(character);
    if (!blank) seenNonBlank = true;
    if (!symbol) word.insert(0, character);
    if (pos <= limit) break;
    if (seenNonBlank && (blank || symbol)) break;
  }
  // Only leading blanks are removed, so trailing blanks collected before the word stay in the
  // token.
  token = ltrim(word);
  return true;
}

void StringUtil::getCharactors(const std::string& s, std::vector<std::string>& out) {
  out.clear();
  for (size_t i = 0; i < s.size();) {
    int length = sequenceLength(static_cast<unsigned char>(s[i]));
    // Bytes that start no character are dropped from the output.
    if (length == 0) {
      ++i;
      continue;
    }
    out.push_back(s.substr(i, static_cast<size_t>(length)));
    i += static_cast<size_t>(length);
  }
}

// ---------------------------------------------------------------- misc

bool StringUtil::convert(std::string& /*text*/, const std::string& /*from*/,
                         const std::string& /*to*/) {
  lumivex_print_log(LogError, __FILE__, "Method is not supported for nerova");
  return false;
}

// ASCII letters only; UTF-8 bytes are left as they are.
std::string StringUtil::toLower(const std::string& s) {
  std::string lower = s;
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

bool StringUtil::startWith(const std::string& text, const std::string& prefix) {
  // An empty prefix always matches.
  return prefix.size() <= text.size() && text.compare(0, prefix.size(), prefix) == 0;
}

bool StringUtil::contains(const std::string& s, const std::string& part) {
  // An empty part is always found.
  return s.find(part) != std::string::npos;
}

double StringUtil::StringToDouble(const std::string& s) {
  if (s.empty()) {
    lumivex_print_log(LogError, __FILE__, "str is empty");
    return 0.0;
  }
  // Leading white space is skipped, and only the first number is read. Example: "3.5abc" returns
  // 3.5, while "abc" throws runtime_error carrying the text.
  std::istringstream stream(s);
  double value = 0.0;
  if (!(stream >> value)) {
    lumivex_print_log(LogError, __FILE__, "runtime error");
    throw std::runtime_error(s);
  }
  return value;
}

void StringUtil::split(const std::string& text, char separator, std::vector<std::string>& out) {
  // Empty fields between separators are kept, but a trailing separator adds no final empty field.
  // Example: "a,,b," gives "a", "", "b". `out` is appended to, not cleared.
  std::istringstream stream(text);
  std::string field;
  while (std::getline(stream, field, separator)) out.push_back(field);
}

std::vector<std::string> StringUtil::tokenize(const std::string& text) {
  std::istringstream stream(text);
  stream.imbue(std::locale::classic());  // white space of the C locale, whatever the host set
  std::vector<std::string> words;
  std::string word;
  while (stream >> word) words.push_back(word);
  return words;
}

std::map<std::string, int> StringUtil::bagWords(const std::string& text) {
  std::map<std::string, int> bag;
  for (const std::string& word : tokenize(text)) ++bag[word];
  return bag;
}

void StringUtil::removeUtf8Bom(std::string& s) {
  if (s.size() >= 3 && s.compare(0, 3, "\xEF\xBB\xBF") == 0) s.erase(0, 3);
}

bool StringUtil::isConsonant(const std::string& s) {
  // ASCII consonants, with y treated only as a vowel, plus the pair of replacement characters.
  static const HashSet set = hashWords(
      {"b", "c", "d", "f", "g", "h", "j", "k", "l", "m", "n", "p", "q", "r", "s", "t", "v", "w",
       "x", "z", "B", "C", "D", "F", "G", "H", "J", "K", "L", "M", "N", "P", "Q", "R", "S", "T",
       "V", "W", "X", "Z", kReplacementPair});
  return set.count(murmur3_32(s, 0)) != 0;
}

bool StringUtil::isVowel(const std::string& s) {
  static const HashSet set =
      hashWords({"a", "e", "i", "o", "u", "y", "A", "E", "I", "O", "U", "Y", kReplacementPair});
  return set.count(murmur3_32(s, 0)) != 0;
}

bool StringUtil::isNegation(const std::string& s) {
  static const HashSet set = hashWords({"not", "Not", "NOT", "no", "No", "NO", kReplacementPair});
  return set.count(murmur3_32(s, 0)) != 0;
}

// Splits the UTF-8 characters into rough syllables. A consonant is held back until a vowel decides
// whether it opens the next syllable. Returns false only when the text holds no character.
bool StringUtil::splitSyllable(const std::string& s, std::vector<std::string>& out) {
  out.clear();
  std::vector<std::string> characters;
  getCharactors(s, characters);
  if (characters.empty()) return false;

  std::string syllable;
  std::string held;  // consonant held back for the next vowel; empty when none
  bool atBoundary = true;
  for (const std::string& c : characters) {
    if (c == " ") {
      atBoundary = true;
      if (!syllable.empty()) {
        out.push_back(syllable);
        syllable.clear();
      }
    } else if (isVowel(c)) {
      // The vowel closes the previous syllable and starts a new one with the held consonant.
      // Example: "banana" gives "ba", "na", "na".
      if (!syllable.empty() && !atBoundary) {
        out.push_back(syllable);
        syllable.clear();
      }
      syllable += held;
      syllable += c;
      atBoundary = false;
      held.clear();
    } else if (isConsonant(c)) {
      syllable += held;
      held = c;
    } else {
      // Any other character flushes the pending syllable and is then emitted on its own.
      syllable += held;
      if (!syllable.empty()) {
        out.push_back(syllable);
        syllable.clear();
        atBoundary = false;
      }
      out.push_back(c);
      held.clear();
    }
  }
  if (!syllable.empty()) out.push_back(syllable);
  return true;
}

// ---------------------------------------------------------------- loading

bool StringUtil::load(const std::string& path, std::vector<std::string>& lines, bool encrypted) {
  lumivex_print_log(LogDebug, __FILE__, "Loading resource : %s\n", path.c_str());
  if (encrypted) {
    // Uses the default-key Encryptor. A failed read comes back as an empty buffer.
    FileContent content = Encryptor().decryptFile(path);
    if (!content.buffer) {
      lumivex_print_log(LogError, __FILE__, "Load failed : %s\n", path.c_str());
      return false;
    }
    // The text ends at its first zero byte; runs of line feeds count as one
    // separator, so completely empty lines disappear.
    const char* text = content.buffer.get();
    const size_t length = std::strlen(text);
    bool first = true;
    size_t start = 0;
    while (start < length) {
      size_t end = start;
      while (end < length && text[end] != '\n') ++end;
      if (end > start) {
        std::string line(text + start, end - start);
        if (first) removeUtf8Bom(line);
        first = false;
        // Each line is trimmed on the right, which also removes the CR of CRLF endings. Lines are
        // appended to `lines` without clearing it, and only the first kept line loses a byte order
        // mark.
        lines.push_back(rtrim(line));
      }
      start = end + 1;
    }
    return true;
  }

  std::ifstream in(path);
  if (!in.is_open()) {
    lumivex_print_log(LogError, __FILE__, "Load failed : %s\n", path.c_str());
    return false;
  }
  std::string line;
  bool first = true;
  // Unlike the scrambled path, empty lines are kept here as empty strings.
  while (std::getline(in, line)) {
    if (first) removeUtf8Bom(line);
    first = false;
    lines.push_back(rtrim(line));
  }
  return true;
}

}  // namespace Utilities
}  // namespace Lumivex
