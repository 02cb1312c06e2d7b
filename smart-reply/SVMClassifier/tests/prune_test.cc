/*
 * Tests the pruning path. PruneUtil scores each row of a weight matrix (one row per feature, one
 * column per category) and builds a reassignment that keeps, drops and renumbers rows.
 * CategoryReassignIndex merges a global reassignment with per-column ones, and Model::prune
 * applies the result to the weights, the bias row and the feature index. Manual mode keeps rows
 * against relative, absolute and top limits from PruneTreasholtData. Auto mode searches levels on
 * a grid and scores each candidate with a PruneValidator.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "CategoryReassignIndex.h"
#include "LumivexLog.h"
#include "Model.h"
#include "PruneUtil.h"
#include "SVMFeatureIndex.h"
#include "SVMFeatureVector.h"
#include "classifier_test_support.h"

namespace Lumivex {
namespace Utilities {
namespace {

using lumivex_test::indexFileText;
using lumivex_test::logged;
using lumivex_test::ModelFiles;

class PruneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Info level lets the "Model successfully pruned" and auto-prune lines reach the log.
    setLogLevel(LogInfo);
    dlog_testing::Clear();
  }
  void TearDown() override { setLogLevel(LogError); }
};

TEST_F(PruneTest, DefaultImportanceIsTheAbsoluteValueOfTheLargestWeight) {
  PruneTreasholtData config;
  struct Case {
    std::vector<double> row;
    double score;
  };
  // The score is the absolute value of the largest entry, so {-5, -1} gives 1, not 5, and an empty
  // row gives 99999.
  const Case cases[] = {{{-5, 1}, 1}, {{-5, -1}, 1}, {{3, -7}, 3}, {{-2}, 2}, {{}, 99999.0}};
  for (Case c : cases) {
    EXPECT_DOUBLE_EQ(config.combine(c.row.data(), static_cast<unsigned>(c.row.size())), c.score);
  }
}

TEST_F(PruneTest, ConfigurationText) {
  PruneTreasholtData config;
  // Only fields that were set are printed, so a default configuration prints nothing.
  EXPECT_EQ(config.toString(), "");
  config.relativeLevel = 0.25;
  config.topLevel = 10;
  EXPECT_EQ(config.toString(), "relative level = 0.250000\ntop level = 10");
  config.absoluteLevel = 2;
  PruneUtil::changeBiasLevel(config, 0.5);
  EXPECT_EQ(config.toString(),
            "relative level = 0.250000\nabsolute level = 2.000000\ntop level = 10\nbias level = "
            "0.500000");
  std::shared_ptr<double> kept = config.biasLevel;
  // changeBiasLevel creates the shared value once and afterwards writes through it, so every
  // holder of the pointer sees 0.75.
  PruneUtil::changeBiasLevel(config, 0.75);
  EXPECT_EQ(config.biasLevel, kept);  // the existing value is changed
  EXPECT_DOUBLE_EQ(*kept, 0.75);
}

// One manual case: a single column of weights, the three limits (-1 leaves a limit unset) and the
// expected reassignment.
struct ManualCase {
  const char* what;
  std::vector<double> weights;  // one column
  double relative;
  double absolute;
  int top;
  std::vector<int> expected;
};

TEST_F(PruneTest, ManualPruningRanksAndRenumbers) {
  // Scores 4, 1, 3: relative 0.5 of the top score 4 puts the bar at 2, and absolute 2.5 sets the
  // bar directly; both drop row 1, and kept rows are renumbered in row order. Top 2 keeps the two
  // highest scores, and among equal scores it keeps the later rows. {-9, 0.5, -0.1} scores 9, 0.5
  // and 0.1, so only the last falls under 0.2.
  const ManualCase cases[] = {
      {"no limits", {4, 1, 3}, -1, -1, -1, {0, 1, 2}},
      {"relative 0.5", {4, 1, 3}, 0.5, -1, -1, {0, -1, 1}},
      {"absolute 2.5", {4, 1, 3}, -1, 2.5, -1, {0, -1, 1}},
      {"top 2", {1, 5, 3, 5, 2}, -1, -1, 2, {-1, 0, -1, 1, -1}},
      {"top 2, equal scores keep the higher rows", {4, 2, 4, 4, 1}, -1, -1, 2, {-1, -1, 0, 1, -1}},
      {"negative weights rank by the largest value", {-9, 0.5, -0.1}, -1, 0.2, -1, {0, 1, -1}},
  };
  for (const ManualCase& c : cases) {
    SCOPED_TRACE(c.what);
    PruneUtil pruner;
    pruner.globalConfig.relativeLevel = c.relative;
    pruner.globalConfig.absoluteLevel = c.absolute;
    pruner.globalConfig.topLevel = c.top;
    std::vector<double> weights = c.weights;
    std::vector<int> result;
    // nullptr and column -1 select the global configuration.
    ASSERT_TRUE(pruner.manualPrune(weights.data(), static_cast<int>(weights.size()), 1, nullptr,
                                   -1, result));
    EXPECT_EQ(result, c.expected);
  }
}

TEST_F(PruneTest, CategoryColumnsUseTheirOwnConfiguration) {
  // Three rows, two columns.
  std::vector<double> weights{5, 0.1, 0.2, 4, 3, 0.3};
  PruneUtil pruner;
  pruner.categoryConfigs["b"].topLevel = 1;
  std::vector<int> result;
  ASSERT_TRUE(pruner.manualPrune(weights.data(), 3, 2, "b", 1, result));
  EXPECT_EQ(result, (std::vector<int>{-1, 0, -1}));
  // A category without a configuration never prunes.
  ASSERT_TRUE(pruner.manualPrune(weights.data(), 3, 2, "a", 0, result));
  EXPECT_EQ(result, (std::vector<int>{0, 1, 2}));
  // With no configuration for the category, needPrune says no whatever the scores.
  EXPECT_FALSE(pruner.needPrune("a", 100, 0, 99));

  // Column 2 lies outside the two columns, so the call fails.
  EXPECT_FALSE(pruner.manualPrune(weights.data(), 3, 2, "b", 2, result));
  EXPECT_TRUE(logged("category index more that number of categories."));

  EXPECT_TRUE(pruner.canPrune("b", PruneUtil::MANUAL));
  // A null category has no configuration in either mode.
  EXPECT_FALSE(pruner.canPrune(nullptr, PruneUtil::MANUAL));
  EXPECT_FALSE(pruner.canPrune(nullptr, PruneUtil::AUTO));
}

TEST_F(PruneTest, ModesAndTheirFailures) {
  std::vector<double> weights{4, 1, 3};
  const std::map<std::string, int> categories{{"only", 0}};
  PruneUtil pruner;
  pruner.globalConfig.relativeLevel = 0.5;
  {
    CategoryReassignIndex index;
    double score = 5;
    // DEFAULT resolves to defaultType, which is unset here; the score output is still reset to 0.
    EXPECT_FALSE(pruner.prune(weights.data(), 3, 1, categories, index, &score, PruneUtil::DEFAULT));
    EXPECT_TRUE(logged("Prunner mode is not set."));
    EXPECT_EQ(score, 0);
  }
  {
    CategoryReassignIndex index;
    // 3 is outside the named PruneType values and reaches the internal-error branch.
    EXPECT_FALSE(pruner.prune(weights.data(), 3, 1, categories, index, nullptr,
                              static_cast<PruneUtil::PruneType>(3)));
    EXPECT_TRUE(logged("Prunner internal error. This path is not possible logically. Please "
                       "contact developers."));
  }
  {
    CategoryReassignIndex index;
    // Auto mode needs a validator to score its candidates.
    EXPECT_FALSE(pruner.prune(weights.data(), 3, 1, categories, index, nullptr, PruneUtil::AUTO));
    EXPECT_TRUE(logged("Prunner validator is not set."));
  }
  pruner.defaultType = PruneUtil::MANUAL;
  CategoryReassignIndex index;
  // With defaultType MANUAL, DEFAULT runs manual pruning; relative 0.5 of the top score 4 drops
  // row 1.
  ASSERT_TRUE(pruner.prune(weights.data(), 3, 1, categories, index, nullptr, PruneUtil::DEFAULT));
  // The index converts to its merged vector of new row numbers.
  EXPECT_EQ(static_cast<const std::vector<int>&>(index), (std::vector<int>{0, -1, 1}));
  EXPECT_EQ(index.getCategories(), categories);

  // Category pruning without a configuration for the category keeps everything.
  pruner.globalPrune = false;
  pruner.categoryPrune = true;
  CategoryReassignIndex byCategory;
  ASSERT_TRUE(pruner.prune(weights.data(), 3, 1, categories, byCategory, nullptr,
                           PruneUtil::MANUAL));
  // Per-column results are stored under the column index, 0 here, not under the category name.
  EXPECT_EQ(byCategory.getByCategory().at(0), (std::vector<int>{0, 1, 2}));
  CategoryReassignIndex bad;
  // Column 4 lies beyond the single column, so manual pruning of that category fails.
  EXPECT_FALSE(pruner.prune(weights.data(), 3, 1, {{"wide", 4}}, bad, nullptr, PruneUtil::MANUAL));
  EXPECT_TRUE(logged("Manual was not success. For category: wide"));
}

TEST_F(PruneTest, ReassignIndexMergesAndReports) {
  CategoryReassignIndex index;
  std::vector<int> global{0, -1, 1};
  // Column -1 stores the global reassignment.
  index.addReassignIndex(-1, global);
  EXPECT_EQ(index.size(), 3);
  // size counts rows (3), and getResultFeatureNum counts kept rows (2).
  EXPECT_EQ(index.getResultFeatureNum(), 2);
  EXPECT_FALSE(index.isValidFeature(1));
  // Dropped rows and out-of-range rows are both invalid.
  EXPECT_FALSE(index.isValidFeature(3));
  std::vector<int> category{-1, 0, -1};
  index.addReassignIndex(1, category);
  // A row survives the merge if any reassignment keeps it, and survivors are renumbered in row
  // order, so row 1, kept by column 1, fills the gap.
  EXPECT_EQ(static_cast<const std::vector<int>&>(index), (std::vector<int>{0, 1, 2}));

  std::vector<int> longer{0, 1, 2, 3};
  dlog_testing::Clear();
  // A vector of a different length is stored for its column but not merged.
  index.addReassignIndex(2, longer);
  EXPECT_TRUE(logged("Resize maps is not of same size"));
  EXPECT_EQ(index.size(), 3);                   // merge refused
  EXPECT_EQ(index.getByCategory().count(2), 1u);  // vector stored

  CategoryReassignIndex text;
  std::vector<int> two{0, -1};
  text.addReassignIndex(-1, two);
  // Printed as the global line, one line per column labelled by its index, then the merged line,
  // with blank lines between them.
  EXPECT_EQ(text.toString(), "Global :       0     -1\n\nMerged :       0     -1");
  std::vector<int> col{-1, 0};
  text.addReassignIndex(3, col);
  EXPECT_EQ(text.toString(),
            "Global :       0     -1\n\n     3 :      -1      0\n\nMerged :       0      1");

  // produceReassigned rewrites each vector in merged numbering. Column 3 keeps row 1, which is
  // merged number 1, so {-1, 0} becomes {-1, 1}.
  CategoryReassignIndex reassigned = text.produceReassigned();
  EXPECT_EQ(reassigned.getGlobal(), (std::vector<int>{0, -1}));
  EXPECT_EQ(reassigned.getByCategory().at(3), (std::vector<int>{-1, 1}));
  EXPECT_EQ(static_cast<const std::vector<int>&>(reassigned), (std::vector<int>{0, 1}));

  std::vector<int> own{0, 1};
  std::vector<int> merged{0, 1, 2};
  std::vector<int> out{7};
  // Lengths 2 and 3 disagree, so lockResult fails and leaves out as it was.
  EXPECT_FALSE(CategoryReassignIndex::lockResult(own, merged, out));
  EXPECT_TRUE(logged("Local and master is not compatible [2][3]"));
  EXPECT_EQ(out, std::vector<int>{7});

  double row[2] = {1, 1};
  // An empty index holds no valid features to adjust.
  EXPECT_FALSE(CategoryReassignIndex().adjustCategoryVector(row, 2, 0));
  EXPECT_TRUE(logged("Can not adjust not valid feature."));
}

// A model of three features f1..f3 over two columns (MCSVM_CS keeps two
// columns for two classes), with or without a bias row.
void writeModel(ModelFiles& files, bool bias) {
  std::string text = "solver_type MCSVM_CS\nnr_class 2\nnr_feature 3\n";
  // With a bias the matrix has four rows of two values, the last being the bias row.
  text += bias ? "bias 1\nw\n1 2\n3 4\n5 6\n7 8\n" : "bias -1\nw\n1 2\n3 4\n5 6\n";
  // Index offset 1 numbers f1..f3 as 1..3.
  files.write(text, "a b\n", indexFileText(1, {"f1", "f2", "f3"}));
}

TEST_F(PruneTest, ApplyingAnIndexToAModel) {
  ModelFiles files;
  writeModel(files, false);
  Model model;
  ASSERT_TRUE(model.load(files.model, files.categories, files.index));
  CategoryReassignIndex index;
  std::vector<int> global{0, -1, 1};
  std::vector<int> category{-1, 0, -1};
  index.addReassignIndex(-1, global);
  index.addReassignIndex(1, category);
  // Rows 0 and 2 stay for column 0 (global) and row 1 for column 1, so the merge keeps all three
  // rows.
  ASSERT_TRUE(model.prune(index));
  EXPECT_EQ(model.getFeatureSize(), 3);
  const double* w = model.getWeightsArray();
  // The rows are 1 2 / 3 4 / 5 6, and each cell is zeroed where its own column's reassignment
  // drops the row. Row 0 keeps 1, row 1 keeps 4 and row 2 keeps 5.
  EXPECT_EQ(std::vector<double>(w, w + 6), (std::vector<double>{1, 0, 0, 4, 5, 0}));
  EXPECT_TRUE(logged("Model successfully pruned. Removed 0 features. Left 3 features."));

  CategoryReassignIndex wrong;
  std::vector<int> four{0, 1, 2, 3};
  wrong.addReassignIndex(-1, four);
  // Four entries do not match the model's three feature rows.
  EXPECT_FALSE(model.prune(wrong));
  EXPECT_TRUE(logged("Number of reassigned features [4] != num of features [3]"));
}

TEST_F(PruneTest, ApplyingFixesTheBiasAndTheIndex) {
  struct Case {
    std::vector<int> reassignment;
    float bias;
    int featureNumber;
    int featureSize;
    std::vector<double> weights;
  };
  // The reassignment covers four rows, the last being the bias row. Keeping it while dropping f2
  // leaves rows 0, 2 and 3 with bias 1. Dropping it sets the bias to -1 and leaves the three
  // feature rows, so the feature size is 3 both times.
  const Case cases[] = {
      {{0, -1, 1, 2}, 1.0f, 2, 3, {1, 2, 5, 6, 7, 8}},   // bias row stays
      {{0, 1, 2, -1}, -1.0f, 3, 3, {1, 2, 3, 4, 5, 6}},  // bias row removed
  };
  for (const Case& c : cases) {
    ModelFiles files;
    writeModel(files, true);
    Model model;
    ASSERT_TRUE(model.load(files.model, files.categories, files.index));
    auto before = model.makeFeatureVector();
    // Inserted before pruning, f3 sits at number 3: offset 1 plus row 2.
    before->insert("f3", 1.0f);
    CategoryReassignIndex index;
    std::vector<int> reassignment = c.reassignment;
    index.addReassignIndex(-1, reassignment);
    ASSERT_TRUE(model.prune(index));
    EXPECT_FLOAT_EQ(model.getBias(), c.bias);
    EXPECT_EQ(model.getFeatureNumber(), c.featureNumber);
    EXPECT_EQ(model.getFeatureSize(), c.featureSize);
    const double* w = model.getWeightsArray();
    EXPECT_EQ(std::vector<double>(w, w + c.weights.size()), c.weights);
    EXPECT_EQ(model.getFeatureIndex()->getFeatureNumber(), c.featureNumber);
    // Vectors made before follow with their own prune.
    auto after = before->prune(index, model.getFeatureIndex());
    // After pruning, f3 is found at offset 1 plus its new row, index[2].
    EXPECT_EQ(after->getFeatureMap().count(1 + index[2]), 1u);
  }
}

TEST_F(PruneTest, AModelThatWasNeverLoadedIsNotPrunedAndStaysAsItWas) {
  struct Case {
    const char* what;
    std::vector<int> reassignment;
    const char* logLine;
  };
  // An empty index fails as "not created", and a one-row index fails the size check against a
  // model with no features; either way the model keeps its empty state.
  const Case cases[] = {
      {"empty index", {}, "Model is not created. Prune failed."},
      {"index of one row", {0}, "Number of reassigned features [1] != num of features [0]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Model model;
    CategoryReassignIndex index;
    std::vector<int> reassignment = c.reassignment;
    if (!reassignment.empty()) index.addReassignIndex(-1, reassignment);
    dlog_testing::Clear();
    EXPECT_FALSE(model.prune(index));
    EXPECT_TRUE(logged(c.logLine));
    EXPECT_FLOAT_EQ(model.getBias(), 0.0f);
    EXPECT_EQ(model.getFeatureSize(), 0);
    EXPECT_EQ(model.getFeatureNumber(), 0);
    EXPECT_EQ(model.getWeightsArray(), nullptr);
  }
  // Through the pruner too: nothing is applied to a model without weights.
  Model model;
  PruneUtil pruner;
  pruner.defaultType = PruneUtil::MANUAL;
  CategoryReassignIndex index;
  // Even through the pruner with apply set, a model without weights fails.
  EXPECT_FALSE(model.prune(index, pruner, {}, true, nullptr));
  EXPECT_FLOAT_EQ(model.getBias(), 0.0f);
  EXPECT_EQ(model.getFeatureSize(), 0);
}

TEST_F(PruneTest, IndexLookupOutsideTheRowsIsARemovedRow) {
  CategoryReassignIndex index;
  // Every row of an empty index, -1 included, reads as a removed row.
  for (int row : {-1, 0, 1}) EXPECT_EQ(index[row], -1) << row;
  std::vector<int> global{0, -1, 1};
  index.addReassignIndex(-1, global);
  // Rows kept by the reassignment give their new number; dropped rows and the rows -1 and 3, which
  // lie outside it, give -1.
  const std::pair<int, int> cases[] = {{-1, -1}, {0, 0}, {1, -1}, {2, 1}, {3, -1}};
  for (const auto& c : cases) EXPECT_EQ(index[c.first], c.second) << c.first;
}

TEST_F(PruneTest, ModelPruneRunsThePrunerAndApplies) {
  ModelFiles files;
  writeModel(files, false);
  Model model;
  ASSERT_TRUE(model.load(files.model, files.categories, files.index));
  PruneUtil pruner;
  pruner.defaultType = PruneUtil::MANUAL;
  // Each row scores its largest entry, 2, 4 and 6, so top 2 keeps f2 and f3.
  pruner.globalConfig.topLevel = 2;
  CategoryReassignIndex dryRun;
  // false computes the index without applying it.
  ASSERT_TRUE(model.prune(dryRun, pruner, {{"a", 0}, {"b", 1}}, false, nullptr));
  EXPECT_EQ(model.getFeatureSize(), 3);  // not applied
  CategoryReassignIndex index;
  ASSERT_TRUE(model.prune(index, pruner, {{"a", 0}, {"b", 1}}, true, nullptr));
  EXPECT_EQ(model.getFeatureSize(), 2);
  EXPECT_EQ(model.getFeatureIndex()->getIndex("f1"), -1);
  // f3 moves from row 2 to row 1, which is number 2 under offset 1.
  EXPECT_EQ(model.getFeatureIndex()->getIndex("f3"), 2);
}

// Scores a candidate by the rows it keeps: rows 7, 8 and 9 (the most
// important ones) carry the accuracy, and a bias level above 1 costs 0.1.
class RowValidator : public PruneValidator {
 public:
  // Starts at six correct out of ten, adds one for each of rows 7 to 9 still kept, and takes one
  // off for a bias level above 1. An empty index counts as keeping every row, so the unpruned
  // matrix scores 0.9.
  ValidationSet evaluate(const CategoryReassignIndex& index, const double* biasLevel) override {
    ++calls;
    lastBias = biasLevel ? *biasLevel : -100;
    int tenths = 6;
    for (int row : {7, 8, 9}) {
      if (index.empty() || index.isValidFeature(row)) ++tenths;
    }
    if (biasLevel != nullptr && *biasLevel > 1.0) --tenths;
    ValidationSet set;
    // The first tenths results pair "a" with "a" and the rest pair "a" with "b", so the score is
    // tenths / 10.
    for (int i = 0; i < 10; ++i) set.addResult("", "a", i < tenths ? "a" : "b", false);
    return set;
  }
  int calls = 0;
  double lastBias = -100;
};

// Ten rows whose importance is 1..10.
std::vector<double> tenRows() {
  std::vector<double> weights;
  for (int i = 1; i <= 10; ++i) weights.push_back(i);
  return weights;
}

TEST_F(PruneTest, AutoPruningKeepsTheStrongestLevelWithinTolerance) {
  std::vector<double> weights = tenRows();
  RowValidator validator;
  PruneUtil pruner;
  pruner.validator = &validator;
  pruner.defaultType = PruneUtil::AUTO;
  CategoryReassignIndex index;
  double gain = -1;
  // gain receives the best score minus the initial one: 0.8 - 0.9.
  ASSERT_TRUE(pruner.prune(weights.data(), 10, 1, {}, index, &gain, PruneUtil::DEFAULT));
  // Coarse grid only (no range): 0.0001 + 7 * 0.1109 is the last level that
  // keeps rows 7 to 9; the bias search accepts nothing without a range.
  EXPECT_NEAR(pruner.globalConfig.relativeLevel, 0.0001 + 7 * (0.999 - 0.0001) / 9, 1e-12);
  EXPECT_TRUE(logged("***Auto prune bias level: FAILED ***"));
  // Level 7, about 0.778, keeps scores 8 to 10, which are rows 7 to 9, at 0.9; level 8, about
  // 0.889, would lose row 7.
  EXPECT_EQ(static_cast<const std::vector<int>&>(index),
            (std::vector<int>{-1, -1, -1, -1, -1, -1, -1, 0, 1, 2}));
  // The failed bias search leaves its last level (1.999) in the configuration,
  // and the final evaluation is made with it.
  ASSERT_TRUE(pruner.globalConfig.biasLevel);
  EXPECT_NEAR(*pruner.globalConfig.biasLevel, 1.999, 1e-9);
  EXPECT_NEAR(gain, -0.1, 1e-12);
  EXPECT_TRUE(logged("Initial score = 0.9000, best found = 0.8000"));
}

TEST_F(PruneTest, AutoPruningWithARangeRefinesAndSearchesTheBias) {
  std::vector<double> weights = tenRows();
  RowValidator validator;
  // With a range set, the search refines between grid levels and then searches the bias.
  ValidationRange range(0.0);
  PruneUtil pruner;
  pruner.validator = &validator;
  pruner.globalConfig.range = &range;
  CategoryReassignIndex index;
  ASSERT_TRUE(pruner.prune(weights.data(), 10, 1, {}, index, nullptr, PruneUtil::AUTO));
  // Refined between the grid levels around the peak: the last fine level at
  // or below 0.8 (row 8 has importance 8 of 10).
  const double coarse = (0.999 - 0.0001) / 9;
  const double low = 0.0001 + 6 * coarse;
  const double fine = (2 * coarse) / 9;
  // The fine grid spans coarse levels 6 to 8 in nine steps of about 0.0246. Step 5, about 0.789,
  // still keeps score 8, while step 6, about 0.813, drops it.
  EXPECT_NEAR(pruner.globalConfig.relativeLevel, low + 5 * fine, 1e-9);
  ASSERT_TRUE(pruner.globalConfig.biasLevel);
  // The bias grid starts at -0.001 with steps of 2/9. Step 4 is about 0.888; step 5, about 1.110,
  // exceeds 1 and costs 0.1.
  EXPECT_NEAR(*pruner.globalConfig.biasLevel, -0.001 + 4 * (2.0 / 9), 1e-9);
  // The last evaluation uses the chosen bias level.
  EXPECT_NEAR(validator.lastBias, *pruner.globalConfig.biasLevel, 1e-12);
  EXPECT_EQ(index.getResultFeatureNum(), 3);
}

TEST_F(PruneTest, AutoPruningWithoutAnythingToSearchFails) {
  std::vector<double> weights = tenRows();
  RowValidator validator;
  {
    PruneUtil pruner;
    pruner.validator = &validator;
    // With global pruning off and category pruning left as constructed, no level is searched and
    // auto mode fails.
    pruner.globalPrune = false;
    CategoryReassignIndex index;
    EXPECT_FALSE(pruner.prune(weights.data(), 10, 1, {}, index, nullptr, PruneUtil::AUTO));
    EXPECT_TRUE(logged("Prunner configuration not found. Check limitations."));
  }
  dlog_testing::Clear();
  PruneUtil pruner;
  pruner.validator = &validator;
  pruner.globalConfig.relativeLevel = 0.3;
  // Presetting both the relative level and the bias level gives the same failure.
  PruneUtil::changeBiasLevel(pruner.globalConfig, 0.5);
  CategoryReassignIndex index;
  EXPECT_FALSE(pruner.prune(weights.data(), 10, 1, {}, index, nullptr, PruneUtil::AUTO));
  EXPECT_TRUE(logged("Prunner configuration not found. Check limitations."));
}

TEST_F(PruneTest, AutoPruningOfCategories) {
  // Two columns: column 0 ("a") follows 1..10, column 1 ("b") is flat.
  std::vector<double> weights;
  for (int i = 1; i <= 10; ++i) {
    weights.push_back(i);
    weights.push_back(1);
  }
  RowValidator validator;
  PruneUtil pruner;
  pruner.validator = &validator;
  pruner.globalPrune = false;
  // Only per-category searches run, one for each entry of the category map.
  pruner.categoryPrune = true;
  CategoryReassignIndex index;
  ASSERT_TRUE(pruner.prune(weights.data(), 10, 2, {{"a", 0}, {"b", 1}}, index, nullptr,
                           PruneUtil::AUTO));
  // The search stores its result as a configuration for "a".
  ASSERT_EQ(pruner.categoryConfigs.count("a"), 1u);
  EXPECT_TRUE(logged("***Auto prune [a] level***"));
  EXPECT_TRUE(logged("***Auto prune [b] level***"));
  // Rows 7..9 survive through column a; the flat column b keeps every row.
  EXPECT_EQ(index.getByCategory().at(0),
            (std::vector<int>{-1, -1, -1, -1, -1, -1, -1, 0, 1, 2}));
  // Column b keeps every row, so the merge keeps all ten.
  EXPECT_EQ(index.getResultFeatureNum(), 10);
}

}  // namespace
}  // namespace Utilities
}  // namespace Lumivex
