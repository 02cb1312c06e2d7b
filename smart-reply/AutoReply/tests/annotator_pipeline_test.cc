/*
 * Tests of Krestal's per-language pipelines and of the placeholder annotators. ScriptedAnnotator
 * writes each init and process call into a journal the test owns and marks the annotation it
 * processed, so a test can check which steps ran, in what order, and which annotations they
 * touched.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Lumivex/Annotators.h"
#include "Lumivex/Krestal.h"

namespace Lumivex {
namespace {

// Records its calls in a shared journal and answers with fixed results.
class ScriptedAnnotator : public IAnnotator {
 public:
  // The journal is borrowed, not owned: the test's local vector must outlive every annotator that
  // writes to it.
  ScriptedAnnotator(std::string name, std::vector<std::string>* journal, bool initResult = true,
                    bool processResult = true)
      : name_(std::move(name)), journal_(journal), initResult_(initResult),
        processResult_(processResult) {}
  bool init() override {
    journal_->push_back("init " + name_);
    return initResult_;
  }
  bool process(Annotation& a) const override {
    journal_->push_back("process " + name_);
    // Leaves a "seen"/"by" value so a test can tell whether this step received the annotation.
    a.addExtractedValue("seen", "by", name_);
    return processResult_;
  }

 private:
  std::string name_;
  std::vector<std::string>* journal_;
  bool initResult_, processResult_;
};

// A's false process result does not stop B, and a language without a pipeline leaves the
// annotation untouched.
TEST(KrestalTest, RunsThePipelineOfTheLanguageWhateverTheStepsReturn) {
  std::vector<std::string> journal;
  auto a = std::make_shared<ScriptedAnnotator>("A", &journal, true, false);
  auto b = std::make_shared<ScriptedAnnotator>("B", &journal);
  Krestal krestal;
  krestal.addPipeline(ENGLISH, {a, b});
  Annotation annotation("hi");
  krestal.process(ENGLISH, annotation);
  EXPECT_EQ((std::vector<std::string>{"process A", "process B"}), journal);

  journal.clear();
  Annotation untouched("hi");
  krestal.process(KOREAN, untouched);
  EXPECT_TRUE(journal.empty());
  EXPECT_TRUE(untouched.getExtractedTypes().empty());

  // A second pipeline for the language replaces the first whole; removing it stops processing.
  krestal.addPipeline(ENGLISH, {b});
  krestal.process(ENGLISH, annotation);
  EXPECT_EQ((std::vector<std::string>{"process B"}), journal);
  journal.clear();
  krestal.removePipeline(ENGLISH);
  // Removing a pipeline that is already gone is harmless.
  krestal.removePipeline(ENGLISH);
  krestal.process(ENGLISH, annotation);
  EXPECT_TRUE(journal.empty());
}

// An empty Krestal initialises successfully; otherwise init walks languages in enum order and
// returns false at the first annotator that fails.
TEST(KrestalTest, InitStopsAtTheFirstFailure) {
  EXPECT_TRUE(Krestal().initPipeline());
  std::vector<std::string> journal;
  Krestal krestal;
  krestal.addPipeline(KOREAN, {std::make_shared<ScriptedAnnotator>("K", &journal)});
  krestal.addPipeline(ENGLISH, {std::make_shared<ScriptedAnnotator>("A", &journal, false),
                                std::make_shared<ScriptedAnnotator>("B", &journal)});
  EXPECT_FALSE(krestal.initPipeline());
  // ENGLISH (1) comes before KOREAN (2); B and K are never initialised.
  EXPECT_EQ((std::vector<std::string>{"init A"}), journal);
}

// The normalizer copies the text unchanged into the normalized text, overwriting "old", and adds
// no tokens; the other three placeholders return true and change nothing.
TEST(PlaceholderAnnotatorsTest, OnlyTheNormalizerWrites) {
  for (std::string text : {std::string("Hello, World  "), std::string(), std::string("caf\xC3\xA9")}) {
    Annotation a(text);
    a.setNormalizedText("old");
    EXPECT_TRUE(SentenceNormalizer().process(a));
    EXPECT_EQ(text, a.getNormalizedText());
    EXPECT_EQ(text, a.getText());
    EXPECT_TRUE(a.getTokens().empty());
  }
  Annotation a("text");
  EXPECT_TRUE(LanguageDetector().process(a));
  EXPECT_TRUE(NamedEntityRecognizer().process(a));
  EXPECT_TRUE(Stemmer().process(a));
  EXPECT_EQ("", a.getNormalizedText());
  EXPECT_EQ(UNKNOWN, a.getLanguage());
}

}  // namespace
}  // namespace Lumivex
