// Seeds of text_functions_fuzz: texts made with the utility layer's own encoder and Hangul
// tables, in the target's layout (parameter byte, text, zero byte, text).
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "tvxserver/tvx_unicode.h"

namespace {

// Encodes each code point with UNICODE_to_UTF8 into an eight-byte buffer and appends exactly as
// many bytes as that call reports, so the text carries the encoder's own forms and no terminator.
std::string utf8(const std::vector<UNICODE>& points) {
  std::string text;
  char character[8];
  for (UNICODE cp : points) text.append(character, UNICODE_to_UTF8(character, cp));
  return text;
}

// Builds the target's layout: one parameter byte, then a, one zero byte, then b; a zero byte
// inside a would move the boundary the fuzzer sees.
std::string pair(char parameter, const std::string& a, const std::string& b) {
  return std::string(1, parameter) + a + std::string(1, '\0') + b;
}

}  // namespace

int main(int argc, char** argv) {
  nerova_fuzz::SeedFolder seeds(argc, argv);
  const std::string latin = utf8({'C', 'a', 'f', 0xC9, ' ', 0x17D, 'a', 'b', 'a'});
  // The same letters as latin in small case, so the pair differs only by case.
  const std::string lower = utf8({'c', 'a', 'f', 0xE9, ' ', 0x17E, 'a', 'b', 'a'});
  seeds.add("latin", pair(3, latin, lower));
  const std::string greek_cyrillic = utf8({0x391, 0x3A9, ' ', 0x416, 0x44F, ' ', 0xFF21, 0x1D400});
  seeds.add("greek-cyrillic", pair(1, greek_cyrillic, "\xD0\x96"));
  std::string hangul = utf8({0xAC00, 0xD7A3, 0x3131, 0x314F});
  // Asks for the simple syllables with indices 0 to 13 and appends only those the table returns,
  // each by its reported byte size.
  for (int i = 0; i < 14; ++i) {
    int size = 0;
    const char* syllable = UNICODE_GetUTF8_HANGUL_SimpleSyllable(i, &size);
    if (syllable != nullptr) hangul.append(syllable, size);
  }
  seeds.add("hangul", pair(5, hangul, "_"));
  seeds.add("locale", pair(2, "English", "usa"));
  seeds.add("numbers-and-tokens", pair(',', "12,345,,6789", "0012"));
  // 0x7FFFFFFF lies above the Unicode range and needs the longest encoder form, 0x10FFFF is the
  // highest code point and 0x10000 the first one needing four bytes.
  seeds.add("six-byte-forms", pair(0, utf8({0x7FFFFFFF, 0x10FFFF, 0x10000}), "\xF0\x9F\x98\x80"));
  return 0;
}
