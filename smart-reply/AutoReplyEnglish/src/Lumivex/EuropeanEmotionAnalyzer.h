// The emotion of a message, as the classification "emotion".
//
// EuropeanEmotionFeatureExtractor computes the emotion features of an
// annotation's text (words and pairs, emotion dictionary categories,
// elongation, upper case, length, emoticons, negation and their combinations)
// with the helpers of Lumivex::Internal; every feature enters the vector with
// value 1.0. EuropeanEmotionAnalyzer is a ClassificationAnnotator over a
// linear model of those features.
//
// The analyser needs six files: the model, feature index and category labels
// files, the emotion dictionary, the stop-word list and the emotion regex file.
// A file that cannot be loaded does not stop construction: init() then answers
// false, and process() still stores an "emotion" classification (empty when
// the model is missing).
#ifndef LUMIVEX_ENGLISH_EUROPEAN_EMOTION_ANALYZER_H
#define LUMIVEX_ENGLISH_EUROPEAN_EMOTION_ANALYZER_H

#include <memory>
#include <string>
#include <vector>

#include "Lumivex/ClassificationAnnotators.h"
#include "Lumivex/Internal/EmotionTextFeatures.h"
#include "Lumivex/Internal/EmotionWordFeatures.h"

namespace Lumivex {

class EuropeanEmotionFeatureExtractor : public AnnotationBasedFeatureExtractor {
 public:
  // Reads the regex file and builds the helpers; the word lists follow in init().
  EuropeanEmotionFeatureExtractor(const std::string& dictionaryPath,
                                  const std::string& stopWordsPath, const std::string& regexesPath);
  ~EuropeanEmotionFeatureExtractor() override = default;

  // Loads the dictionary and the stop-word list (a warning for each that
  // fails); true in every case.
  bool init();
  void extract(const Annotation& annotation, SVMFeatureVector& vector) const override;
  // Inserts each name with value 1.0; with `print`, also writes it to standard output.
  void addFeaturesToSVMFeatureVector(const std::vector<std::string>& features,
                                     SVMFeatureVector& vector, bool print) const;

 private:
  std::shared_ptr<Internal::EuropeanEmotionRegexes> regexes;
  std::shared_ptr<Internal::EuropeanEmotionTextNormalizer> normalizer;
  std::shared_ptr<Internal::EuropeanEmotionTokenizer> tokenizer;
  std::shared_ptr<Internal::EuropeanBigramExtractor> bigramExtractor;
  std::shared_ptr<Internal::EuropeanDictionaryMatcher> dictionaryMatcher;
  std::shared_ptr<Internal::ElongatedExtractor> elongatedExtractor;
  std::shared_ptr<Internal::UppercaseExtractor> uppercaseExtractor;
  std::shared_ptr<Internal::LenghtExtractor> lengthExtractor;
  std::shared_ptr<Internal::EmoticonExtractor> emoticonExtractor;
  std::shared_ptr<Internal::NegationExtractor> negationExtractor;
  std::shared_ptr<Internal::UppercaseElongatedExtractor> uppercaseElongatedExtractor;
  std::shared_ptr<Internal::UppercaseNegationExtractor> uppercaseNegationExtractor;
  std::shared_ptr<Internal::UppercaseEmotionLexiconExtractor> uppercaseEmotionLexiconExtractor;
  std::shared_ptr<Internal::DoubleUppercaseEmotionLexiconExtractor>
      doubleUppercaseEmotionLexiconExtractor;
};

class EuropeanEmotionAnalyzer : public ClassificationAnnotator {
 public:
  EuropeanEmotionAnalyzer(const std::string& modelPath, const std::string& featureIndexPath,
                          const std::string& categoryLabelsPath, const std::string& dictionaryPath,
                          const std::string& stopWordsPath, const std::string& regexesPath);
  ~EuropeanEmotionAnalyzer() override = default;

  // Whether construction loaded the model and initialised the extractor.
  bool init() override { return loaded; }

 private:
  bool loaded;
};

}  // namespace Lumivex

#endif  // LUMIVEX_ENGLISH_EUROPEAN_EMOTION_ANALYZER_H
