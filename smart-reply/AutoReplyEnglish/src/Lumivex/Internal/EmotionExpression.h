// EmotionExpression: one compiled regular expression of the emotion features.
//
// The emotion helpers read their expressions from a data file and match them
// in one fixed way: every call passes exactly one capture argument (group 1),
// so an expression without a capturing group, an empty expression and one that
// does not compile all match nothing. Two kinds of call are offered:
//  - a consuming search, which finds the first match in the rest of the text
//    and continues after its end, until nothing more matches;
//  - a partial match, which asks whether the expression matches anywhere.
//
// An expression from a file may match the empty text. A consuming search that
// finds a match consuming nothing would never advance, so such a match ends
// the search and is not counted.
#ifndef LUMIVEX_INTERNAL_EMOTION_EXPRESSION_H
#define LUMIVEX_INTERNAL_EMOTION_EXPRESSION_H

#include <functional>
#include <string>

#include <re2/re2.h>

namespace Lumivex {
namespace Internal {

class EmotionExpression {
 public:
  // Compiled once, with RE2's default options.
  explicit EmotionExpression(const std::string& pattern);

  EmotionExpression(const EmotionExpression&) = delete;
  EmotionExpression& operator=(const EmotionExpression&) = delete;

  // Runs the consuming search over `text`, calling `onMatch` with the text of
  // group 1 of each match (empty when the group took no part), in text order.
  // Returns the number of matches.
  int forEachMatch(const std::string& text,
                   const std::function<void(const std::string& group)>& onMatch) const;

  // The number of matches of the consuming search over `text`.
  int countMatches(const std::string& text) const;

  // True when the first step of a consuming search finds a match in `text`.
  bool findsMatch(const std::string& text) const;

  // True when the expression matches anywhere in `text`.
  bool partialMatch(const std::string& text) const;

 private:
  RE2 re_;
};

}  // namespace Internal
}  // namespace Lumivex

#endif  // LUMIVEX_INTERNAL_EMOTION_EXPRESSION_H
