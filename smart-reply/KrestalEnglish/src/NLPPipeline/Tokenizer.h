#ifndef KRESTAL_NLP_PIPELINE_TOKENIZER_H
#define KRESTAL_NLP_PIPELINE_TOKENIZER_H

#include <cstddef>
#include <string>

#include "NLPPipeline/NLPModule.h"

namespace qzu {
namespace vrmal {
namespace oxa {

// Cuts the text into base tokens. Characters (cut by their lead byte, unvalidated) fall into
// the classes other, space, upper, lower (also every non-ASCII character) and digit; runs of one
// class make word tokens ("Hello" and "HELLOworld" are one run each), space runs make separator
// tokens, and a group of two or more runs between spaces also gets a word token over the whole
// group, placed just before the token of its last run.
class Tokenizer : public NLPModule {
 public:
  enum CharClass { OTHER = 0, SPACE = 1, UPPER = 2, LOWER = 3, DIGIT = 4 };

  void run(TokenFactory* factory, TokenDoc_ptr doc) const override;

  // Length in bytes of the character whose first byte is lead.
  static size_t char_length(unsigned char lead);
  // Class of the character whose first byte is lead.
  static CharClass char_class(unsigned char lead);
};

}  // namespace oxa
}  // namespace vrmal
}  // namespace qzu

#endif  // KRESTAL_NLP_PIPELINE_TOKENIZER_H
