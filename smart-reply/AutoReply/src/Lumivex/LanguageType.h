#ifndef LUMIVEX_AUTOREPLY_LANGUAGE_TYPE_H
#define LUMIVEX_AUTOREPLY_LANGUAGE_TYPE_H

#include <map>
#include <string>

namespace Lumivex {

// Languages the engines know. Each value has a name text and a code text (see languageString and
// languageTypeFromString).
enum LanguageType : int {
  UNKNOWN = 0,
  ENGLISH = 1,
  KOREAN = 2,
  FRENCH = 3,
  ITALIAN = 4,
  RUSSIAN = 5,
  GERMAN = 6,
  SPANISH = 7,
  CHINESE = 8,
};

// The name text of `t` ("ENGLISH" for ENGLISH). `t` must be 0 to 8; any other value gives the name
// of UNKNOWN.
const std::string& languageString(LanguageType t);

// The code text of `t` ("EN" for ENGLISH; "ZN" for CHINESE). Same range rule as languageString.
const std::string& languageCode(LanguageType t);

// "en_US", "ko_KR", "fr_FR" and "es_ES" (exactly) give their language; anything else UNKNOWN.
LanguageType languageTypeFromCode(const std::string& code);

// Exact lookup among every name text and code text; UNKNOWN when `s` is neither.
LanguageType languageTypeFromString(const std::string& s);

// KOREAN when the text holds a three-byte UTF-8 sequence at or above U+AC00, ENGLISH otherwise.
LanguageType getLanguageType(const std::string& t);

}  // namespace Lumivex

// Fills `m` with (name, value) and (code, value) for every language in ascending value order; a key
// that is already present keeps its first value.
void initLangMap(std::map<std::string, Lumivex::LanguageType>& m);

#endif  // LUMIVEX_AUTOREPLY_LANGUAGE_TYPE_H
