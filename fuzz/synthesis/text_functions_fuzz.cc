// The text functions exported by the synthesis utility layer (UTF-8 and UTF-16, lower-casing,
// character types, Hangul, case-insensitive and plain comparisons, tokenizers, locale names)
// over arbitrary bytes. Every text is handed over in a malloc'd block of exactly its size plus
// the terminator, so reads past a text's end are reported.
//
// Input: one parameter byte, then two texts separated by the first zero byte (without one,
// the rest is cut in half).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "fuzz_support.h"
#include "tvxserver/tvx_locale.h"
#include "tvxserver/tvx_unicode.h"
#include "tvxserver/tvx_utility.h"

namespace {

using nerova_fuzz::ExactText;

struct FreeDeleter {
  void operator()(void* p) const { std::free(p); }
};

template <typename T>
std::unique_ptr<T[], FreeDeleter> exact_array(size_t count) {
  T* block = static_cast<T*>(std::calloc(count, sizeof(T)));
  if (block == nullptr) std::abort();
  return std::unique_ptr<T[], FreeDeleter>(block);
}

// The code points of a text (undecodable bytes skipped), zero-terminated, in an exact block.
std::unique_ptr<UNICODE[], FreeDeleter> code_points(const char* text, int length) {
  auto points = exact_array<UNICODE>(static_cast<size_t>(length) + 1);
  int count = 0;
  for (const char* p = text; *p != '\0';) {
    UNICODE cp = 0;
    int size = UTF8_to_UNICODE(&cp, p);
    if (size <= 0) {
      ++p;
      continue;
    }
    if (cp == 0) break;
    points[count++] = cp;
    p += size;
  }
  points[count] = 0;
  return points;
}

// One text alone: decoding, walking, lower-casing, types, Hangul and look-ups.
void one_text(const char* text, unsigned int language) {
  const int length = static_cast<int>(std::strlen(text));
  char character[8];

  for (int i = 0; i < length; ++i) {
    UTF8_GetCharacterSize(text + i);
    UTF8_CopyCharacter_Forward(character, text + i);
  }
  for (int i = 0; i <= length; ++i) UTF8_CopyCharacter_Backward(character, text + i, i);

  for (const char* p = text; *p != '\0';) {
    UNICODE cp = 0;
    int size = UTF8_to_UNICODE(&cp, p);
    if (size <= 0) {
      ++p;
      continue;
    }
    UNICODE lower = UNICODE_GetLowerCase(cp);
    UNICODE folded = cp;
    UNICODE_GetType(&folded, UNICODE_TYPE_FOLD);
    UNICODE_GetType(&lower, 0);
    if (UNICODE_to_UTF8(character, cp) > 6) std::abort();
    uint16_t high = 0, low = 0;
    if (UTF32_to_SURROGATES(&high, &low, cp)) {
      UNICODE back = 0;
      if (!SURROGATES_to_UTF32(&back, high, low) || back != cp) std::abort();
    }
    bHANGUL_SYLLABLES(cp);
    p += size;
  }
  if (UTF8_GetNumberOfUnicodes(text) > length) std::abort();

  auto sizes = exact_array<int>(static_cast<size_t>(length) + 1);
  UTF8_GetSizesOfCharacters(sizes.get(), text, length);
  Utf8StringInfo info = {0, nullptr, nullptr};
  if (UTF8_GetStringInfo(&info, sizes.get(), text, length) == 0 && info.count > length) {
    std::abort();
  }
  std::free(info.positions);
  std::free(info.sizes);

  for (const char* cursor = text; *cursor != '\0';) {
    const char* before = cursor;
    UTF8_GetLowerCase_ISO8859(&cursor, language);
    if (cursor <= before || cursor > text + length) std::abort();
  }
  UnicodeComponents components;
  UNICODE_AnalyzeComponents(text, &components);

  auto jaso = exact_array<char>(3 * static_cast<size_t>(length) + 4);
  HANGUL_SyllableToJaso(jaso.get(), text);
  HANGUL_JasoToSyllable(jaso.get(), text);
  auto units = exact_array<uint16_t>(static_cast<size_t>(length) + 1);
  HANGUL_Utf8ToJaso(units.get(), text, length);

  LOCALE_GetLanguageName(text);
  LOCALE_GetContryName(text);
  LOCALE_GetTTSLanguage(text);
  LOCALE_GetDefaultLocales(text);
  unsigned int number = 0;
  SetToUINT_String(&number, text);
  STRLCHR(text, 'a');
  STRRCHR(text, ' ');
  std::free(STRDUP(text));
  std::free(STRNDUP(text, length));
}

// Two texts against each other.
void two_texts(const ExactText& a, const ExactText& b, int count) {
  const int la = static_cast<int>(a.length());
  const int lb = static_cast<int>(b.length());
  STRICMP(a.get(), b.get());
  STRICMP(b.get(), a.get());
  STRNICMP(a.get(), b.get(), count);
  STRILSTR(a.get(), la, b.get(), lb);
  STRIRSTR(a.get(), la, b.get(), lb);
  STRCMP(a.get(), b.get());
  STRNCMP(a.get(), b.get(), count);
  _STRSTR(a.get(), b.get());
  NSTRCMP(a.get(), la, b.get(), lb);
  MEMCMP(a.get(), static_cast<int>(a.size()), b.get(), static_cast<int>(b.size()));
  std::free(STRDUP_MERGE(a.get(), la, b.get(), lb));
  char locale[16];
  LOCALE_SetLocale(locale, a.get(), b.get());
  UNICODE_STRCMP(code_points(a.get(), la).get(), code_points(b.get(), lb).get());
}

// The tokenizers cut a copy of the text in place.
void tokenize(const ExactText& text, char separator) {
  ExactText copy(reinterpret_cast<const uint8_t*>(text.get()), text.size());
  for (char* token = STRTOK(copy.get(), separator); token != nullptr; token = STRTOK(nullptr, separator)) {
  }
  ExactText copy2(reinterpret_cast<const uint8_t*>(text.get()), text.size());
  int length = 0;
  for (char* token = STRTOKEX(copy2.get(), &length, separator); token != nullptr;
       token = STRTOKEX(nullptr, &length, separator)) {
    if (length < 0 || static_cast<size_t>(length) > text.size()) std::abort();
  }
  ExactText copy3(reinterpret_cast<const uint8_t*>(text.get()), text.size());
  for (char* token = STRTOK2(copy3.get(), separator, ' '); token != nullptr;
       token = STRTOK2(nullptr, separator, ' ')) {
  }
}

// The input's bytes as 16-bit units: surrogate pairs and the unit copies.
void units(const uint8_t* data, size_t size) {
  const size_t count = size / 2;
  auto text = exact_array<unsigned short>(count + 1);
  for (size_t i = 0; i < count; ++i) {
    text[i] = static_cast<unsigned short>(data[2 * i] | data[2 * i + 1] << 8);
    if (i > 0) {
      UNICODE cp = 0;
      SURROGATES_to_UTF32(&cp, text[i - 1], text[i]);
    }
  }
  std::free(WZNDUP(text.get(), static_cast<int>(count)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  nerova_fuzz::InputReader input(data, size);
  const uint8_t parameter = input.byte();
  const uint8_t* rest = input.rest();
  const size_t remaining = input.remaining();
  const uint8_t* zero = static_cast<const uint8_t*>(std::memchr(rest, 0, remaining));
  const size_t size_a = zero != nullptr ? static_cast<size_t>(zero - rest) : remaining / 2;
  const uint8_t* b_start = zero != nullptr ? zero + 1 : rest + size_a;
  ExactText a(rest, size_a);
  ExactText b(b_start, static_cast<size_t>(rest + remaining - b_start));

  // Language identifiers: plain, KOI8-U, two with ISO-8859-2 letters, two others.
  static const unsigned int kLanguages[] = {0x100, 0x1900, 0x0E00, 0x1100, 0x700, 0x1000};
  const unsigned int language = kLanguages[parameter % 6];
  one_text(a.get(), language);
  one_text(b.get(), language);
  two_texts(a, b, static_cast<int8_t>(parameter));
  tokenize(a, static_cast<char>(parameter & 0x7F));
  units(rest, remaining);
  return 0;
}
