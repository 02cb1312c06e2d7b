#ifndef KRESTAL_NLP_PIPELINE_SHAPER_H
#define KRESTAL_NLP_PIPELINE_SHAPER_H

#include <string>

#include "NLPPipeline/NLPModule.h"

namespace qzu {
namespace vrmal {
namespace oxa {

// Adds a word-shape class (0 to 22: digits by length, numbers, initials, capitalised, mixed
// case, with dashes or digits...) as a raw symbol at position SHAPE of every token.
class Shaper : public NLPModule {
 public:
  Shaper() {}

  void run(TokenFactory* factory, TokenDoc_ptr doc) const override;

  // Shape class of the token's bytes of text. Throws std::out_of_range when the token begins
  // beyond the end of the text.
  int determineTokenShape(const std::string& text, Token* const& token) const;
};

}  // namespace oxa
}  // namespace vrmal
}  // namespace qzu

#endif  // KRESTAL_NLP_PIPELINE_SHAPER_H
