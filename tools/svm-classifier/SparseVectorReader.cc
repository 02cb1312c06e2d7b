/*
 * Turns text lines into labelled sparse examples. nextToken splits a line at blanks, parseWhole
 * converts each half of a number:value pair with std::from_chars, which ignores the process
 * locale, and parseSparseLine builds the example from them. SparseVectorReader::next counts lines,
 * steps over those without an example and keeps the last line's text and any failure message.
 */
#include "SparseVectorReader.h"

#include <charconv>
#include <cmath>

namespace svm_tools {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// The next blank-separated token from `pos`, or an empty view at the end.
std::string_view nextToken(const std::string& line, size_t& pos) {
  while (pos < line.size() && isBlank(line[pos])) ++pos;
  const size_t start = pos;
  while (pos < line.size() && !isBlank(line[pos])) ++pos;
  return std::string_view(line).substr(start, pos - start);
}

template <typename Number>
bool parseWhole(std::string_view text, Number& value) {
  // A leading '+' is dropped because from_chars accepts only '-': "+5" becomes "5", while "+-5"
  // keeps its '+' and fails.
  if (text.size() > 1 && text[0] == '+' && text[1] != '-') text.remove_prefix(1);
  const char* end = text.data() + text.size();
  std::from_chars_result result = std::from_chars(text.data(), end, value);
  // Out-of-range numbers such as 99999999999 fail through ec; trailing text, like ",5" in "1,5",
  // fails through ptr.
  return result.ec == std::errc() && result.ptr == end;
}

}  // namespace

bool parseSparseLine(const std::string& line, SparseExample& example, bool& skip,
                     std::string& error) {
  example.label.clear();
  example.features.clear();
  size_t pos = 0;
  const std::string_view label = nextToken(line, pos);
  skip = label.empty() || label[0] == '#';
  if (skip) return true;
  example.label = std::string(label);
  for (std::string_view token = nextToken(line, pos); !token.empty();
       token = nextToken(line, pos)) {
    const size_t colon = token.find(':');
    if (colon == std::string_view::npos) {
      error = "feature without ':' [" + std::string(token) + "]";
      return false;
    }
    int number = 0;
    if (!parseWhole(token.substr(0, colon), number)) {
      error = "bad feature number [" + std::string(token) + "]";
      return false;
    }
    float value = 0;
    // from_chars also reads "nan" and "inf", which isfinite turns away here.
    if (!parseWhole(token.substr(colon + 1), value) || !std::isfinite(value)) {
      error = "bad feature value [" + std::string(token) + "]";
      return false;
    }
    example.features.emplace_back(number, value);
  }
  return true;
}

bool SparseVectorReader::next(SparseExample& example) {
  while (std::getline(in, text)) {
    ++line;
    bool skip = false;
    std::string reason;
    if (!parseSparseLine(text, example, skip, reason)) {
      message = "line " + std::to_string(line) + ": " + reason;
      return false;
    }
    if (!skip) return true;
  }
  // Cleared so that an empty error() tells the end of the input apart from a malformed line.
  message.clear();
  return false;
}

}  // namespace svm_tools
