/*
 * Implements the emotion text helpers: the regex table read from a tab-separated file, a
 * normaliser, a tokenizer, and extractors that turn match counts into repeated feature names. Each
 * extractor compiles its expressions once at construction and only matches during getFeatures,
 * appending to the caller's list. The two combination extractors read lists that the
 * single-expression extractors filled earlier, so they must run after them.
 */
#include "Lumivex/Internal/EmotionTextFeatures.h"

#include <algorithm>
#include <cmath>
#include <locale>

#include "LumivexLog.h"
#include "StringUtil.h"

namespace Lumivex {
namespace Internal {

using Utilities::StringUtil;

// ---------------------------------------------------------------- regex table

EuropeanEmotionRegexes::EuropeanEmotionRegexes(const std::string& path) {
  // Each key pairs a file key with the member it fills, so one loop handles all ten. The pointers
  // refer to this object and are used only inside the constructor.
  struct Key {
    const char* name;
    std::string* expression;
  };
  const Key keys[] = {
      {"uppercase_regex_txt", &uppercase_},
      {"lowercase_regex_txt", &lowercase_},
      {"elongated_letters_regex_txt", &elongated_letters_},
      {"elongated_punct_regex_txt", &elongated_punct_},
      {"simple_punct_regex_txt", &simple_punct_},
      {"emoticon_regex_txt", &emoticon_},
      {"emoticon_at_the_end_regex_txt", &emoticon_at_the_end_},
      {"person_regex_txt", &person_},
      {"negation_regex_txt", &negation_},
      {"tokenizer_full_regex_txt", &tokenizer_full_},
  };

  std::vector<std::string> lines;
  // An unreadable file returns before the per-key check, so only this one warning is logged and
  // all ten expressions stay empty.
  if (!StringUtil::load(path, lines, false)) {
    lumivex_print_log(LogWarning, __FILE__, "Error during loading regexes. All regexes are empty.");
    return;
  }
  for (const std::string& line : lines) {
    std::vector<std::string> fields;
    StringUtil::split(line, '\t', fields);
    // A key without an expression field leaves the key as it is.
    if (fields.size() < 2) continue;
    for (const Key& key : keys) {
      // Every matching line overwrites the member, so a repeated key keeps its last expression. A
      // line with more fields uses only the second one.
      if (fields[0] == key.name) *key.expression = fields[1];
    }
  }
  // Warns for each key that is still empty after reading, whether it was absent or given an empty
  // expression.
  for (const Key& key : keys) {
    if (key.expression->empty())
      lumivex_print_log(LogWarning, __FILE__, "_%s regex is empty.", key.name);
  }
}

// ---------------------------------------------------------------- normaliser

void EuropeanEmotionTextNormalizer::normalize(const std::string& text, std::string& out) const {
  const auto& ctype = std::use_facet<std::ctype<char>>(std::locale());
  std::string result;
  result.reserve(text.size());
  // Each byte is lower-cased, then dropped when the last two kept bytes already equal it. "Soooo"
  // becomes "soo", and "Aaa" becomes "aa" because the comparison happens after lower-casing.
  for (char c : text) {
    const char lower = ctype.tolower(c);
    const size_t n = result.size();
    if (n >= 2 && result[n - 1] == lower && result[n - 2] == lower) continue;
    result.push_back(lower);
  }
  // Compiled once and shared by every call. Replace removes only the first apostrophe.
  static const RE2 kApostrophe("'");
  RE2::Replace(&result, kApostrophe, "");
  out = result;
}

// ---------------------------------------------------------------- tokenizer

EuropeanEmotionTokenizer::EuropeanEmotionTokenizer(const std::string& expression)
    : expression_(expression) {}

void EuropeanEmotionTokenizer::getFeatures(const std::string& text,
                                           std::vector<std::string>& tokens) const {
  // Empty group values are kept as tokens, appended after whatever the list already holds.
  expression_.forEachMatch(text, [&](const std::string& group) { tokens.push_back(group); });
}

// ---------------------------------------------------------------- single expressions

namespace {

void appendTimes(std::vector<std::string>& out, const char* name, int times) {
  for (int i = 0; i < times; ++i) out.emplace_back(name);
}

bool contains(const std::vector<std::string>& list, const char* name) {
  return std::find(list.begin(), list.end(), name) != list.end();
}

}  // namespace

ElongatedExtractor::ElongatedExtractor(const std::string& lettersExpression,
                                       const std::string& punctuationExpression)
    : letters_(lettersExpression), punctuation_(punctuationExpression) {}

void ElongatedExtractor::getFeatures(const std::string& text, std::vector<std::string>& out) const {
  appendTimes(out, "%%elon_letter", letters_.countMatches(text));
  appendTimes(out, "%%elon_punct", punctuation_.countMatches(text));
}

EmoticonExtractor::EmoticonExtractor(const std::string& emoticonExpression,
                                     const std::string& endExpression)
    : emoticon_(emoticonExpression), end_(endExpression) {}

void EmoticonExtractor::getFeatures(const std::string& text, std::vector<std::string>& out) const {
  appendTimes(out, "%%emoji", emoticon_.countMatches(text));
  appendTimes(out, "%%emoji_end", end_.countMatches(text));
}

NegationExtractor::NegationExtractor(const std::string& negationExpression)
    : negation_(negationExpression) {}

void NegationExtractor::getFeatures(const std::string& text, std::vector<std::string>& out) const {
  // Zero matches add nothing. The count selects at most one of the two names, never both.
  const int count = negation_.countMatches(text);
  if (count == 1) out.emplace_back("%%neg");
  if (count >= 2) out.emplace_back("%%double_neg");
}

UppercaseExtractor::UppercaseExtractor(const std::string& upperExpression,
                                       const std::string& lowerExpression)
    : upper_(upperExpression), lower_(lowerExpression) {}

void UppercaseExtractor::getFeatures(const std::string& text, std::vector<std::string>& out) const {
  // %%uppercase_all depends only on the lower-case expression. Text without a lower-case match,
  // such as empty text, gets it even with no upper-case match. That also makes the upper-case list
  // non-empty for the combination extractors.
  const int count = upper_.countMatches(text);
  appendTimes(out, "%%uppercase", count);
  if (count > 1) out.emplace_back("%%uppercase_double");
  if (!lower_.findsMatch(text)) out.emplace_back("%%uppercase_all");
}

void LenghtExtractor::getFeatures(const std::string& text, std::vector<std::string>& out) const {
  // The exponent 0.33 gives a roughly cube-root scale, truncated. 0 bytes gives %%len_0, 27 bytes
  // gives about 2.97 and so %%len_2, and 64 bytes gives about 3.95 and so %%len_3.
  const int value = static_cast<int>(std::pow(static_cast<double>(text.size()), 0.33));
  out.push_back("%%len_" + std::to_string(value));
}

// ---------------------------------------------------------------- combinations

void UppercaseElongatedExtractor::getFeatures(const std::string& /*text*/,
                                              std::vector<std::string>& out,
                                              const std::vector<std::string>& uppercaseFeatures,
                                              const std::vector<std::string>& elongatedFeatures) const {
  // If either list is empty, nothing is added. Otherwise each elongation kind present adds its
  // combination once, however many times it matched.
  if (uppercaseFeatures.empty() || elongatedFeatures.empty()) return;
  if (contains(elongatedFeatures, "%%elon_punct")) out.emplace_back("%%uppercase_elon_punct");
  if (contains(elongatedFeatures, "%%elon_letter")) out.emplace_back("%%uppercase_elon_letter");
}

void UppercaseNegationExtractor::getFeatures(const std::string& /*text*/,
                                             std::vector<std::string>& out,
                                             const std::vector<std::string>& uppercaseFeatures,
                                             const std::vector<std::string>& negationFeatures) const {
  // Only non-emptiness is checked, so %%uppercase_all alone together with one %%neg already yields
  // %%uppercase_neg.
  if (!uppercaseFeatures.empty() && !negationFeatures.empty()) out.emplace_back("%%uppercase_neg");
}

}  // namespace Internal
}  // namespace Lumivex
