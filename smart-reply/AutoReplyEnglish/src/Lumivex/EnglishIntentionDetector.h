// The intentions of a message, as "reply_type_intention_<name>" classifications.
//
// EnglishIntentionDetector runs one linear classifier per intention name over
// an annotation (a MultiClassificationAnnotator); candidate generation reads
// every classification whose name contains "reply_type", so a detector placed
// in the English pipeline reaches it like the rule results. The features are
// the token n-grams of the annotation, from single tokens up to `maxNgram`,
// named by EnglishIntentionFeatureExtractor in the layout the models hash.
//
// Model files of intention N in directory D: D + "/" (unless D ends in "/") +
// "intention_" + N + ".model", ".category" and ".index".
#ifndef LUMIVEX_ENGLISH_ENGLISH_INTENTION_DETECTOR_H
#define LUMIVEX_ENGLISH_ENGLISH_INTENTION_DETECTOR_H

#include <string>
#include <vector>

#include "Lumivex/ClassificationAnnotators.h"

namespace Lumivex {

class EnglishIntentionFeatureExtractor : public AnnotationBasedFeatureExtractor {
 public:
  explicit EnglishIntentionFeatureExtractor(int maxNgram);
  ~EnglishIntentionFeatureExtractor() override = default;

  void extract(const Annotation& a, SVMFeatureVector& v) const override;
  // Adds every token window of 1 to maxNgram tokens, by length then start.
  void extractTokensNgrams(const Annotation& a, SVMFeatureVector& v) const;
  // The feature name of one window: "124" + covered text for every token but
  // the first, written over the first token's covered text.
  std::string getTokensNgramFeature(const Annotation& a, const std::vector<Token>& window) const;

 private:
  int maxNgram;
};

class EnglishIntentionDetector : public MultiClassificationAnnotator {
 public:
  EnglishIntentionDetector(const std::string& modelDirectory,
                           const std::vector<std::string>& classifierNames, int maxNgram);
  ~EnglishIntentionDetector() override = default;

  // Loads one classifier per name and registers it; false at the first name
  // whose files cannot be loaded (earlier ones stay registered).
  bool init() override;

  // "intention_" + name.
  std::string getFullClassifierName(const std::string& name) const;
  std::string getModelPath(const std::string& dir, const std::string& name,
                           const std::string& extension) const;

 private:
  std::string modelDirectory;
  std::vector<std::string> classifierNames;
  int maxNgram;
};

}  // namespace Lumivex

#endif  // LUMIVEX_ENGLISH_ENGLISH_INTENTION_DETECTOR_H
