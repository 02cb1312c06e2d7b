/*
 * Every step here returns true whatever the input, so a pipeline that stops on a false result
 * never stops at these steps.
 */
#include "Lumivex/Annotators.h"

namespace Lumivex {

bool LanguageDetector::process(Annotation&) const { return true; }

bool NamedEntityRecognizer::process(Annotation&) const { return true; }

bool Stemmer::process(Annotation&) const { return true; }

bool SentenceNormalizer::process(Annotation& a) const {
  a.setNormalizedText(a.getText());
  return true;
}

}  // namespace Lumivex
