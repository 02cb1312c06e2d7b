/*
 * Wraps one RE2 expression for the emotion features, and an expression that failed to compile
 * matches nothing. forEachMatch drives the consuming search that countMatches reuses. findsMatch
 * and partialMatch each answer a single yes or no.
 */
#include "Lumivex/Internal/EmotionExpression.h"

namespace Lumivex {
namespace Internal {

EmotionExpression::EmotionExpression(const std::string& pattern) : re_(pattern) {}

int EmotionExpression::forEachMatch(
    const std::string& text, const std::function<void(const std::string& group)>& onMatch) const {
  if (!re_.ok()) return 0;
  re2::StringPiece input(text);
  re2::StringPiece group;
  int count = 0;
  while (true) {
    const char* before = input.data();
    const size_t left = input.size();
    // Example: with (a*) on "baa" the leftmost match is empty at position 0, so the loop stops at
    // once and returns 0.
    if (!RE2::FindAndConsume(&input, re_, &group)) break;
    // A match that consumed nothing would be found again at the same place.
    if (input.data() == before && input.size() == left) break;
    ++count;
    if (onMatch) onMatch(std::string(group.data(), group.size()));
  }
  return count;
}

int EmotionExpression::countMatches(const std::string& text) const {
  return forEachMatch(text, nullptr);
}

bool EmotionExpression::findsMatch(const std::string& text) const {
  if (!re_.ok()) return false;
  re2::StringPiece input(text);
  re2::StringPiece group;
  return RE2::FindAndConsume(&input, re_, &group);
}

bool EmotionExpression::partialMatch(const std::string& text) const {
  if (!re_.ok()) return false;
  re2::StringPiece group;
  return RE2::PartialMatch(text, re_, &group);
}

}  // namespace Internal
}  // namespace Lumivex
