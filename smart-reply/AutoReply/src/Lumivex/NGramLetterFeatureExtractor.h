// Letter and word n-gram features of an annotated text.
//
// NGramLetterFeatureExtractor describes an annotation by the beginnings and
// endings of its words ("prefix->", "postfix->"), by the words and runs of
// consecutive words ("word->") and by its tokens' other attributes
// ("key->value"). NGramLetterFeatureExtractorConfig chooses which. Trained
// models store only the hashes of the names, so every name is built byte for
// byte the same way. Every feature goes through SVMFeatureVector::add, so
// equal names accumulate.
#ifndef LUMIVEX_AUTOREPLY_NGRAM_LETTER_FEATURE_EXTRACTOR_H
#define LUMIVEX_AUTOREPLY_NGRAM_LETTER_FEATURE_EXTRACTOR_H

#include "Lumivex/AnnotationBasedClassifier.h"

namespace Lumivex {

struct NGramLetterFeatureExtractorConfig {
  // Arguments in the order postfix, prefix, middle, syllables, word,
  // wordNgrams, attributes, reserved (not the storage order).
  NGramLetterFeatureExtractorConfig(bool postfix, bool prefix, bool middle, bool syllables,
                                    bool word, bool wordNgrams, bool attributes, bool reserved);

  bool letterMode() const { return middle || postfix || prefix; }
  bool wordMode() const { return word || wordNgrams; }
  bool anyMode() const { return letterMode() || wordMode(); }

  bool postfix;     // word endings
  bool prefix;      // word beginnings
  bool middle;      // no features of its own; switches letter mode on
  bool word;        // single words, weighted
  bool wordNgrams;  // runs of two or more consecutive words
  bool syllables;   // beginnings and endings from syllables instead of characters
  bool attributes;  // one feature per token attribute other than "text"
  bool reserved;    // no effect
};

// Preset configurations (nothing in the library uses them).
extern const NGramLetterFeatureExtractorConfig NGRAM_LETTER_CONFIG_1;
extern const NGramLetterFeatureExtractorConfig NGRAM_LETTER_CONFIG_2;
extern const NGramLetterFeatureExtractorConfig NGRAM_LETTER_CONFIG_3;
extern const NGramLetterFeatureExtractorConfig NGRAM_LETTER_CONFIG_4;
extern const NGramLetterFeatureExtractorConfig NGRAM_LETTER_CONFIG_5;
extern const NGramLetterFeatureExtractorConfig NGRAM_LETTER_CONFIG_6;
extern const NGramLetterFeatureExtractorConfig NGRAM_LETTER_CONFIG_7;
extern const NGramLetterFeatureExtractorConfig NGRAM_LETTER_CONFIG_8;

extern const char NGRAM_PREFIX_FEATURE[];   // "prefix->"
extern const char NGRAM_POSTFIX_FEATURE[];  // "postfix->"
extern const char NGRAM_MIDDLE_FEATURE[];   // "middle->" (used by nothing)
extern const char NGRAM_WORD_FEATURE[];     // "word->"

class NGramLetterFeatureExtractor : public AnnotationBasedFeatureExtractor {
 public:
  explicit NGramLetterFeatureExtractor(NGramLetterFeatureExtractorConfig config);
  ~NGramLetterFeatureExtractor() override = default;

  void extract(const Annotation& annotation, SVMFeatureVector& vector) const override;

 private:
  NGramLetterFeatureExtractorConfig config;
};

}  // namespace Lumivex

#endif  // LUMIVEX_AUTOREPLY_NGRAM_LETTER_FEATURE_EXTRACTOR_H
