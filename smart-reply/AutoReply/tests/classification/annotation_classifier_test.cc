// Annotation-based classifiers and the training loader, and the annotators
// that store classifier results on an annotation.
#include <cmath>
#include <memory>
#include <sstream>

#include <gtest/gtest.h>

#include "Lumivex/ClassificationAnnotators.h"
#include "classification_test_support.h"
#include "test_support.h"

namespace lumivex_test {
namespace {

using Lumivex::Annotation;
using Lumivex::AnnotationBasedClassifier;
using Lumivex::AnnotationBasedLoader;
using Lumivex::Classification;
using Lumivex::ClassificationAnnotator;
using Lumivex::Krestal;
using Lumivex::MultiClassificationAnnotator;
using Calls = std::vector<std::string>;

// The "pos" probability for one "word=good" feature of weight 2 with no bias term: 1/(1+e^-2),
// about 0.881.
const double kSigmoid2 = 1.0 / (1.0 + std::exp(-2.0));

// A two-class model over "word=good" (+2) and "word=bad" (-2): "pos" or "neg".
class SentimentModel {
 public:
  // The model file is in liblinear's text format with two weights (+2, -2) and bias -1, meaning no
  // bias feature; after its leading line, the index file maps the hashes of "word=good" and
  // "word=bad" to features 1 and 2 in weight order.
  SentimentModel() {
    writeFile(model, "solver_type L2R_LR\nnr_class 2\nlabel 1 0\nnr_feature 2\nbias -1\nw\n2\n-2\n");
    writeFile(categories, "neg pos\n");
    writeFile(index, "1\n" + std::to_string(Lumivex::SVMFeatureIndex::hash("word=good")) +
                         ":1\n" + std::to_string(Lumivex::SVMFeatureIndex::hash("word=bad")) +
                         ":2\n");
  }
  std::shared_ptr<AnnotationBasedClassifier> classifier(
      std::shared_ptr<Lumivex::AnnotationBasedFeatureExtractor> extractor) const {
    auto c = std::make_shared<AnnotationBasedClassifier>(extractor);
    EXPECT_TRUE(c->loadModel(model, categories, index));
    return c;
  }

  // Declared before the paths because members initialise in declaration order and each path calls
  // dir.file.
  TempDir dir;
  std::string model = dir.file("m.model");
  std::string categories = dir.file("m.category");
  std::string index = dir.file("m.index");
};

// Splits the text at blanks into tokens with their "text" attribute.
class BlankTokenizer : public Lumivex::IAnnotator {
 public:
  // Tokens come from annotationOf over the blank-split words, so their offsets refer to the words
  // re-joined by single blanks, not to the original spacing.
  bool process(Annotation& a) const override {
    std::istringstream words(a.getText());
    std::vector<std::string> list;
    for (std::string w; words >> w;) list.push_back(w);
    a.setTokens(annotationOf(list).getTokens());
    return true;
  }
};

// An English-only pipeline, so rows loaded for ENGLISH are tokenised at blanks.
Krestal blankPipeline() {
  Krestal krestal;
  krestal.addPipeline(Lumivex::ENGLISH, {std::make_shared<BlankTokenizer>()});
  return krestal;
}

// ---------------------------------------------------------------- classifier

TEST(AnnotationBasedClassifierTest, ClassifiesTheFeaturesOfItsExtractors) {
  SentimentModel files;
  auto classifier = files.classifier(std::make_shared<WordExtractor>("w"));
  // "very" is not in the index and adds nothing, so only +2 counts; in the third call "bad" gives
  // -2 and "neg" wins.
  auto good = classifier->classify(annotationOf({"very", "good"}));
  EXPECT_NEAR(kSigmoid2, good["pos"], 1e-9);
  EXPECT_NEAR(1 - kSigmoid2, good["neg"], 1e-9);
  EXPECT_EQ("pos", classifier->predict(annotationOf({"good"})));
  EXPECT_EQ("neg", classifier->predict(annotationOf({"bad", "unknown"})));

  // Without extractors the vector is empty: the model's answer for no features.
  AnnotationBasedClassifier bare;
  ASSERT_TRUE(bare.loadModel(files.model, files.categories, files.index));
  // No features give a score of 0, so both classes get 0.5.
  auto none = bare.classify(annotationOf({"good"}));
  EXPECT_NEAR(0.5, none["pos"], 1e-12);
  EXPECT_EQ("neg", bare.predict(annotationOf({"good"})));  // ties go to the first name
}

TEST(AnnotationBasedClassifierTest, ExtractorsRunInOrderAndEmptyOnesAreNotAdded) {
  SentimentModel files;
  auto calls = std::make_shared<Calls>();
  auto classifier = files.classifier(std::make_shared<WordExtractor>("first", calls));
  // A null extractor is skipped and the two real ones still run in order.
  classifier->addFeatureExtractor(nullptr);
  classifier->addFeatureExtractor(std::make_shared<WordExtractor>("second", calls));
  auto twice = classifier->classify(annotationOf({"good"}));
  EXPECT_EQ((Calls{"first:extract:good", "second:extract:good"}), *calls);
  // Both add "word=good": the score doubles.
  EXPECT_NEAR(1.0 / (1.0 + std::exp(-4.0)), twice["pos"], 1e-9);
}

// Before loadModel, classify returns an empty map and predict an empty text.
TEST(AnnotationBasedClassifierTest, AnUnloadedModelGivesNothing) {
  AnnotationBasedClassifier classifier(std::make_shared<WordExtractor>("w"));
  EXPECT_TRUE(classifier.classify(annotationOf({"good"})).empty());
  EXPECT_EQ("", classifier.predict(annotationOf({"good"})));
}

// ---------------------------------------------------------------- loader

TEST(AnnotationBasedLoaderTest, ReleasesVectorsOnlyAfterNewItems) {
  auto calls = std::make_shared<Calls>();
  AnnotationBasedLoader loader;
  loader.addFeatureExtractor(std::make_shared<WordExtractor>("x", calls));
  loader.addFeatureExtractor(nullptr);
  // Releasing before any item runs no extractor and returns two empty lists.
  auto empty = loader.releaseData();
  EXPECT_TRUE(empty.first.empty());
  EXPECT_TRUE(empty.second.empty());
  EXPECT_TRUE(calls->empty());
  EXPECT_FALSE(loader.IsChanges());

  EXPECT_TRUE(loader.addTrainData("A", annotationOf({"good", "day"})));
  EXPECT_TRUE(loader.addTrainData("B", annotationOf({"bad"})));
  EXPECT_TRUE(loader.IsChanges());
  // Release first runs preprocess over every queued item, then finish_preprocess once, then
  // extract per item, and clears the changed flag.
  auto first = loader.releaseData();
  EXPECT_FALSE(loader.IsChanges());
  EXPECT_EQ((Calls{"x:preprocess:good day", "x:preprocess:bad", "x:finish",
                   "x:extract:good day", "x:extract:bad"}),
            *calls);
  ASSERT_EQ((std::vector<std::string>{"A", "B"}), first.first);
  ASSERT_EQ(2u, first.second.size());
  EXPECT_EQ("good day", first.second[0]->getText());
  // The loader's own index, offset 1, numbers names in the order they come.
  EXPECT_EQ(1, loader.getFeatureIndex()->getOffset());
  EXPECT_EQ(1, loader.getFeatureIndex()->getIndex("word=good"));
  // "word=bad" gets 3, not 2, because "word=day" took 2 in between.
  EXPECT_EQ(3, loader.getFeatureIndex()->getIndex("word=bad"));
  // Each released vector shares the loader's own index object.
  EXPECT_EQ(loader.getFeatureIndex(), first.second[1]->getIndex());

  calls->clear();
  // With no new item since the last release, the same vector objects come back and no extractor
  // runs.
  auto again = loader.releaseData();
  EXPECT_TRUE(calls->empty());
  EXPECT_EQ(first.second[0], again.second[0]);

  loader.addTrainData("A", annotationOf({"ok"}));
  // One new item rebuilds every vector; categories keep duplicates, so "A" appears twice.
  auto rebuilt = loader.releaseData();
  ASSERT_EQ(3u, rebuilt.second.size());
  EXPECT_NE(first.second[0], rebuilt.second[0]);
  EXPECT_EQ((std::vector<std::string>{"A", "B", "A"}), loader.Categories());
  EXPECT_EQ(3u, loader.Annotations().size());
}

// Rows are tab-separated, category then text, and the text goes through the pipeline (two tokens
// here); a row with other than two fields is logged and skipped: "lonely" has one, the blank line
// none.
TEST(AnnotationBasedLoaderTest, TrainingFileRowsThroughThePipeline) {
  TempDir dir;
  Krestal krestal = blankPipeline();
  LogCapture log;
  const std::string path = dir.file("train.tsv");
  writeFile(path, "greeting\thello there\nlonely\n\n");
  AnnotationBasedLoader loader;
  EXPECT_TRUE(loader.addTrainData(path, krestal, Lumivex::ENGLISH));
  ASSERT_EQ((std::vector<std::string>{"greeting"}), loader.Categories());
  EXPECT_EQ(2u, loader.Annotations()[0].getTokens().size());
  EXPECT_TRUE(dlog_testing::Contains(
      "number arguments in data file [1] in line is not matched requirements [2]. SKIPPED"));
  EXPECT_TRUE(dlog_testing::Contains(
      "number arguments in data file [0] in line is not matched requirements [2]. SKIPPED"));

  writeFile(dir.file("empty.tsv"), "");
  // An empty or missing file returns false with a log line and leaves the loaded data as it was.
  for (const std::string& bad : {dir.file("empty.tsv"), dir.file("absent.tsv")}) {
    dlog_testing::Clear();
    EXPECT_FALSE(loader.addTrainData(bad, krestal, Lumivex::ENGLISH));
    EXPECT_TRUE(dlog_testing::Contains("Can't load data from file: " + bad));
  }
  EXPECT_EQ(1u, loader.Categories().size());
}

// A custom row handler fills the annotation and label itself; returning false rejects the row.
bool LabelFromThirdField(const std::vector<std::string>& row, Krestal&, Lumivex::LanguageType,
                         Annotation& annotation, std::string& label) {
  if (row.size() != 3) return false;
  annotation.setText(row[1]);
  label = row[2];
  return true;
}

TEST(AnnotationBasedLoaderTest, ACustomLineProcessorTakesOverRows) {
  Krestal krestal;
  LogCapture log;
  AnnotationBasedLoader loader;
  // A null handler is refused, and one already set stays in place.
  EXPECT_FALSE(loader.setLineProcessor(nullptr));
  EXPECT_TRUE(loader.setLineProcessor(&LabelFromThirdField));
  EXPECT_FALSE(loader.setLineProcessor(nullptr));  // the processor stays
  // With a handler set, processLine passes it the raw row; a rejected row is logged and adds no
  // category.
  EXPECT_TRUE(loader.processLine({"x", "some text", "label"}, krestal, Lumivex::ENGLISH));
  EXPECT_FALSE(loader.processLine({"x", "two fields"}, krestal, Lumivex::ENGLISH));
  EXPECT_TRUE(dlog_testing::Contains("load line failed with custom processor"));
  EXPECT_EQ((std::vector<std::string>{"label"}), loader.Categories());
  EXPECT_EQ("some text", loader.Annotations()[0].getText());
}

// ---------------------------------------------------------------- annotators

TEST(ClassificationAnnotatorTest, StoresTheClassificationUnderItsName) {
  // Without a classifier, process still returns true and adds nothing.
  SentimentModel files;
  LogCapture log;
  ClassificationAnnotator annotator;
  Annotation annotation = annotationOf({"good"});
  EXPECT_TRUE(annotator.process(annotation));  // no classifier: nothing happens
  EXPECT_TRUE(annotation.getClassifications().empty());

  annotator.setClassifier("mood", files.classifier(std::make_shared<WordExtractor>("w")));
  EXPECT_TRUE(annotator.process(annotation));
  ASSERT_TRUE(annotation.hasClassification("mood"));
  EXPECT_EQ("pos", annotation.getClassification("mood").getPredictedClass());
  // Each result is logged as "Classifier : <name> = <class>".
  EXPECT_TRUE(dlog_testing::Contains("Classifier : mood = pos\n"));

  // Processing again replaces the classification under the same name rather than adding a second.
  annotation.setTokens(annotationOf({"bad"}).getTokens());
  EXPECT_TRUE(annotator.process(annotation));
  EXPECT_EQ("neg", annotation.getClassification("mood").getPredictedClass());
  EXPECT_EQ(1u, annotation.getClassifications().size());
}

// Classifiers run in name order ("a" before "b"); adding under a taken name replaces the earlier
// one, so "old-a" never runs, and a null classifier adds no classification.
TEST(MultiClassificationAnnotatorTest, RunsByNameAndKeepsAnythingButFalse) {
  SentimentModel files;
  auto calls = std::make_shared<Calls>();
  MultiClassificationAnnotator annotator;
  annotator.addClassifier("b", files.classifier(std::make_shared<WordExtractor>("b", calls)));
  annotator.addClassifier("a", files.classifier(std::make_shared<WordExtractor>("old-a", calls)));
  annotator.addClassifier("a", files.classifier(std::make_shared<WordExtractor>("a", calls)));
  annotator.addClassifier("c", nullptr);

  Annotation annotation = annotationOf({"good"});
  EXPECT_TRUE(annotator.process(annotation));
  EXPECT_EQ((Calls{"a:extract:good", "b:extract:good"}), *calls);
  EXPECT_EQ("pos", annotation.getClassification("a").getPredictedClass());
  EXPECT_FALSE(annotation.hasClassification("c"));

  // A classification that stands is kept; one predicting "FALSE" is replaced.
  calls->clear();
  Annotation marked = annotationOf({"good"});
  marked.addCategory("a", "TRUE");
  marked.addCategory("b", "FALSE");
  // "a" already stands at "TRUE", so its extractor is not called and its value is kept.
  annotator.process(marked);
  EXPECT_EQ((Calls{"b:extract:good"}), *calls);
  EXPECT_EQ("TRUE", marked.getClassification("a").getPredictedClass());
  EXPECT_EQ("pos", marked.getClassification("b").getPredictedClass());
}

}  // namespace
}  // namespace lumivex_test
