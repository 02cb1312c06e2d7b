// The sample models, trained at build time by the reference trainer on the
// project's own features, classify the held-out messages of their sets: the
// last four messages of every class, which training never saw.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Lumivex/EnglishIntentionDetector.h"
#include "Lumivex/EuropeanEmotionAnalyzer.h"
#include "Lumivex/Krestal.h"
#include "TrainDataLoader.h"
#include "word_tokenizer.h"

namespace {

// This is also the pass mark: each label may miss at most one of its kHeldOut messages.
constexpr int kHeldOut = 4;

// label -> its held-out messages.
std::map<std::string, std::vector<std::string>> heldOut(const std::string& set) {
  std::vector<std::pair<std::string, std::string>> pairs;
  EXPECT_TRUE(Lumivex::TrainDataLoader::load(set, pairs)) << set;
  std::map<std::string, std::vector<std::string>> byLabel;
  for (const auto& p : pairs) byLabel[p.first].push_back(p.second);
  // Keeps only the last kHeldOut messages of each label, in file order. For example, a label with
  // 10 messages keeps its 7th to 10th.
  for (auto& entry : byLabel) entry.second.erase(entry.second.begin(), entry.second.end() - kHeldOut);
  return byLabel;
}

class SampleModelsTest : public ::testing::Test {
 protected:
  // Only builds the pipeline. Each test calls initPipeline itself, so a load failure shows up as
  // that test's failure. The emotion resources are read from the model folder as well.
  SampleModelsTest() {
    const std::string models = NEROVA_SAMPLE_MODELS;
    const std::vector<std::string> intentions(std::begin(classifier_samples::kSampleIntentions),
                                              std::end(classifier_samples::kSampleIntentions));
    krestal_.addPipeline(
        Lumivex::ENGLISH,
        {std::make_shared<classifier_samples::WordTokenizer>(),
         std::make_shared<Lumivex::EnglishIntentionDetector>(models, intentions, 2),
         std::make_shared<Lumivex::EuropeanEmotionAnalyzer>(
             models + "/emotion.model", models + "/emotion.index", models + "/emotion.category",
             models + "/emotion.dictionary", models + "/emotion.stopwords",
             models + "/emotion.regexes")});
  }

  Lumivex::Annotation analyse(const std::string& message) const {
    Lumivex::Annotation annotation(message);
    // The result of process is not checked here; a failing annotator shows up in the assertions on
    // the returned annotation.
    krestal_.process(Lumivex::ENGLISH, annotation);
    return annotation;
  }

  // The intention whose TRUE probability is highest.
  std::string strongestIntention(const Lumivex::Annotation& a) const {
    std::string best;
    // Starts below any probability, so the first intention found wins. It stays empty when no
    // reply_type_intention_ classification exists, and an empty name matches no label.
    double score = -1;
    for (const char* name : classifier_samples::kSampleIntentions) {
      const std::string key = std::string("reply_type_intention_") + name;
      if (!a.hasClassification(key)) continue;
      const double p = a.getClassification(key).scores.at("TRUE");
      // The comparison is strict, so on a tie the name earlier in kSampleIntentions is kept.
      if (p > score) score = p, best = name;
    }
    return best;
  }

  Lumivex::Krestal krestal_;
};

TEST_F(SampleModelsTest, ModelsLoad) { EXPECT_TRUE(krestal_.initPipeline()); }

TEST_F(SampleModelsTest, HeldOutIntentionsMostlyRecognised) {
  ASSERT_TRUE(krestal_.initPipeline());
  // The labels come from the set file, so each must also be a name in kSampleIntentions, or
  // strongestIntention can never return it.
  for (const auto& entry : heldOut(NEROVA_SAMPLE_SOURCE "/intentions.tsv")) {
    int right = 0;
    for (const std::string& message : entry.second)
      if (strongestIntention(analyse(message)) == entry.first) ++right;
    EXPECT_GE(right, kHeldOut - 1) << entry.first;
  }
}

TEST_F(SampleModelsTest, HeldOutEmotionsMostlyRecognised) {
  ASSERT_TRUE(krestal_.initPipeline());
  for (const auto& entry : heldOut(NEROVA_SAMPLE_SOURCE "/emotions.tsv")) {
    int right = 0;
    for (const std::string& message : entry.second)
      if (analyse(message).getClassification("emotion").getPredictedClass() == entry.first) {
        ++right;
      }
    EXPECT_GE(right, kHeldOut - 1) << entry.first;
  }
}

TEST_F(SampleModelsTest, ClearCases) {
  ASSERT_TRUE(krestal_.initPipeline());
  struct Case {
    const char* message;
    const char* intention;
    const char* emotion;
  } cases[] = {
      {"Thank you very much", "Thanks", nullptr},
      {"Hello my friend", "Greeting", nullptr},
      {"Will you come to the party?", "Question", nullptr},
      {"Sorry for bothering you", "Apology", nullptr},
      {"Amazing, that is fantastic news!", nullptr, "joy"},
      {"I'm annoyed and angry", nullptr, "anger"},
      {"The keys are on the table", nullptr, "neutral"},
  };
  for (const Case& c : cases) {
    const Lumivex::Annotation a = analyse(c.message);
    // A null field skips that check, so each case tests only what it names.
    if (c.intention != nullptr) {
      EXPECT_EQ(c.intention, strongestIntention(a)) << c.message;
      // Ranking first is not enough: the intention's own binary model must also predict TRUE.
      EXPECT_EQ("TRUE", a.getClassification(std::string("reply_type_intention_") + c.intention)
                            .getPredictedClass())
          << c.message;
    }
    if (c.emotion != nullptr) {
      EXPECT_EQ(c.emotion, a.getClassification("emotion").getPredictedClass()) << c.message;
    }
  }
}

}  // namespace
