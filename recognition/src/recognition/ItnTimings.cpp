/*
 * Rewrites a space-separated list of timing tokens into "start_to_end " pairs shifted by the
 * session's start sequence number. Each token must begin with an integer, followed by a word whose
 * characters from the fifth on begin with a second integer; any token that does not fit is
 * dropped.
 */
#include "ItnTimings.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "AsrLog.h"

bool readLeadingInt(const char* text, int* value, const char** end) {
  errno = 0;
  char* stop = nullptr;
  long v = std::strtol(text, &stop, 10);
  // Fails when no digits were read or the value falls outside int.
  if (stop == text || errno == ERANGE || v < INT_MIN || v > INT_MAX) return false;
  *value = static_cast<int>(v);
  if (end != nullptr) *end = stop;
  return true;
}

std::string replaceITNValues(std::string text, int startSeqNum) {
  ASR_LOGW("replaceITNValues begin %s", text.c_str());
  // A startSeqNum of 3 gives an offset of 20, so the token 5abcd12 becomes "25_to_32 ".
  const long long offset = 10LL * (static_cast<long long>(startSeqNum) - 1);
  std::string out;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t space = text.find(' ', pos);
    std::string token = text.substr(pos, space == std::string::npos ? std::string::npos : space - pos);
    pos = space == std::string::npos ? text.size() : space + 1;
    int a = 0;
    const char* rest = nullptr;
    if (!readLeadingInt(token.c_str(), &a, &rest)) continue;
    // The word after the number, as a stream reads it: past any white
    // space, up to the next.
    while (*rest != '\0' && std::isspace(static_cast<unsigned char>(*rest))) ++rest;
    const char* wordEnd = rest;
    while (*wordEnd != '\0' && !std::isspace(static_cast<unsigned char>(*wordEnd))) ++wordEnd;
    std::string word(rest, wordEnd);
    // A word of exactly four characters leaves nothing to read, so it is dropped as well.
    if (word.empty() || word.size() < 4) continue;
    int b = 0;
    if (!readLeadingInt(word.c_str() + 4, &b, nullptr)) continue;
    out += std::to_string(a + offset);
    out += "_to_";
    out += std::to_string(b + offset);
    out += ' ';
  }
  ASR_LOGW("replaceITNValues end %s", out.c_str());
  return out;
}
