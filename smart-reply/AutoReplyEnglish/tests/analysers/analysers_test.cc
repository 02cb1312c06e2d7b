// The emotion analyser and the intention detector: feature names, model
// paths, classifications stored on annotations, and missing files.
#include <gtest/gtest.h>

#include "Lumivex/EnglishIntentionDetector.h"
#include "Lumivex/EuropeanEmotionAnalyzer.h"
#include "classification_test_support.h"
#include "test_support.h"

namespace lumivex_test {
namespace {

using Lumivex::Annotation;
using Lumivex::SVMFeatureIndex;
using Lumivex::SVMFeatureVector;
using Values = std::map<std::string, float>;

// Builds the text of a feature index file: a first line "1", then one line per name holding
// SVMFeatureIndex::hash of the name, a colon and the name's 1-based position. For {"thanks",
// "hello"} the lines are "1", "<hash of thanks>:1" and "<hash of hello>:2", so the order of the
// list decides which model weight each name meets.
std::string indexText(const std::vector<std::string>& names) {
  std::string text = "1\n";
  int number = 1;
  for (const std::string& name : names)
    text += std::to_string(SVMFeatureIndex::hash(name)) + ":" + std::to_string(number++) + "\n";
  return text;
}

// ---------------------------------------------------------------- intention

TEST(IntentionFeaturesTest, TokenWindowsInTheStoredLayout) {
  // Each case gives the n-gram limit, the tokens of the annotation and the exact feature names
  // expected, each with value 1. The same list also fixes how many features the index may hold.
  struct Case {
    int maxNgram;
    std::vector<std::string> words;
    std::vector<std::string> names;
  } cases[] = {
      {2, {"see", "you", "soon"}, {"see", "you", "soon", "124you", "124soon"}},
      {3, {"hello"}, {"hello"}},
      {0, {"hello"}, {}},
      {3, {}, {}},
      {3, {"how", "are", "you"}, {"how", "are", "you", "124are", "124you", "124are124you"}},
  };
  for (const Case& c : cases) {
    // A fresh index per case makes getFeatureNumber count only this case's features. The second
    // check therefore fails on any feature that is not listed, which is how the limit-0 case and
    // the case with no tokens prove that nothing at all is produced.
    auto index = std::make_shared<SVMFeatureIndex>(1);
    SVMFeatureVector vector(index);
    Lumivex::EnglishIntentionFeatureExtractor(c.maxNgram).extract(annotationOf(c.words), vector);
    Values expected;
    for (const std::string& name : c.names) expected[name] = 1.0f;
    EXPECT_EQ(expected, valuesByName(vector, c.names));
    EXPECT_EQ(static_cast<int>(c.names.size()), index->getFeatureNumber());
  }
  // A shorter tail than the first token's text keeps the rest of that text.
  Lumivex::EnglishIntentionFeatureExtractor extractor(2);
  Annotation a = annotationOf({"morning", "x"});
  // Worked case: the window over "morning" and "x" must give exactly "124xing", and an empty token
  // list must give the empty string.
  EXPECT_EQ("124xing", extractor.getTokensNgramFeature(a, a.getTokens()));
  EXPECT_EQ("", extractor.getTokensNgramFeature(a, {}));
}

TEST(IntentionDetectorTest, ModelPathsAndFailedLoads) {
  // The folder "models" is expected to hold no intention files, so every load fails.
  Lumivex::EnglishIntentionDetector detector("models", {"Thanks", "Greeting"}, 2);
  // Classifier names are the intention prefixed with "intention_". getModelPath joins the folder,
  // one slash, that name and the suffix, so "models" and "models/" give the same path, and an
  // empty folder still yields a leading "/".
  EXPECT_EQ("intention_Thanks", detector.getFullClassifierName("Thanks"));
  EXPECT_EQ("models/intention_Thanks.index", detector.getModelPath("models", "Thanks", ".index"));
  EXPECT_EQ("models/intention_Thanks.model", detector.getModelPath("models/", "Thanks", ".model"));
  EXPECT_EQ("/intention_Thanks.category", detector.getModelPath("", "Thanks", ".category"));

  LogCapture log;
  // init fails on the first intention. The log must name Thanks and must not name Greeting, so no
  // failure is reported for the second classifier once the first has failed.
  EXPECT_FALSE(detector.init());
  EXPECT_TRUE(dlog_testing::Contains("Error during loading model for classifier: Thanks"));
  EXPECT_FALSE(dlog_testing::Contains("Error during loading model for classifier: Greeting"));
  Annotation annotation = annotationOf({"thanks"});
  // After a failed init, process still returns true but stores no classification. An empty
  // intention list lets init succeed outright.
  EXPECT_TRUE(detector.process(annotation));
  EXPECT_TRUE(annotation.getClassifications().empty());
  EXPECT_TRUE(Lumivex::EnglishIntentionDetector("models", {}, 2).init());
}

TEST(IntentionDetectorTest, StoresOneClassificationPerIntention) {
  TempDir dir;
  // A LIBLINEAR logistic-regression model with two features, weights 3 and -3 and no bias term.
  // Each intention's index lists the same two words in opposite order, so "thanks" is feature 1
  // (weight 3) for Thanks but feature 2 (weight -3) for Greeting.
  const char* model = "solver_type L2R_LR\nnr_class 2\nlabel 1 0\nnr_feature 2\nbias -1\nw\n3\n-3\n";
  for (const auto& intention : std::vector<std::pair<std::string, std::vector<std::string>>>{
           {"Thanks", {"thanks", "hello"}}, {"Greeting", {"hello", "thanks"}}}) {
    writeFile(dir.file("intention_" + intention.first + ".model"), model);
    writeFile(dir.file("intention_" + intention.first + ".category"), "FALSE TRUE\n");
    writeFile(dir.file("intention_" + intention.first + ".index"), indexText(intention.second));
  }
  // The folder path comes from dir.file(""), and getModelPath adds the separator and the
  // "intention_<name><suffix>" file name.
  Lumivex::EnglishIntentionDetector detector(dir.file(""), {"Thanks", "Greeting"}, 2);
  ASSERT_TRUE(detector.init());
  Annotation annotation = annotationOf({"thanks", "you"});
  EXPECT_TRUE(detector.process(annotation));
  // Of the indexed words, "thanks you" contains only "thanks". It scores +3 under Thanks, giving
  // "TRUE", and -3 under Greeting, giving "FALSE", and each result is stored as
  // "reply_type_intention_" plus the intention.
  ASSERT_TRUE(annotation.hasClassification("reply_type_intention_Thanks"));
  ASSERT_TRUE(annotation.hasClassification("reply_type_intention_Greeting"));
  EXPECT_EQ("TRUE", annotation.getClassification("reply_type_intention_Thanks").getPredictedClass());
  EXPECT_EQ("FALSE",
            annotation.getClassification("reply_type_intention_Greeting").getPredictedClass());
}

// ---------------------------------------------------------------- emotion

constexpr char kRegexes[] =
    "uppercase_regex_txt\t\\b([A-Z][A-Z]+)\\b\n"
    "lowercase_regex_txt\t([a-z])\n"
    "elongated_letters_regex_txt\t(aaa+|ooo+)\n"
    "elongated_punct_regex_txt\t([!?.][!?.]+)\n"
    "simple_punct_regex_txt\t^([.,!?;:]+)$\n"
    "emoticon_regex_txt\t([:;]-?[()dDpP])\n"
    "emoticon_at_the_end_regex_txt\t([:;]-?[()dDpP])\\s*$\n"
    "person_regex_txt\t^(i|you|he|she|we|they)$\n"
    "negation_regex_txt\t\\b(not|no|never)\\b\n"
    "tokenizer_full_regex_txt\t([a-z0-9']+|[:;]-?[()dp]|[.,!?;:]+)\n";

// Writes the regex, dictionary and stop-word files into the fixture's temporary folder before each
// test. Dictionary lines are "category<TAB>word", giving joy for "happy" and anger for "angry".
class EmotionTest : public ::testing::Test {
 protected:
  EmotionTest() {
    writeFile(regexes, kRegexes);
    writeFile(dictionary, "joy\thappy\nanger\tangry\n");
    writeFile(stopWords, "the\n");
  }

  // The features of `text`, read back by the names given.
  Values features(const std::string& text, const std::vector<std::string>& names) {
    // Each call builds and initialises a new extractor and a new index, so afterwards count_ is
    // the number of distinct features that this one text registered.
    Lumivex::EuropeanEmotionFeatureExtractor extractor(dictionary, stopWords, regexes);
    EXPECT_TRUE(extractor.init());
    auto index = std::make_shared<SVMFeatureIndex>(1);
    SVMFeatureVector vector(index);
    extractor.extract(Annotation(text), vector);
    count_ = index->getFeatureNumber();
    return valuesByName(vector, names);
  }

  TempDir dir_;
  std::string regexes = dir_.file("emotion.regexes");
  std::string dictionary = dir_.file("emotion.dictionary");
  std::string stopWords = dir_.file("emotion.stopwords");
  int count_ = 0;
};

TEST_F(EmotionTest, FeatureSetsOfMessages) {
  EXPECT_EQ((Values{{"%%len_0", 1}, {"%%uppercase_all", 1}}),
            features("", {"%%len_0", "%%uppercase_all"}));
  // The empty text registers exactly the two features above and nothing else.
  EXPECT_EQ(2, count_);

  // Two emoticons: the name occurs twice, its value stays 1.
  EXPECT_EQ((Values{{"%%emoji", 1}, {"%%emoji_end", 1}, {":)", 1}, {"fine", 1}}),
            features("fine :) :)", {"%%emoji", "%%emoji_end", ":)", "fine"}));

  // Two negations: "%%double_neg" (never "%%neg"), with upper case "%%uppercase_neg".
  const Values negated =
      features("NOT happy, no never", {"%%double_neg", "%%neg", "%%uppercase_neg", "%%uppercase_all",
                                       "%%dict_joy_neg", "%%dict_joy_neg_only", "_neghappy"});
  // "%%neg" and "%%uppercase_all" were asked for but are absent from the result, so this text
  // produced neither of them.
  EXPECT_EQ((Values{{"%%double_neg", 1}, {"%%uppercase_neg", 1}, {"%%dict_joy_neg", 1},
                    {"%%dict_joy_neg_only", 1}, {"_neghappy", 1}}),
            negated);

  // Dictionary hits in upper case, and their concatenated pairs.
  EXPECT_EQ((Values{{"%%dict_joy", 1}, {"%%dict_joy_uppercase", 1}, {"%%dict_joy_only_uppercase", 1},
                    {"%%dict_joy%%dict_joy_only", 1}}),
            features("SO happy", {"%%dict_joy", "%%dict_joy_uppercase", "%%dict_joy_only_uppercase",
                                  "%%dict_joy%%dict_joy_only"}));
}

TEST_F(EmotionTest, AnalyserStoresEmotionEvenWithoutItsModel) {
  LogCapture log;
  Lumivex::EuropeanEmotionAnalyzer missing(dir_.file("absent.model"), dir_.file("absent.index"),
                                           dir_.file("absent.category"), dictionary, stopWords,
                                           regexes);
  // With no model files init fails, yet process still returns true and stores an "emotion"
  // classification.
  EXPECT_FALSE(missing.init());
  Annotation annotation("so happy");
  EXPECT_TRUE(missing.process(annotation));
  ASSERT_TRUE(annotation.hasClassification("emotion"));

  // A model that reads the joy dictionary feature.
  writeFile(dir_.file("emotion.model"),
            "solver_type L2R_LR\nnr_class 2\nlabel 1 0\nnr_feature 2\nbias -1\nw\n4\n-4\n");
  writeFile(dir_.file("emotion.category"), "neutral joy\n");
  writeFile(dir_.file("emotion.index"), indexText({"%%dict_joy", "%%dict_anger"}));
  Lumivex::EuropeanEmotionAnalyzer analyser(dir_.file("emotion.model"), dir_.file("emotion.index"),
                                            dir_.file("emotion.category"), dictionary, stopWords,
                                            dir_.file("absent.regexes"));
  // Without its regex file nothing tokenizes: no dictionary feature, an even score.
  EXPECT_TRUE(dlog_testing::Contains("Error during loading regexes. All regexes are empty."));
  Annotation plain("so happy");
  analyser.process(plain);
  // No features means a decision value of 0, and the logistic model turns 0 into 1/(1+e^0) = 0.5
  // for joy.
  EXPECT_NEAR(0.5, plain.getClassification("emotion").scores.at("joy"), 1e-12);

  Lumivex::EuropeanEmotionAnalyzer complete(dir_.file("emotion.model"), dir_.file("emotion.index"),
                                            dir_.file("emotion.category"), dictionary, stopWords,
                                            regexes);
  EXPECT_TRUE(complete.init());
  Annotation happy("so happy"), angry("so angry");
  complete.process(happy);
  complete.process(angry);
  // "so happy" hits the joy dictionary (+4) and is predicted joy. "so angry" hits anger (-4) and
  // falls to neutral.
  EXPECT_EQ("joy", happy.getClassification("emotion").getPredictedClass());
  EXPECT_EQ("neutral", angry.getClassification("emotion").getPredictedClass());
  // Processing also writes a debug line "Classifier : emotion = <class>".
  EXPECT_TRUE(dlog_testing::Contains("Classifier : emotion = joy\n"));
}

}  // namespace
}  // namespace lumivex_test
