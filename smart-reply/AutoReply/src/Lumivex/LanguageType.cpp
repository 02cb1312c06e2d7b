/*
 * Maps each LanguageType to a name text and a code text through two parallel tables indexed by the
 * enum value. It also turns locale codes and name or code texts back into values, and tells Korean
 * from English by the UTF-8 bytes of a text. The lookup map of languageTypeFromString is filled
 * lazily by initLangMap from the same two tables.
 */
#include "Lumivex/LanguageType.h"

#include <cstdint>

namespace Lumivex {

namespace {

// Must equal the number of enum values and the length of both tables, because checkedIndex and
// initLangMap index the tables with it.
const int kLanguageCount = 9;

const std::string kNames[kLanguageCount] = {"UNKNOWN", "ENGLISH", "KOREAN",  "FRENCH", "ITALIAN",
                                            "RUSSIAN", "GERMAN",  "SPANISH", "CHINESE"};
const std::string kCodes[kLanguageCount] = {"UNKNOWN", "EN", "KR", "FR", "IT",
                                            "RU",      "DE", "ES", "ZN"};

// Any out-of-range value falls back to index 0 (UNKNOWN), so the table reads stay inside the
// arrays; for example, 9 or -1 both give 0.
int checkedIndex(LanguageType t) {
  int i = static_cast<int>(t);
  return (i >= 0 && i < kLanguageCount) ? i : 0;
}

}  // namespace

const std::string& languageString(LanguageType t) { return kNames[checkedIndex(t)]; }

const std::string& languageCode(LanguageType t) { return kCodes[checkedIndex(t)]; }

LanguageType languageTypeFromCode(const std::string& code) {
  if (code == "en_US") return ENGLISH;
  if (code == "ko_KR") return KOREAN;
  if (code == "fr_FR") return FRENCH;
  if (code == "es_ES") return SPANISH;
  return UNKNOWN;
}

LanguageType languageTypeFromString(const std::string& s) {
  // Filled on first use and only read afterwards; the host calls from one thread at a time.
  static std::map<std::string, LanguageType> names;
  if (names.empty()) initLangMap(names);
  auto found = names.find(s);
  return found == names.end() ? UNKNOWN : found->second;
}

LanguageType getLanguageType(const std::string& t) {
  // `i + 2 < size` keeps all three bytes of a candidate sequence inside the text, so a text
  // shorter than three bytes always gives ENGLISH.
  for (size_t i = 0; i + 2 < t.size(); ++i) {
    uint32_t b0 = static_cast<unsigned char>(t[i]);
    // Only a lead byte of the form 1110xxxx starts a three-byte sequence; the continuation bytes
    // are not checked.
    if ((b0 & 0xF0) != 0xE0) continue;
    // Packing the three bytes into one 24-bit number makes numeric order follow byte order.
    uint32_t value = (b0 << 16) | (static_cast<unsigned char>(t[i + 1]) << 8) |
                     static_cast<unsigned char>(t[i + 2]);
    // The subtraction is unsigned, so a value below 0xEAB080 wraps to a huge number and fails this
    // single comparison.
    if (value - 0xEAB080u <= 0x16EF30u) return KOREAN;
  }
  return ENGLISH;
}

}  // namespace Lumivex

void initLangMap(std::map<std::string, Lumivex::LanguageType>& m) {
  for (int i = 0; i < Lumivex::kLanguageCount; ++i) {
    auto t = static_cast<Lumivex::LanguageType>(i);
    // UNKNOWN is both a name and a code, so its second emplace changes nothing.
    m.emplace(Lumivex::languageString(t), t);
    m.emplace(Lumivex::languageCode(t), t);
  }
}
