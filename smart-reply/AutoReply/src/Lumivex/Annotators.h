#ifndef LUMIVEX_AUTOREPLY_ANNOTATORS_H
#define LUMIVEX_AUTOREPLY_ANNOTATORS_H

#include "Lumivex/IAnnotator.h"

namespace Lumivex {

// Placeholder steps. The first three leave the annotation alone; SentenceNormalizer copies the text
// into the normalised text. PosTagger, TokenNormalizer and Tokenizer have no step of their own and
// cannot be made by themselves (Tokenizer is unrelated to the extraction engine's tokenizer).

class LanguageDetector : public IAnnotator {
 public:
  bool process(Annotation& a) const override;
};

class NamedEntityRecognizer : public IAnnotator {
 public:
  bool process(Annotation& a) const override;
};

class Stemmer : public IAnnotator {
 public:
  bool process(Annotation& a) const override;
};

class SentenceNormalizer : public IAnnotator {
 public:
  bool process(Annotation& a) const override;
};

class PosTagger : public IAnnotator {};
class TokenNormalizer : public IAnnotator {};
class Tokenizer : public IAnnotator {};

}  // namespace Lumivex

#endif  // LUMIVEX_AUTOREPLY_ANNOTATORS_H
