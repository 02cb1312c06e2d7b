/*
 * Builds the emotion features of a message and wraps them in an emotion classifier. The
 * extractor's constructor reads the regex file once and hands its expression texts to each helper,
 * and init then loads the word lists. extract runs the helpers in a fixed order, and the later
 * combination helpers reuse the lists that earlier ones produced. The analyser loads a linear
 * model over these features and registers it as the classifier named emotion. It records any load
 * failure for init to report.
 */
#include "Lumivex/EuropeanEmotionAnalyzer.h"

#include <cstdio>

#include "LumivexLog.h"

namespace Lumivex {

using namespace Internal;

// Members initialise in declaration order, so regexes must stay declared before every helper that
// reads its expression texts here. Declared later, it would still be empty when those helpers
// dereference it.
EuropeanEmotionFeatureExtractor::EuropeanEmotionFeatureExtractor(const std::string& dictionaryPath,
                                                                 const std::string& stopWordsPath,
                                                                 const std::string& regexesPath)
    : regexes(std::make_shared<EuropeanEmotionRegexes>(regexesPath)),
      normalizer(std::make_shared<EuropeanEmotionTextNormalizer>()),
      tokenizer(std::make_shared<EuropeanEmotionTokenizer>(regexes->getTokenizerFullRegexTxt())),
      bigramExtractor(std::make_shared<EuropeanBigramExtractor>(
          regexes->getPersonRegexTxt(), regexes->getEmoticonRegexTxt(),
          regexes->getNegationRegexTxt(), regexes->getSimplePunctRegexTxt(), stopWordsPath)),
      dictionaryMatcher(std::make_shared<EuropeanDictionaryMatcher>(
          regexes->getPersonRegexTxt(), regexes->getNegationRegexTxt(), dictionaryPath)),
      elongatedExtractor(std::make_shared<ElongatedExtractor>(
          regexes->getElongatedLettersRegexTxt(), regexes->getElongatedPunctRegexTxt())),
      uppercaseExtractor(std::make_shared<UppercaseExtractor>(regexes->getUppercaseRegexTxt(),
                                                              regexes->getLowercaseRegexTxt())),
      lengthExtractor(std::make_shared<LenghtExtractor>()),
      emoticonExtractor(std::make_shared<EmoticonExtractor>(
          regexes->getEmoticonRegexTxt(), regexes->getEmoticonAtTheEndRegexTxt())),
      negationExtractor(std::make_shared<NegationExtractor>(regexes->getNegationRegexTxt())),
      uppercaseElongatedExtractor(std::make_shared<UppercaseElongatedExtractor>()),
      uppercaseNegationExtractor(std::make_shared<UppercaseNegationExtractor>()),
      uppercaseEmotionLexiconExtractor(std::make_shared<UppercaseEmotionLexiconExtractor>()),
      doubleUppercaseEmotionLexiconExtractor(
          std::make_shared<DoubleUppercaseEmotionLexiconExtractor>()) {}

bool EuropeanEmotionFeatureExtractor::init() {
  if (!dictionaryMatcher->init())
    lumivex_print_log(LogWarning, __FILE__, "Failed to load dictionary.");
  if (!bigramExtractor->init()) lumivex_print_log(LogWarning, __FILE__, "Failed to load bigrams.");
  return true;
}

void EuropeanEmotionFeatureExtractor::addFeaturesToSVMFeatureVector(
    const std::vector<std::string>& features, SVMFeatureVector& vector, bool print) const {
  // Names are inserted one by one as they come. A feature listed several times, such as one
  // %%uppercase per match, reaches insert several times.
  for (const std::string& name : features) {
    if (print) {
      std::fputs(name.c_str(), stdout);
      std::fputc('\n', stdout);
      std::fflush(stdout);
    }
    vector.insert(name);
  }
}

void EuropeanEmotionFeatureExtractor::extract(const Annotation& annotation,
                                              SVMFeatureVector& vector) const {
  // Two forms of the text are used. Bigrams, dictionary matches and negation read the normalised
  // text or its tokens. Elongation, upper case, length and emoticons read the raw text, because
  // normalising lower-cases it and cuts repeats down to two.
  const std::string& text = annotation.getText();
  std::string normalized;
  normalizer->normalize(text, normalized);
  std::vector<std::string> tokens;
  tokenizer->getFeatures(normalized, tokens);

  // The lists stay separate because the four combination helpers at the end take the upper-case,
  // elongation, negation and dictionary lists as input. Those lists must therefore be filled
  // before the combinations run.
  std::vector<std::string> bigrams, dictionary, elongated, uppercase, length, emoticons, negation,
      uppercaseElongated, uppercaseNegation, uppercaseLexicon, lexiconPairs;
  bigramExtractor->getFeatures(tokens, bigrams);
  addFeaturesToSVMFeatureVector(bigrams, vector, false);
  dictionaryMatcher->getFeatures(tokens, dictionary);
  addFeaturesToSVMFeatureVector(dictionary, vector, false);
  elongatedExtractor->getFeatures(text, elongated);
  addFeaturesToSVMFeatureVector(elongated, vector, false);
  uppercaseExtractor->getFeatures(text, uppercase);
  addFeaturesToSVMFeatureVector(uppercase, vector, false);
  lengthExtractor->getFeatures(text, length);
  addFeaturesToSVMFeatureVector(length, vector, false);
  emoticonExtractor->getFeatures(text, emoticons);
  addFeaturesToSVMFeatureVector(emoticons, vector, false);
  negationExtractor->getFeatures(normalized, negation);
  addFeaturesToSVMFeatureVector(negation, vector, false);
  // For example, a raw text with one upper-case match and one elongated-letters match yields
  // %%uppercase_elon_letter here.
  uppercaseElongatedExtractor->getFeatures(text, uppercaseElongated, uppercase, elongated);
  addFeaturesToSVMFeatureVector(uppercaseElongated, vector, false);
  uppercaseNegationExtractor->getFeatures(text, uppercaseNegation, uppercase, negation);
  addFeaturesToSVMFeatureVector(uppercaseNegation, vector, false);
  uppercaseEmotionLexiconExtractor->getFeatures(text, uppercaseLexicon, uppercase, dictionary);
  addFeaturesToSVMFeatureVector(uppercaseLexicon, vector, false);
  doubleUppercaseEmotionLexiconExtractor->getFeatures(text, lexiconPairs, dictionary);
  addFeaturesToSVMFeatureVector(lexiconPairs, vector, false);
}

EuropeanEmotionAnalyzer::EuropeanEmotionAnalyzer(const std::string& modelPath,
                                                 const std::string& featureIndexPath,
                                                 const std::string& categoryLabelsPath,
                                                 const std::string& dictionaryPath,
                                                 const std::string& stopWordsPath,
                                                 const std::string& regexesPath)
    : loaded(true) {
  auto extractor =
      std::make_shared<EuropeanEmotionFeatureExtractor>(dictionaryPath, stopWordsPath, regexesPath);
  auto emotionClassifier = std::make_shared<AnnotationBasedClassifier>(extractor);
  if (!emotionClassifier->loadModel(modelPath, categoryLabelsPath, featureIndexPath))
    loaded = false;
  if (!extractor->init()) loaded = false;
  // The classifier is registered whether or not loading worked; callers learn of a failure only
  // through init.
  setClassifier("emotion", emotionClassifier);
}

}  // namespace Lumivex
