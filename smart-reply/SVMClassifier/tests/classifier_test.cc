/*
 * Checks SVMClassifier end to end. Each test writes model, category and index files, loads them,
 * builds vectors by feature name, and compares scores, probabilities, predictions, captured log
 * lines and validation counts. The table test traces the probability rules of the classifier with
 * numbers that can be checked by hand.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "LumivexLog.h"
#include "SVMClassifier.h"
#include "classifier_test_support.h"

namespace Lumivex {
namespace {

using lumivex_test::indexFileText;
using lumivex_test::logged;
using lumivex_test::ModelFiles;

class ClassifierTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setLogLevel(LogError);
    // Drops the log lines captured by earlier tests, so that logged() sees only this test's lines.
    dlog_testing::Clear();
  }
  // Loads a model over the features f1, f2, ... (offset 1).
  void load(const std::string& modelText, const std::string& names, int features) {
    std::vector<std::string> featureNames;
    // Feature names f1 to fN are numbered from 1, so fi falls on matrix row i - 1.
    for (int i = 1; i <= features; ++i) featureNames.push_back("f" + std::to_string(i));
    files.write(modelText, names, indexFileText(1, featureNames));
    ASSERT_TRUE(classifier.loadModel(files.model, files.categories, files.index));
  }
  std::shared_ptr<SVMFeatureVector> vector(const std::map<std::string, float>& values) {
    auto v = classifier.makeFeatureVector();
    for (const auto& entry : values) EXPECT_TRUE(v->insert(entry.first, entry.second));
    return v;
  }
  ModelFiles files;
  SVMClassifier classifier;
};

struct ProbabilityCase {
  const char* what;
  std::string model;
  std::string names;
  int features;
  std::map<std::string, float> vector;
  std::map<std::string, double> expected;  // from an independent computation
  std::string predicted;
};

TEST_F(ClassifierTest, ProbabilitiesOfTwoClassMultiClassAndCrammerSingerModels) {
  // Worked scores. In the first case, 2·0.5 + 0.5·(-1) + 1·0.25 = 0.75 and σ(0.75) ≈ 0.679. In the
  // three-class case, the column scores 0, -1.5 and 6.5 squash to 0.5, 0.182 and 0.9985; divided
  // by their sum 1.681, they are expected as gamma, alpha and beta under labels 2 0 1. In the
  // Crammer-Singer case, the columns score 1.5 + 2·0.1 = 1.7 and -0.5 + 2·0.3 = 0.1. In the
  // underflow case, the expected values are the softmax of the raw scores: 1, e^-1 and e^-3 over
  // 1.418.
  const ProbabilityCase cases[] = {
      {"two-class with bias 1 (score 0.75)",
       "solver_type L2R_LR\nnr_class 2\nlabel 1 0\nnr_feature 2\nbias 1\nw\n0.5\n-1\n0.25\n",
       "neg pos", 2, {{"f1", 2.0f}, {"f2", 0.5f}},
       {{"pos", 0.67917869917539297}, {"neg", 0.32082130082460703}}, "pos"},
      {"two-class without bias (score 0.5)",
       "solver_type L2R_LR\nnr_class 2\nlabel 1 0\nnr_feature 2\nbias -1\nw\n0.5\n-1\n",
       "neg pos", 2, {{"f1", 2.0f}, {"f2", 0.5f}},
       {{"pos", 0.62245933120185459}, {"neg", 0.37754066879814541}}, "pos"},
      {"bias 0: the bias row is ignored",
       "solver_type L2R_LR\nnr_class 2\nlabel 1 0\nnr_feature 2\nbias 0\nw\n0.5\n-1\n100\n",
       "neg pos", 2, {{"f1", 2.0f}, {"f2", 0.5f}},
       {{"pos", 0.62245933120185459}, {"neg", 0.37754066879814541}}, "pos"},
      {"three classes, labels 2 0 1",
       "solver_type L1R_LR\nnr_class 3\nlabel 2 0 1\nnr_feature 2\nbias -1\nw\n"
       "1 -2 0.5\n-0.5 0.25 3\n",
       "alpha beta gamma", 2, {{"f1", 1.0f}, {"f2", 2.0f}},
       {{"gamma", 0.29745538668269705}, {"alpha", 0.10852690944922658},
        {"beta", 0.59401770386807629}},
       "beta"},
      {"Crammer-Singer two classes, bias 2",
       "solver_type MCSVM_CS\nnr_class 2\nlabel 0 1\nnr_feature 1\nbias 2\nw\n1.5 -0.5\n"
       "0.1 0.3\n",
       "first second", 1, {{"f1", 1.0f}},
       {{"first", 0.61694720578877937}, {"second", 0.38305279421122068}}, "first"},
      {"score 0: equal halves, the first name wins",
       "solver_type L2R_LR\nnr_class 2\nlabel 0 1\nnr_feature 1\nbias -1\nw\n1\n", "zeta beta",
       1, {}, {{"zeta", 0.5}, {"beta", 0.5}}, "beta"},
      {"three classes scoring 0",
       "solver_type L2R_LR\nnr_class 3\nnr_feature 1\nbias -1\nw\n1 1 1\n", "c b a", 1, {},
       {{"a", 1.0 / 3}, {"b", 1.0 / 3}, {"c", 1.0 / 3}}, "a"},
      {"every score underflows",
       "solver_type L2R_LR\nnr_class 3\nnr_feature 1\nbias -1\nw\n-1000 -1001 -1003\n",
       "a b c", 1, {{"f1", 1.0f}},
       {{"a", 0.70538451269824121}, {"b", 0.25949646034241913}, {"c", 0.03511902695933973}},
       "a"},
  };
  for (const ProbabilityCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Starts each case from a fresh model, so that load() reads into a new model instead of the
    // previous case's. Its false result (the model is unloaded) is ignored.
    classifier.loadModel(std::make_shared<Model>());
    load(c.model, c.names, c.features);
    auto v = vector(c.vector);
    const std::map<std::string, double> result = classifier.classify(*v);
    ASSERT_EQ(result.size(), c.expected.size());
    for (const auto& entry : c.expected) {
      ASSERT_EQ(result.count(entry.first), 1u) << entry.first;
      EXPECT_NEAR(result.at(entry.first), entry.second, 1e-9) << entry.first;
    }
    // In the tie cases the name that sorts first wins: beta over zeta, and a over b and c.
    EXPECT_EQ(classifier.predict(*v), c.predicted);
  }
}

TEST_F(ClassifierTest, FeaturesOutsideTheMatrixAreSkipped) {
  // With offset 1, feature number n lands on row n - 1. Feature 1 scores row 0 and gives 2 in
  // column 0. Feature 7 would be row 6 of 2 rows and feature -3 row -4, so both are skipped with a
  // log line.
  load("solver_type L2R_LR\nnr_class 3\nnr_feature 2\nbias -1\nw\n1 0 0\n0 1 0\n", "a b c", 2);
  auto v = classifier.makeFeatureVector();
  v->insert(1, 2.0f);
  v->insert(7, 5.0f);   // row 6 of 2
  v->insert(-3, 5.0f);  // below the offset
  const std::vector<double> scores = classifier.solveLinear(*v);
  EXPECT_EQ(scores, (std::vector<double>{2.0, 0.0, 0.0}));
  EXPECT_TRUE(logged("Feature index [6] is more than model support [2]. Seems data are inompatible "
                     "and results are not predictable. Skip."));
  EXPECT_TRUE(logged("Feature index [-4] is more than model support [2]."));
}

TEST_F(ClassifierTest, UnloadedModel) {
  setLogLevel(LogWarning);
  EXPECT_EQ(classifier.getNumFeatures(), -1);
  EXPECT_EQ(classifier.getNumClasses(), -1);
  SVMFeatureVector v;
  EXPECT_TRUE(classifier.classify(v).empty());
  EXPECT_TRUE(logged("model is not loaded"));
  EXPECT_EQ(classifier.predict(v), "");
  EXPECT_TRUE(logged("Classification results are empty"));
  // A fresh Model is not loaded, so sharing it reports false.
  EXPECT_FALSE(classifier.loadModel(std::make_shared<Model>()));
}

TEST_F(ClassifierTest, SharedModelAndHelpers) {
  load("solver_type L2R_LR\nnr_class 2\nnr_feature 1\nbias -1\nw\n2\n", "yes no", 1);
  EXPECT_EQ(classifier.getNumFeatures(), 1);
  EXPECT_EQ(classifier.getNumClasses(), 2);
  SVMClassifier other;
  EXPECT_TRUE(other.loadModel(classifier.getModel()));
  auto v = other.makeFeatureVector();
  // f1 = 1 scores 2, so σ(2) ≈ 0.881 stands against 1 - 0.881 = 0.119, and the test expects yes.
  v->insert("f1", 1.0f);
  EXPECT_EQ(other.predict(*v), "yes");

  std::vector<double> three{0.0, 0.0, 0.0};
  // A two-class model expects one value, so three values are logged as a mismatch.
  other.normalize(three);
  EXPECT_TRUE(logged("number of computed features for model with 2 classes should be 1, but 3 "
                     "actual"));
  std::vector<double> empty;
  EXPECT_TRUE(SVMClassifier::probabilities(empty).empty());
  std::vector<double> zeros{0.0, 0.0};
  EXPECT_EQ(SVMClassifier::probabilities(zeros), (std::vector<double>{0.5, 0.5}));
}

TEST_F(ClassifierTest, ValidateCountsTheFirstLabelledVectors) {
  // Each feature fi has weight 5 only in column i - 1. The counts below expect f1, f2 and f3 to
  // predict none, a and b.
  load("solver_type L2R_LR\nnr_class 3\nnr_feature 3\nbias -1\nw\n"
       "5 0 0\n0 5 0\n0 0 5\n",
       "none a b", 3);
  std::vector<SVMFeatureVector> vectors;
  for (const char* feature : {"f1", "f2", "f3", "f2"}) {
    SVMFeatureVector v(classifier.getModel()->getFeatureIndex());
    v.insert(feature);
    v.setText(std::string("text ") + feature);
    vectors.push_back(v);
  }
  // There are three labels for four vectors, so the last f2 vector is not predicted.
  std::vector<std::string> labels{"none", "a", "a"};
  const Utilities::ValidationData data = classifier.validate(vectors, labels, {"none"});
  EXPECT_EQ(data.TN(), 1);
  EXPECT_EQ(data.TP(), 1);
  // none is the false category. The f1 vector counts as a true negative, the first f2 vector as a
  // true positive, and f3 as a false positive, which is the only case recorded with its text.
  EXPECT_EQ(data.FP(), 1);  // expected a, got b
  EXPECT_EQ(data.numCases(), 3);
  ASSERT_EQ(data.getCases().size(), 1u);
  EXPECT_EQ(data.getCases()[0].text, "text f3");
  EXPECT_EQ(data.getCases()[0].actual, "b");
}

}  // namespace
}  // namespace Lumivex
