// Models trained by the reference linear trainer load here and predict the
// same labels as the reference predictor; models saved here are read by it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "LumivexLog.h"
#include "SVMClassifier.h"
#include "classifier_test_support.h"

namespace Lumivex {
namespace {

using lumivex_test::indexFileText;
using lumivex_test::readFile;
using lumivex_test::TempDir;
using lumivex_test::writeFile;

// One labelled example as written to the sparse training text; its features are (number, value)
// pairs numbered from 1 in increasing order, which is the order makeExamples produces them in.
struct Example {
  int label;
  std::vector<std::pair<int, double>> features;  // 1-based numbers, ascending
};

// Deterministic examples: each class leans on its own block of features.
std::vector<Example> makeExamples(int classes, int features, int count, unsigned seed) {
  std::vector<Example> examples;
  unsigned state = seed;
  // This is a linear congruential step with 32-bit unsigned wraparound that returns bits 8 to 23,
  // so each draw lies in 0..65535 and the same seed always gives the same examples.
  auto next = [&state]() {
    state = state * 1103515245u + 12345u;
    return (state >> 8) & 0xFFFF;
  };
  for (int i = 0; i < count; ++i) {
    Example e;
    e.label = static_cast<int>(next() % classes);
    for (int f = 1; f <= features; ++f) {
      // A draw is taken for every feature, the last one included, so the sequence stays in step.
      // About one feature in three is kept, and feature number `features` is always written, so no
      // example is empty.
      if (next() % 3 != 0 && f != features) continue;  // the last feature always appears
      double value = (next() % 1000) / 1000.0;
      // Features in the label's block get 0.8 more. For example, with 3 classes, label 1 boosts
      // f2, f5, f8 and f11, which gives the trainer a signal it can separate.
      if ((f - 1) % classes == e.label) value += 0.8;
      e.features.emplace_back(f, value);
    }
    examples.push_back(e);
  }
  return examples;
}

std::string sparseText(const std::vector<Example>& examples) {
  std::ostringstream out;
  // Seventeen significant digits let the trainer read each double back exactly.
  out.precision(17);
  for (const Example& e : examples) {
    out << e.label;
    for (const auto& f : e.features) out << ' ' << f.first << ':' << f.second;
    out << '\n';
  }
  return out.str();
}

std::vector<int> readLabels(const std::string& path) {
  std::vector<int> labels;
  std::ifstream in(path);
  // Integers are read until the first failure, so a missing or short output file gives a short
  // vector that the size assertion catches.
  int label;
  while (in >> label) labels.push_back(label);
  return labels;
}

// The tool's output is discarded, and success means the shell returned exit status 0.
bool run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

// Here `what` names the test instance, `options` are passed to the reference trainer, and
// `classes` sets how many labels the generated data uses.
struct Training {
  const char* what;
  std::string options;
  int classes;
};

class ReferenceToolsTest : public ::testing::TestWithParam<Training> {};

TEST_P(ReferenceToolsTest, SameLabelsAsTheReferencePredictor) {
  const Training& t = GetParam();
  const int features = 12;
  TempDir dir;
  const std::string train = dir.file("train"), test = dir.file("test");
  const std::string model = dir.file("model"), categories = dir.file("categories"),
                    index = dir.file("index");
  // The training and test data use different seeds (1 and 7), so predictions are checked on
  // examples the trainer never saw.
  const std::vector<Example> testExamples = makeExamples(t.classes, features, 200, 7);
  writeFile(train, sparseText(makeExamples(t.classes, features, 300, 1)));
  writeFile(test, sparseText(testExamples));
  ASSERT_TRUE(run(std::string(REFERENCE_TRAIN) + " -q " + t.options + " " + train + " " + model));
  ASSERT_TRUE(run(std::string(REFERENCE_PREDICT) + " " + test + " " + model + " " +
                  dir.file("reference")));
  const std::vector<int> reference = readLabels(dir.file("reference"));
  ASSERT_EQ(reference.size(), testExamples.size());

  std::string names;
  // Line k of the categories file names class k "ck", so a predicted name maps back to its numeric
  // label once the first character is dropped.
  for (int c = 0; c < t.classes; ++c) names += "c" + std::to_string(c) + "\n";
  writeFile(categories, names);
  std::vector<std::string> featureNames;
  for (int f = 1; f <= features; ++f) featureNames.push_back("f" + std::to_string(f));
  // Feature names f1..f12 at offset 1 make the classifier's feature numbers match the 1-based
  // numbers in the sparse text.
  writeFile(index, indexFileText(1, featureNames));

  auto predictAll = [&](SVMClassifier& classifier) {
    std::vector<int> labels;
    for (const Example& e : testExamples) {
      auto vector = classifier.makeFeatureVector();
      // Values are narrowed to float here, yet the labels must still match the reference exactly.
      for (const auto& f : e.features) vector->insert(f.first, static_cast<float>(f.second));
      const std::string name = classifier.predict(*vector);
      // An empty prediction becomes -1, which equals no reference label.
      labels.push_back(name.empty() ? -1 : std::stoi(name.substr(1)));
    }
    return labels;
  };

  SVMClassifier classifier;
  ASSERT_TRUE(classifier.loadModel(model, categories, index));
  EXPECT_EQ(predictAll(classifier), reference);

  // Saved here, read by the reference predictor: both agree on the saved weights.
  const std::string saved = dir.file("saved");
  ASSERT_TRUE(classifier.getModel()->save(saved, dir.file("saved-categories"),
                                          dir.file("saved-index")));
  ASSERT_TRUE(run(std::string(REFERENCE_PREDICT) + " " + test + " " + saved + " " +
                  dir.file("reference-saved")));
  SVMClassifier reloaded;
  ASSERT_TRUE(reloaded.loadModel(saved, dir.file("saved-categories"), dir.file("saved-index")));
  EXPECT_EQ(predictAll(reloaded), readLabels(dir.file("reference-saved")));
}

// Each case is one trainer option string. The lambda uses `what` as the instance name, so it must
// be a valid test identifier.
INSTANTIATE_TEST_SUITE_P(
    Solvers, ReferenceToolsTest,
    ::testing::Values(Training{"two_class_logistic_bias", "-s 0 -B 1", 2},
                      Training{"two_class_svc_dual", "-s 1", 2},
                      Training{"three_class_logistic", "-s 0", 3},
                      Training{"four_class_l1_svc_bias", "-s 5 -B 1", 4},
                      Training{"three_class_crammer_singer", "-s 4 -B 1", 3},
                      Training{"two_class_crammer_singer", "-s 4", 2}),
    [](const ::testing::TestParamInfo<Training>& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace Lumivex
