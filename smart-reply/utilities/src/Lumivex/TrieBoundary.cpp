#include "TrieBoundary.h"

#include <iterator>

#include "StringUtil.h"

namespace Lumivex {

namespace {

std::set<std::string> makeSeparatorSet() {
  // The empty text stands for the start or the end of the text; it is listed
  // twice in the original list, so the set holds 22 distinct strings.
  const char* const entries[] = {
      "",         " ",        "\t",       "\n",       "",         "?",        "~",
      "!",        ",",        ".",        "\u314B",   "\u314E",   "\u3160",   "\u315C",
      "\u3161",   "\u3137",   "\u3131",   "\u3147",   "\u3134",   "\u3148",   "\u3142",
      "\u3157",   "\u315B",
  };
  return std::set<std::string>(std::begin(entries), std::end(entries));
}

// Built when the library is loaded; separatorSet() also covers calls made by
// other static initialisers before that.
[[maybe_unused]] const std::set<std::string>& g_separators = separatorSet();

}  // namespace

const std::set<std::string>& separatorSet() {
  static const std::set<std::string> separators = makeSeparatorSet();
  return separators;
}

bool isSeparator(const std::string& character) { return separatorSet().count(character) != 0; }

std::string normalizeKey(const std::string& key) {
  std::string normalized = key;
  Utilities::StringUtil::replace(normalized, "/", "");
  Utilities::StringUtil::replace(normalized, "~", "");
  return normalized;
}

bool passesBoundary(char mark, const std::string& character) {
  if (mark == '/') return isSeparator(character);
  if (mark == '~') return !isSeparator(character);
  return true;
}

bool passesBoundaries(const std::string& key, const std::string& text, int pos, int length,
                      bool skipStartCheck) {
  if (key.empty()) return true;
  using Utilities::StringUtil;
  if (!skipStartCheck) {
    std::string before;
    if (pos > 0) StringUtil::getPreviousChar(text, pos - 1, before);
    if (!passesBoundary(key.front(), before)) return false;
  }
  std::string after;
  const long long end = static_cast<long long>(pos) + length;
  const long long size = static_cast<long long>(text.size());
  if (end != size && end != size - 1) StringUtil::getNextChar(text, static_cast<int>(end), after);
  return passesBoundary(key.back(), after);
}

}  // namespace Lumivex
