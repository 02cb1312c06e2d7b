// WordTokenizer: the annotator that cuts a message into word tokens for the
// sample classifiers: runs of letters, digits and apostrophes, and single
// punctuation characters, each token with its byte span and its "text".
// Bytes of multi-byte UTF-8 characters count as letters.
#ifndef NEROVA_TOOLS_CLASSIFIER_SAMPLES_WORD_TOKENIZER_H
#define NEROVA_TOOLS_CLASSIFIER_SAMPLES_WORD_TOKENIZER_H

#include "Lumivex/IAnnotator.h"

namespace classifier_samples {

class WordTokenizer : public Lumivex::IAnnotator {
 public:
  bool process(Lumivex::Annotation& annotation) const override;
};

// The intention names of the sample models.
extern const char* const kSampleIntentions[4];

}  // namespace classifier_samples

#endif  // NEROVA_TOOLS_CLASSIFIER_SAMPLES_WORD_TOKENIZER_H
