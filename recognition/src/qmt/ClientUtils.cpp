/*
 * Converts bytes to and from Base64 text and builds fixed-width, zero-filled fields around that
 * text. base64_decode reads those fields back by skipping a four-character prefix and the filler.
 * The log helper forwards printf-style lines to the platform log under the library's tag.
 */
#include "ClientUtils.h"

#include <dlog.h>

#include <cstdarg>
#include <stdexcept>

#include "ClientLog.h"

namespace {

const std::string kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZ"
    "abcdefghijklmnopqrstuvwxyz"
    "0123456789+/";
constexpr char kPad = '=';
const std::string kZeroFiller(34, '0');

// True for the characters of the alphabet (ASCII letters, digits, "+" and "/").
bool IsBase64Char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
         c == '+' || c == '/';
}

// Callers check IsBase64Char first, so find always succeeds here and the result is a six-bit value
// from 0 to 63.
unsigned char IndexOf(char c) { return static_cast<unsigned char>(kAlphabet.find(c)); }

}  // namespace

std::string Base64::base64_encode(unsigned char const* bytes, unsigned int length) {
  std::string out;
  // Reserves four characters per started group of three bytes; for example, 5 bytes reserve (5 +
  // 2) / 3 * 4 = 8.
  out.reserve((length + 2) / 3 * 4);
  unsigned int i = 0;
  for (; i + 3 <= length; i += 3) {
    const unsigned char a = bytes[i], b = bytes[i + 1], c = bytes[i + 2];
    out += kAlphabet[a >> 2];
    out += kAlphabet[((a & 0x03) << 4) | (b >> 4)];
    out += kAlphabet[((b & 0x0f) << 2) | (c >> 6)];
    out += kAlphabet[c & 0x3f];
  }
  const unsigned int left = length - i;
  // A tail of one or two bytes is completed with zero bits; for example, "Ma" (77, 97) yields
  // indexes 19, 22 and 4 and then a pad, giving "TWE=".
  if (left > 0) {
    const unsigned char a = bytes[i];
    const unsigned char b = left == 2 ? bytes[i + 1] : 0;
    out += kAlphabet[a >> 2];
    out += kAlphabet[((a & 0x03) << 4) | (b >> 4)];
    if (left == 2) {
      out += kAlphabet[(b & 0x0f) << 2];
    } else {
      out += kPad;
    }
    out += kPad;
  }
  return out;
}

std::string Base64::base64_encode(const std::string& text) {
  return base64_encode(reinterpret_cast<unsigned char const*>(text.data()),
                       static_cast<unsigned int>(text.size()));
}

std::string Base64::base64_encode_utterance(std::string text) { return base64_encode(text); }

std::string Base64::base64_encode_padding(std::string text, int width, std::string prefix) {
  const std::string encoded = base64_encode(text);
  // A negative width would be a field of some four billion characters: no field at all.
  if (width < 0) return std::string();
  const std::size_t fieldWidth = static_cast<unsigned int>(width);
  if (fieldWidth < encoded.size()) return std::string();

  std::string field(prefix.c_str());  // up to the prefix's first NUL
  field += kZeroFiller;
  // Growing pads with NUL and shrinking cuts the prefix and filler; for example, prefix "AB",
  // width 40 and text "hi" give "AB", 34 zeros, then "aGk=" written over the four added places.
  field.resize(fieldWidth, '\0');
  field.replace(fieldWidth - encoded.size(), encoded.size(), encoded);
  return field;
}

std::string Base64::base64_decode(const std::string& text) {
  if (text.size() < 4) {
    throw std::out_of_range("base64_decode: text shorter than its 4-character prefix");
  }
  // Starts after the first four characters; for "AB", 34 zeros and "aGk=" it skips "AB00", then
  // the remaining zeros, and lands on "a".
  std::size_t pos = text.find_first_not_of('0', 4);
  std::string out;
  if (pos == std::string::npos) return out;

  unsigned char group[4];
  int filled = 0;
  for (; pos < text.size(); ++pos) {
    const char c = text[pos];
    // Any NUL filler left in a wide field ends the data the same way a pad does.
    if (c == kPad || !IsBase64Char(c)) break;
    group[filled++] = IndexOf(c);
    if (filled == 4) {
      out += static_cast<char>((group[0] << 2) | (group[1] >> 4));
      out += static_cast<char>(((group[1] & 0x0f) << 4) | (group[2] >> 2));
      out += static_cast<char>(((group[2] & 0x03) << 6) | group[3]);
      filled = 0;
    }
  }
  // k leftover characters give k - 1 bytes.
  if (filled >= 2) out += static_cast<char>((group[0] << 2) | (group[1] >> 4));
  // For "aGk=" three characters remain (26, 6, 36), giving bytes 104 and 105, that is "hi".
  if (filled == 3) out += static_cast<char>(((group[1] & 0x0f) << 4) | (group[2] >> 2));
  return out;
}

void SHL_Log::shl_log_print(shl_log_priority priority, const char* /*tag*/, const char* format,
                            ...) {
  va_list args;
  va_start(args, format);
  // The priority is cast straight across, relying on shl_log_priority using the log service's own
  // numbers.
  dlog_vprint(static_cast<log_priority>(priority), ZR9ASR_LOG_TAG, format, args);
  va_end(args);
}
