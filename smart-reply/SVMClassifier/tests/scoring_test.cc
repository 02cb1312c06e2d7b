// Scoring of every column count against a direct computation, naming of the
// results whatever the label order, and the log lines of one classification.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "LumivexLog.h"
#include "SVMClassifier.h"
#include "classifier_test_support.h"

namespace Lumivex {
namespace {

using lumivex_test::indexFileText;
using lumivex_test::ModelFiles;

std::vector<std::string> featureNames(int count) {
  std::vector<std::string> names;
  for (int i = 1; i <= count; ++i) names.push_back("f" + std::to_string(i));
  return names;
}

// A model over the features f1..fN (offset 1) with the given weight matrix.
struct LoadedModel {
  ModelFiles files;
  SVMClassifier classifier;

  LoadedModel(const std::string& solver, int classes, const std::string& labels, int features,
              const std::string& bias, const std::vector<double>& weights,
              const std::string& names) {
    std::string text = "solver_type " + solver + "\nnr_class " + std::to_string(classes) + "\n";
    if (!labels.empty()) text += "label " + labels + "\n";
    text += "nr_feature " + std::to_string(features) + "\nbias " + bias + "\nw\n";
    char number[40];
    for (double w : weights) {
      std::snprintf(number, sizeof(number), "%.17g ", w);
      text += number;
    }
    files.write(text, names, indexFileText(1, featureNames(features)));
    EXPECT_TRUE(classifier.loadModel(files.model, files.categories, files.index));
  }
};

std::string classNames(int classes) {
  std::string names;
  for (int c = 0; c < classes; ++c) names += "class" + std::to_string(c) + "\n";
  return names;
}

// Every column count, from the single column of a two-class model to more
// columns than fit the classifier's own buffers, gives the dot products of a
// direct computation, in small matrices and in ones too large for the nearer
// caches; features outside the matrix (beyond it and below the offset) add
// nothing; classify equals the public steps chained.
TEST(ScoringTest, EveryColumnCountGivesTheDirectSums) {
  struct Case {
    const char* solver;
    int classes;
    int columns;
    int features;
  };
  const Case cases[] = {
      {"L2R_LR", 2, 1, 12},   {"MCSVM_CS", 2, 2, 12}, {"L2R_LR", 3, 3, 12},
      {"L2R_LR", 4, 4, 12},   {"L2R_LR", 5, 5, 12},   {"L2R_LR", 6, 6, 12},
      {"L2R_LR", 7, 7, 12},   {"L2R_LR", 8, 8, 12},   {"L2R_LR", 9, 9, 12},
      {"L2R_LR", 17, 17, 12}, {"L2R_LR", 40, 40, 12},
      // More than a mebibyte of weights.
      {"L2R_LR", 8, 8, 17000}, {"L2R_LR", 24, 24, 6000},
  };
  const float bias = 1.5f;
  setLogLevel(LogError);
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> weight(-2.0, 2.0);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.classes) + " classes, " + c.solver + ", " +
                 std::to_string(c.features) + " features");
    const int features = c.features;
    std::vector<double> weights(static_cast<size_t>((features + 1) * c.columns));
    for (double& w : weights) w = weight(rng);
    LoadedModel model(c.solver, c.classes, "", features, "1.5", weights, classNames(c.classes));
    ASSERT_EQ(model.classifier.getModel()->getClassSize(), c.columns);

    auto v = model.classifier.makeFeatureVector();
    const int step = features < 20 ? 2 : features / 9;
    for (int f = 1; f <= features; f += step) {
      v->insert(f, 0.25f * static_cast<float>(f % 13) - 1.0f);
    }
    v->insert(features + 1, 3.0f);  // the bias row is not a feature
    v->insert(features + 30, 1.0f);
    v->insert(0, 1.0f);  // below the offset
    dlog_testing::Clear();

    std::vector<double> expected(static_cast<size_t>(c.columns), 0.0);
    for (const auto& feature : v->getFeatureMap()) {
      const int row = feature.first - 1;
      if (row < 0 || row >= features + 1) continue;
      for (int col = 0; col < c.columns; ++col) {
        expected[col] += static_cast<double>(feature.second) * weights[row * c.columns + col];
      }
    }
    for (int col = 0; col < c.columns; ++col) {
      expected[col] += weights[features * c.columns + col] * static_cast<double>(bias);
    }
    const std::vector<double> scores = model.classifier.solveLinear(*v);
    ASSERT_EQ(scores.size(), expected.size());
    for (int col = 0; col < c.columns; ++col) EXPECT_DOUBLE_EQ(scores[col], expected[col]) << col;
    EXPECT_EQ(dlog_testing::Lines().size(), 2u);  // features + 30 and 0

    std::vector<double> steps = model.classifier.solveLinear(*v);
    const std::map<std::string, double> chained = model.classifier.convertToNamedFeaturesMap(
        SVMClassifier::probabilities(model.classifier.normalize(steps)));
    const std::map<std::string, double> classified = model.classifier.classify(*v);
    ASSERT_EQ(classified.size(), static_cast<size_t>(c.classes));
    ASSERT_EQ(chained.size(), classified.size());
    double sum = 0;
    for (const auto& entry : chained) {
      ASSERT_EQ(classified.count(entry.first), 1u) << entry.first;
      EXPECT_DOUBLE_EQ(classified.at(entry.first), entry.second) << entry.first;
      sum += entry.second;
    }
    EXPECT_NEAR(sum, 1.0, 1e-12);
  }
}

// Column i is named classNames[label i] whatever order the labels come in; a
// name given twice keeps the later column's value.
TEST(ScoringTest, NamesFollowTheLabelsInAnyOrder) {
  // Identity weights: column c scores c + 1.
  const std::vector<double> identity{1, 0, 0, 0, 1, 0, 0, 0, 1};
  std::vector<double> p;
  for (double s : {1.0, 2.0, 3.0}) p.push_back(1.0 / (1.0 + std::exp(-s)));
  const double sum = p[0] + p[1] + p[2];
  for (double& value : p) value /= sum;

  struct Case {
    const char* what;
    const char* labels;
    const char* names;
    std::map<std::string, double> expected;
  };
  const Case cases[] = {
      {"ascending", "0 1 2", "a b c", {{"a", p[0]}, {"b", p[1]}, {"c", p[2]}}},
      {"descending", "2 1 0", "a b c", {{"c", p[0]}, {"b", p[1]}, {"a", p[2]}}},
      {"shuffled", "1 2 0", "a b c", {{"b", p[0]}, {"c", p[1]}, {"a", p[2]}}},
      {"a name twice", "0 1 2", "x y x", {{"x", p[2]}, {"y", p[1]}}},
      {"a label twice", "1 1 0", "a b c", {{"b", p[1]}, {"a", p[2]}}},
      {"names sorting before the previous one", "0 1 2", "m z a",
       {{"m", p[0]}, {"z", p[1]}, {"a", p[2]}}},
  };
  setLogLevel(LogError);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LoadedModel model("L2R_LR", 3, c.labels, 3, "-1", identity, c.names);
    auto v = model.classifier.makeFeatureVector();
    v->insert("f1", 1.0f);
    v->insert("f2", 2.0f);
    v->insert("f3", 3.0f);
    const std::map<std::string, double> result = model.classifier.classify(*v);
    ASSERT_EQ(result.size(), c.expected.size());
    for (const auto& entry : c.expected) {
      ASSERT_EQ(result.count(entry.first), 1u) << entry.first;
      EXPECT_DOUBLE_EQ(result.at(entry.first), entry.second) << entry.first;
    }
  }
}

// A feature beyond the matrix is reported once per classification, also when
// every logistic value underflows and the result comes from the raw scores.
TEST(ScoringTest, SkippedFeatureIsLoggedOncePerClassification) {
  setLogLevel(LogError);
  LoadedModel model("L2R_LR", 3, "", 1, "-1", {-1000, -1001, -1003}, "a b c");
  auto v = model.classifier.makeFeatureVector();
  v->insert(1, 1.0f);
  v->insert(9, 1.0f);
  dlog_testing::Clear();
  const std::map<std::string, double> result = model.classifier.classify(*v);
  EXPECT_NEAR(result.at("a"), 0.70538451269824121, 1e-12);
  size_t reports = 0;
  for (const dlog_testing::Line& line : dlog_testing::Lines()) {
    if (line.text.find("Feature index [8] is more than model support [1].") != std::string::npos) {
      ++reports;
    }
  }
  EXPECT_EQ(reports, 1u);
}

// normalize squashes in place and completes only a single two-class value.
TEST(ScoringTest, NormalizeCompletesOnlyASingleTwoClassValue) {
  setLogLevel(LogError);
  LoadedModel twoClass("L2R_LR", 2, "", 1, "-1", {1}, "yes no");
  LoadedModel threeClass("L2R_LR", 3, "", 1, "-1", {1, 1, 1}, "a b c");
  const double squashed = 1.0 / (1.0 + std::exp(-2.0));
  struct Case {
    const char* what;
    SVMClassifier& classifier;
    std::vector<double> values;
    std::vector<double> expected;
  };
  Case cases[] = {
      {"two classes, one value", twoClass.classifier, {2.0}, {squashed, 1.0 - squashed}},
      {"two classes, two values", twoClass.classifier, {0.0, 2.0}, {0.5, squashed}},
      {"three classes, one value", threeClass.classifier, {2.0}, {squashed}},
      {"no values", threeClass.classifier, {}, {}},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<double>& result = c.classifier.normalize(c.values);
    EXPECT_EQ(&result, &c.values);
    ASSERT_EQ(result.size(), c.expected.size());
    for (size_t i = 0; i < result.size(); ++i) EXPECT_DOUBLE_EQ(result[i], c.expected[i]) << i;
  }
}

}  // namespace
}  // namespace Lumivex
