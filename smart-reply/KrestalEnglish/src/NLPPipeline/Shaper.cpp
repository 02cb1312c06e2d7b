/*
 * Computes one integer shape class per token from its bytes and adds it at the SHAPE position. The
 * tests run in a fixed order, and the first one that holds decides the class.
 */
#include "NLPPipeline/Shaper.h"

namespace qzu {
namespace vrmal {
namespace oxa {

namespace {
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_upper(char c) { return c >= 'A' && c <= 'Z'; }
bool is_lower(char c) { return c >= 'a' && c <= 'z'; }
}  // namespace

void Shaper::run(TokenFactory*, TokenDoc_ptr doc) const {
  for (Token* token : doc->tokens) {
    token->add_feature_value(FeatureSet::SHAPE, determineTokenShape(doc->text, token));
  }
}

int Shaper::determineTokenShape(const std::string& text, Token* const& token) const {
  // substr throws std::out_of_range for a begin past the end (a negative one included).
  const std::string bytes = text.substr(static_cast<size_t>(token->begin),
                                        static_cast<size_t>(token->end - token->begin));
  const size_t n = bytes.size();
  // An empty token gets 0.
  if (n == 0) return 0;

  bool has_digit = false;
  bool numeric = true;
  bool all_digits = true;
  for (size_t i = 0; i < n; ++i) {
    const char c = bytes[i];
    if (is_digit(c)) {
      has_digit = true;
      continue;
    }
    all_digits = false;
    const bool separator = c == ',' || c == '.';
    const bool sign = i == 0 && (c == '+' || c == '-');
    if (!separator && !sign) numeric = false;
  }
  // Pure digit strings: "42" gives 1, "2024" gives 2, "12345" gives 3.
  if (all_digits) return n <= 3 ? 1 : (n == 4 ? 2 : 3);
  // Digits mixed only with commas, dots and a leading sign: "-3.5" and "1,000" give 4. In "3-5"
  // the dash is not first, so it is not numeric.
  if (has_digit && numeric) return 4;

  bool dash = false, dot = false, any_upper = false, any_lower = false;
  for (char c : bytes) {
    dash = dash || c == '-';
    dot = dot || c == '.';
    any_upper = any_upper || is_upper(c);
    any_lower = any_lower || is_lower(c);
  }
  const bool first_upper = is_upper(bytes[0]);
  const bool d = has_digit;

  // Two bytes, upper first, with a dot: "J." gives 5.
  if (dot && first_upper && n == 2) return 5;
  // Upper letters and dots without digits: "U.S." gives 6.
  if (any_upper && !any_lower && !d && dot) return 6;
  if (d && dash) {
    // "3-5" gives 7. Digit-and-dash cases that fit none of these three, such as "a-B1", fall
    // through to the tests below.
    if (!any_upper && !any_lower) return 7;
    if (first_upper && any_lower) return 8;
    if (any_upper && !any_lower) return 12;
  } else {
    if (first_upper && any_lower && d) return 9;
    if (first_upper && any_lower && dash) return 10;
    // "Hello" gives 11.
    if (first_upper && any_lower) return 11;
    if (any_upper && !any_lower && d) return 13;
    // "ABC" gives 14.
    if (any_upper && !any_lower) return 14;
  }
  if (!any_upper && any_lower && d && dash) return 15;
  if (!any_upper && any_lower && d) return 16;
  if (!any_upper && any_lower && dash) return 17;
  // "hello" gives 18.
  if (!any_upper && any_lower) return 18;
  if (any_upper && any_lower && d) return 19;
  if (any_upper && any_lower) return 20;
  // Digits with other symbols only: "1/2" gives 21.
  if (!any_lower && d) return 21;
  // Everything else, such as "!?", "-" or non-ASCII bytes alone, gets 22.
  return 22;
}

}  // namespace oxa
}  // namespace vrmal
}  // namespace qzu
