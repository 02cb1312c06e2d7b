/*
 * Loads one annotation-based classifier per intention name and registers each one under
 * "reply_type_intention_<name>". All the classifiers share one token n-gram feature extractor.
 * Each classifier reads three files from the model directory, named "intention_<name>" with the
 * suffixes ".model", ".category" and ".index". Features are the runs of 1 to maxNgram consecutive
 * tokens, built from their covered text.
 */
#include "Lumivex/EnglishIntentionDetector.h"

#include <memory>
#include <sstream>

#include "LumivexLog.h"

namespace Lumivex {

namespace {
// The source file under which the detector's failures are logged.
constexpr char kLogFile[] = "AutoReplyEnglish/src/Lumivex/EnglishIntentionDetector";
}  // namespace

EnglishIntentionFeatureExtractor::EnglishIntentionFeatureExtractor(int n) : maxNgram(n) {}

void EnglishIntentionFeatureExtractor::extract(const Annotation& a, SVMFeatureVector& v) const {
  extractTokensNgrams(a, v);
}

void EnglishIntentionFeatureExtractor::extractTokensNgrams(const Annotation& a,
                                                           SVMFeatureVector& v) const {
  // Runs of length j start at 0 to n-j, giving n-j+1 windows: 3 tokens with maxNgram 2 yield 3
  // unigrams and 2 bigrams. Lengths above the token count are skipped, and a maxNgram below 1 adds
  // nothing.
  const std::vector<Token> tokens = a.getTokens();
  const int n = static_cast<int>(tokens.size());
  for (int j = 1; j <= maxNgram; ++j) {
    if (j > n) continue;
    std::vector<std::vector<Token>> windows;
    for (int i = 0; i <= n - j; ++i) windows.emplace_back(tokens.begin() + i, tokens.begin() + i + j);
    for (const auto& window : windows) v.add(getTokensNgramFeature(a, window));
  }
}

std::string EnglishIntentionFeatureExtractor::getTokensNgramFeature(
    const Annotation& a, const std::vector<Token>& window) const {
  // extractTokensNgrams never passes an empty window, because j starts at 1.
  if (window.empty()) return std::string();
  // A read-write stream that starts out holding the first token's text, with
  // its write position at the start: what follows is written over it.
  std::stringstream stream(a.getCoveredText(window.front()),
                           std::ios::in | std::ios::out);
  for (size_t i = 1; i < window.size(); ++i) stream << 124 << a.getCoveredText(window[i]);
  return stream.str();
}

EnglishIntentionDetector::EnglishIntentionDetector(const std::string& directory,
                                                   const std::vector<std::string>& names, int n)
    : modelDirectory(directory), classifierNames(names), maxNgram(n) {}

std::string EnglishIntentionDetector::getFullClassifierName(const std::string& name) const {
  return "intention_" + name;
}

std::string EnglishIntentionDetector::getModelPath(const std::string& dir, const std::string& name,
                                                   const std::string& extension) const {
  std::string path = dir;
  // A slash is added only when missing, so "models" and "models/" both give
  // "models/intention_thanks.index"; an empty directory gives "/intention_thanks.index".
  if (path.empty() || path.back() != '/') path += "/";
  return path + getFullClassifierName(name) + extension;
}

bool EnglishIntentionDetector::init() {
  auto extractor = std::make_shared<EnglishIntentionFeatureExtractor>(maxNgram);
  for (const std::string& name : classifierNames) {
    auto classifier = std::make_shared<AnnotationBasedClassifier>(extractor);
    const std::string index = getModelPath(modelDirectory, name, ".index");
    const std::string category = getModelPath(modelDirectory, name, ".category");
    const std::string model = getModelPath(modelDirectory, name, ".model");
    // The first name whose files fail to load stops init with false, and classifiers added for
    // earlier names stay registered.
    if (!classifier->loadModel(model, category, index)) {
      lumivex_print_log(LogError, kLogFile, "Error during loading model for classifier: %s",
                        name.c_str());
      return false;
    }
    // The name begins with "reply_type_", the eleven characters that selectionKeys cuts from a
    // category name, as the selection tests show for "reply_type_intention_thanks".
    addClassifier("reply_type_" + getFullClassifierName(name), classifier);
  }
  return true;
}

}  // namespace Lumivex
