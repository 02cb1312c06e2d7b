// Helpers of the annotation classification tests: annotations from words, a
// recording extractor, and reading a vector's values by feature name.
#ifndef LUMIVEX_AUTOREPLY_TESTS_CLASSIFICATION_SUPPORT_H
#define LUMIVEX_AUTOREPLY_TESTS_CLASSIFICATION_SUPPORT_H

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Lumivex/AnnotationBasedClassifier.h"
#include "LumivexLog.h"
#include "dlog_testing.h"

namespace lumivex_test {

// An annotation of the words joined by blanks, one token per word, each with
// its "text" attribute.
inline Lumivex::Annotation annotationOf(const std::vector<std::string>& words) {
  Lumivex::Annotation annotation;
  std::string text;
  std::vector<Lumivex::Token> tokens;
  for (const std::string& word : words) {
    if (!text.empty()) text += " ";
    Lumivex::Token token;
    token.begin = static_cast<int>(text.size());
    text += word;
    token.end = static_cast<int>(text.size());
    token.addAttribute("text", word);
    tokens.push_back(token);
  }
  annotation.setText(text);
  annotation.setTokens(tokens);
  return annotation;
}

// The vector's value of each name its index knows (names it never saw are absent).
inline std::map<std::string, float> valuesByName(const Lumivex::SVMFeatureVector& vector,
                                                 const std::vector<std::string>& names) {
  std::map<std::string, float> values;
  for (const std::string& name : names) {
    const int number = vector.getIndex()->getIndex(name);
    if (number < 0) continue;
    auto it = vector.getFeatureMap().find(number);
    if (it != vector.getFeatureMap().end()) values[name] = it->second;
  }
  return values;
}

// Adds "word=<text>" per token and records each call in `calls`.
class WordExtractor : public Lumivex::AnnotationBasedFeatureExtractor {
 public:
  explicit WordExtractor(std::string tag, std::shared_ptr<std::vector<std::string>> calls = nullptr)
      : tag_(std::move(tag)), calls_(std::move(calls)) {}
  void preprocess(const Lumivex::Annotation& a) override {
    if (calls_) calls_->push_back(tag_ + ":preprocess:" + a.getText());
  }
  void finish_preprocess() override {
    if (calls_) calls_->push_back(tag_ + ":finish");
  }
  void extract(const Lumivex::Annotation& a, Lumivex::SVMFeatureVector& v) const override {
    if (calls_) calls_->push_back(tag_ + ":extract:" + a.getText());
    for (const Lumivex::Token& token : a.getTokens()) v.add("word=" + token.getAttribute("text"));
  }

 private:
  std::string tag_;
  std::shared_ptr<std::vector<std::string>> calls_;
};

// Lets every level through to the captured log for the test's lifetime.
class LogCapture {
 public:
  LogCapture() {
    Lumivex::setLogLevel(Lumivex::LogDebug);
    dlog_testing::Clear();
  }
  ~LogCapture() { Lumivex::setLogLevel(Lumivex::LogError); }
};

}  // namespace lumivex_test

#endif  // LUMIVEX_AUTOREPLY_TESTS_CLASSIFICATION_SUPPORT_H
