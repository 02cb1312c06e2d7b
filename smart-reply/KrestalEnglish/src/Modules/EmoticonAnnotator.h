// Finds emoticons (":-)", "(:", ";P", "<3", ...) in the text with one fixed pattern and adds a
// token for each, whose id symbol is TokenFactory::emoticon_token.
#ifndef KRESTAL_MODULES_EMOTICON_ANNOTATOR_H
#define KRESTAL_MODULES_EMOTICON_ANNOTATOR_H

#include <utility>
#include <vector>

#include <re2/re2.h>

#include "NLPPipeline/NLPModule.h"

namespace qzu {
namespace vrmal {
namespace oxa {

class EmoticonAnnotator : public NLPModule {
 public:
  // (begin, end) byte offsets, end exclusive, in text order.
  typedef std::vector<std::pair<int, int>> Bounds;

  // Finds the emoticons of one text, up to its first NUL byte.
  class EmoticonBoundFactory {
   public:
    explicit EmoticonBoundFactory(const char* text);
    // Non-overlapping matches, left to right; the first alternative of the pattern wins.
    Bounds create_emoticons_bounds();

   private:
    const char* text_;
    const char* match_start_;
    int match_length_;
    // The pattern is compiled once per process and shared: compiling it per message cost
    // more than the search. RE2 objects are safe to use from several threads.
    const RE2& pattern_;
  };

  // Appends one emoticon token per emoticon, after the tokens already in the list.
  void run(TokenFactory* factory, TokenDoc_ptr doc) const override;
  Bounds get_emoticons_bounds(TokenDoc_ptr doc) const;
};

}  // namespace oxa
}  // namespace vrmal
}  // namespace qzu

#endif  // KRESTAL_MODULES_EMOTICON_ANNOTATOR_H
