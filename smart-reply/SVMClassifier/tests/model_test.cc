/*
 * Checks that Model loads three files: a text model of key lines followed by a weight matrix, a
 * category-names file and a feature index file. It also checks that save writes the same layout
 * back. Keys are read in file order, so the cases pin which keys depend on ones read earlier, the
 * size limits, and the log line each malformed file produces. Weights sit in a row-major array
 * with one row per feature, plus a bias row when the bias is not negative, and one column per kept
 * class. A final fixture switches the C and C++ locales to a decimal comma to show that file
 * numbers do not change with them.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <locale>
#include <string>
#include <vector>

#include "LumivexLog.h"
#include "Model.h"
#include "SVMFeatureIndex.h"
#include "SVMFeatureVector.h"
#include "classifier_test_support.h"

namespace Lumivex {
namespace {

using lumivex_test::indexFileText;
using lumivex_test::logged;
using lumivex_test::ModelFiles;
using lumivex_test::readFile;

// Three classes and two features with bias 1 give a 3 x 3 matrix: rows for f1, f2 and the bias,
// one column per class, so row 1 column 1 is w[1 * 3 + 1] = 2.5e-3. The label line names the
// category of each column.
const char kThreeClassModel[] =
    "solver_type L2R_LR\n"
    "nr_class 3\n"
    "label 2 0 1\n"
    "nr_feature 2\n"
    "bias 1\n"
    "w\n"
    "0.1 -0.2 0.3\n"
    "1.25 2.5e-3 -7\n"
    "0.123456789 -1e-05 123456789\n";

class ModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setLogLevel(LogError);
    // Every test starts from an empty captured log, so logged() sees only lines from that test.
    dlog_testing::Clear();
  }
  ModelFiles files;
};

TEST_F(ModelTest, LoadsKeysLabelsNamesAndIndex) {
  // Category names are split on any whitespace, so "beta gamma" on one line yields two names.
  files.write(kThreeClassModel, "alpha\nbeta gamma\n", indexFileText(1, {"f1", "f2"}));
  Model model;
  ASSERT_TRUE(model.load(files.model, files.categories, files.index));
  EXPECT_TRUE(model.loaded());
  // getType gives the solver's number, and L2R_LR is 0.
  EXPECT_EQ(model.getType(), 0);
  EXPECT_EQ(model.getTypeString(), "L2R_LR");
  EXPECT_EQ(model.getClassNumber(), 3);
  EXPECT_EQ(model.getClassSize(), 3);
  EXPECT_EQ(model.getFeatureNumber(), 2);
  // Two features plus one bias row, added because the bias is not negative.
  EXPECT_EQ(model.getFeatureSize(), 3);
  EXPECT_FLOAT_EQ(model.getBias(), 1.0f);
  // Labels keep their file order and are not sorted.
  EXPECT_EQ(model.getClassIndexes(), (std::vector<int>{2, 0, 1}));
  EXPECT_EQ(model.getClassNames(), (std::vector<std::string>{"alpha", "beta", "gamma"}));
  const double* w = model.getWeightsArray();
  ASSERT_NE(w, nullptr);
  EXPECT_DOUBLE_EQ(w[1 * 3 + 1], 2.5e-3);
  EXPECT_DOUBLE_EQ(w[2 * 3 + 2], 123456789.0);
  EXPECT_EQ(model.getFeatureIndex()->getOffset(), 1);
  EXPECT_EQ(model.getFeatureIndex()->getIndex("f2"), 2);

  // Vectors made by the model number names through its frozen index.
  auto vector = model.makeFeatureVector();
  EXPECT_TRUE(vector->add("f1"));
  EXPECT_FALSE(vector->add("unknown"));
  EXPECT_EQ(vector->getFeatureMap().count(1), 1u);
}

TEST_F(ModelTest, TwoClassColumnsDependOnTheSolverReadBefore) {
  // Each case gives header lines and the number of weight columns they must produce.
  struct Case {
    std::string head;
    int classSize;
  };
  // With two classes, L2R_LR keeps one column and MCSVM_CS keeps two, but only if solver_type is
  // read first. When nr_class comes first, the column count is fixed before any solver is known
  // and stays 1. 10000 classes is still accepted.
  const Case cases[] = {
      {"solver_type L2R_LR\nnr_class 2\n", 1},
      {"solver_type MCSVM_CS\nnr_class 2\n", 2},
      {"nr_class 2\nsolver_type MCSVM_CS\n", 1},  // the count came first
      {"solver_type L2R_LR_DUAL\nnr_class 10000\n", 10000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.head);
    // nr_feature 0 with bias -1 means zero rows, so an empty matrix after "w" is complete.
    std::string text = c.head + "nr_feature 0\nbias -1\nw\n";
    // The index file holds only its offset, which matches zero features.
    files.write(text, "a b\n", "1\n");
    Model model;
    // Success is not checked here; only the column count is compared.
    model.load(files.model, files.categories, files.index);
    EXPECT_EQ(model.getClassSize(), c.classSize);
  }
  // A bias of 0 adds a row; a negative bias none.
  files.write("solver_type L2R_LR\nnr_class 2\nnr_feature 1\nbias 0\nw 1 2\n", "a b\n",
              indexFileText(1, {"x"}));
  Model withRow;
  ASSERT_TRUE(withRow.load(files.model, files.categories, files.index));
  EXPECT_EQ(withRow.getFeatureSize(), 2);
  EXPECT_EQ(withRow.getClassIndexes(), (std::vector<int>{0, 1}));  // no "label" key
}

TEST_F(ModelTest, SolverNames) {
  // Names are matched exactly, so lower case, null and unknown names all give 14.
  EXPECT_EQ(Model::getSolverType("L2R_LR_DUAL"), 7);
  EXPECT_EQ(Model::getSolverType("L2R_L1LOSS_SVR_DUAL"), 13);
  EXPECT_EQ(Model::getSolverType("l2r_lr"), 14);
  EXPECT_EQ(Model::getSolverType(nullptr), 14);
  EXPECT_EQ(Model::getSolverType("NONE"), 14);
}

// One malformed input set: the three file texts and the log fragments its failed load must
// produce.
struct BadFile {
  const char* what;
  std::string model;
  std::string categories;
  std::string index;
  std::vector<std::string> lines;  // each must be logged
};

TEST_F(ModelTest, MalformedFilesFailWithTheirLogLine) {
  // Two index names match nr_feature 2, so failures come only from the model or category text.
  const std::string good_index = indexFileText(1, {"f1", "f2"});
  // A valid header; bias -1 adds no row, so two rows of three values follow.
  const std::string head = "solver_type L2R_LR\nnr_class 3\nlabel 0 1 2\nnr_feature 2\nbias -1\n";
  const std::string rows = "w\n1 2 3\n4 5 6\n";
  const std::string names = "a b c\n";
  // substr(19) drops the 19-character first header line so that a bad solver line can replace it.
  // The limits shown are: nr_class 2 to 10000; nr_feature 0 to 1000000; a label line only after
  // nr_class, with one label per class; each label an index into the names; and index entries
  // equal to nr_feature. A 1000000 x 10000 matrix is refused by size before any reading, while
  // 1000000 x 200 fails at the first missing value, W[0][3].
  const BadFile cases[] = {
      {"lower-case solver", "solver_type l2r_lr\n" + head.substr(19) + rows, names, good_index,
       {"Failed to load solver type", "Error: Failed to load [solver_type] information for model. "}},
      {"unnamed solver number", "solver_type 8\n", names, good_index,
       {"Failed to load solver type"}},
      {"solver without value", "solver_type", names, good_index, {"Failed to load solver type"}},
      {"one class", "nr_class 1\n", names, good_index,
       {"Failed to load class number  of classes"}},
      {"too many classes", "nr_class 10001\n", names, good_index,
       {"Failed to load class number  of classes"}},
      {"class count not a number", "nr_class three\n", names, good_index,
       {"Failed to load class number  of classes"}},
      {"negative features", "nr_feature -1\n", names, good_index,
       {"Failed to load number of features"}},
      {"too many features", "nr_feature 1000001\n", names, good_index,
       {"Failed to load number of features"}},
      {"short label line", "nr_class 3\nlabel 0 1\nnr_feature 2\n", names, good_index,
       {"Failed to load class label number: 2"}},
      {"label before the class count", "solver_type L2R_LR\nlabel 0 1 2\nnr_class 3\n", names,
       good_index, {"Label is not recognized [0]"}},
      {"unknown key", head + "rho 0\n" + rows, names, good_index,
       {"Label is not recognized [rho]", "Error: Failed to load [rho] information for model. "}},
      {"short matrix", head + "w\n1 2 3\n4 5\n", names, good_index, {"Failed to load W [1][2]"}},
      {"bad weight", head + "w\n1 2 x\n4 5 6\n", names, good_index, {"Failed to load W [0][2]"}},
      {"weight with trailing text", head + "w\n1 2 3e\n4 5 6\n", names, good_index,
       {"Failed to load W [0][2]"}},
      {"matrix beyond the limit",
       "solver_type L2R_LR\nnr_class 10000\nnr_feature 1000000\nbias -1\nw 1 2 3\n", names,
       good_index, {"Weight matrix of [1000000] x [10000] values is too large"}},
      {"matrix larger than the file",
       "solver_type L2R_LR\nnr_class 200\nnr_feature 1000000\nbias -1\nw 1 2 3\n", names,
       good_index, {"Failed to load W [0][3]"}},
      {"no solver", "nr_class 3\nnr_feature 2\nbias -1\n" + rows, names, good_index,
       {"Model is not loaded from ["}},
      {"no class count", "solver_type L2R_LR\nnr_feature 2\n", names, good_index,
       {"Model is not loaded from ["}},
      {"no matrix", head, names, good_index, {"Weight matrix does not match the model sizes [0][6]"}},
      {"matrix before the counts", "solver_type L2R_LR\nbias -1\nw\nnr_class 3\nnr_feature 2\n",
       names, good_index, {"Weight matrix does not match the model sizes [0][6]"}},
      {"fewer names than classes", head + rows, "a b\n", good_index,
       {"Category labels file [", "has 2 names for 3 classes"}},
      {"label beyond the names",
       "solver_type L2R_LR\nnr_class 3\nlabel 0 1 3\nnr_feature 2\nbias -1\n" + rows, names,
       good_index, {"Class label [3] at position 2 names no category"}},
      {"negative label",
       "solver_type L2R_LR\nnr_class 3\nlabel -1 1 2\nnr_feature 2\nbias -1\n" + rows, names,
       good_index, {"Class label [-1] at position 0 names no category"}},
      {"label read before the class count grew",
       "solver_type L2R_LR\nnr_class 2\nlabel 0 1\nnr_class 3\nnr_feature 2\nbias -1\n" + rows,
       names, good_index, {"Failed to load class label number: 2"}},
      {"index one entry short", head + rows, names, indexFileText(1, {"f1"}),
       {"Number of features is not compatible [1][2]"}},
  };
  for (const BadFile& c : cases) {
    SCOPED_TRACE(c.what);
    dlog_testing::Clear();
    files.write(c.model, c.categories, c.index);
    Model model;
    // Every case must fail and leave the model unloaded.
    EXPECT_FALSE(model.load(files.model, files.categories, files.index));
    EXPECT_FALSE(model.loaded());
    // logged() matches fragments, such as the start or end of a message.
    for (const std::string& line : c.lines) EXPECT_TRUE(logged(line)) << line;
  }
}

TEST_F(ModelTest, MissingFiles) {
  files.write(kThreeClassModel, "a b c\n", indexFileText(1, {"f1", "f2"}));
  Model model;
  // A missing model or categories file gives the same generic message; only a missing index file
  // logs its path.
  EXPECT_FALSE(model.load(files.dir.file("absent"), files.categories, files.index));
  EXPECT_TRUE(logged("Error: Failed to open model files. "));
  dlog_testing::Clear();
  EXPECT_FALSE(model.load(files.model, files.dir.file("absent"), files.index));
  EXPECT_TRUE(logged("Error: Failed to open model files. "));
  dlog_testing::Clear();
  EXPECT_FALSE(model.load(files.model, files.categories, files.dir.file("absent")));
  EXPECT_TRUE(logged("Failed to read feature index from [" + files.dir.file("absent") + "]"));
}

TEST_F(ModelTest, ABiasWithoutValueKeepsTheEarlierBias) {
  // The second, valueless bias line is logged but does not fail the load, so the first value
  // stands and the feature size stays 1.
  files.write("solver_type L2R_LR\nnr_class 2\nnr_feature 1\nbias -1\nbias\nw 0.5\n", "a b\n",
              indexFileText(1, {"x"}));
  Model model;
  EXPECT_TRUE(model.load(files.model, files.categories, files.index));
  EXPECT_TRUE(logged("Failed to load bias"));
  EXPECT_FLOAT_EQ(model.getBias(), -1.0f);
}

TEST_F(ModelTest, SecondLoadStartsFromEmptyClassTables) {
  files.write(kThreeClassModel, "alpha beta gamma\n", indexFileText(1, {"f1", "f2"}));
  Model model;
  ASSERT_TRUE(model.load(files.model, files.categories, files.index));
  ModelFiles other;
  other.write("solver_type L2R_LR\nnr_class 2\nlabel 1 0\nnr_feature 1\nbias -1\nw 0.5\n",
              "yes no\n", indexFileText(1, {"x"}));
  // A second load on the same object replaces the class names and labels rather than appending to
  // them.
  ASSERT_TRUE(model.load(other.model, other.categories, other.index));
  EXPECT_EQ(model.getClassNames(), (std::vector<std::string>{"yes", "no"}));
  EXPECT_EQ(model.getClassIndexes(), (std::vector<int>{1, 0}));
  EXPECT_EQ(model.getFeatureSize(), 1);
  EXPECT_EQ(model.getFeatureIndex()->getFeatureNumber(), 1);
}

TEST_F(ModelTest, SaveWritesTheLayoutAndLoadsBack) {
  files.write(kThreeClassModel, "alpha beta gamma\n", indexFileText(1, {"f1", "f2"}));
  Model model;
  ASSERT_TRUE(model.load(files.model, files.categories, files.index));
  ModelFiles saved;
  ASSERT_TRUE(model.save(saved.model, saved.categories, saved.index));
  // Label and weight rows end with a space, and the first weight row sits on the "w" line. Weights
  // keep six significant digits, so 0.123456789 is written 0.123457 and 123456789 as 1.23457e+08.
  EXPECT_EQ(readFile(saved.model),
            "solver_type L2R_LR\n"
            "nr_class 3\n"
            "label 2 0 1 \n"
            "nr_feature 2\n"
            "bias 1\n"
            "w 0.1 -0.2 0.3 \n"
            "1.25 0.0025 -7 \n"
            "0.123457 -1e-05 1.23457e+08 \n");
  EXPECT_EQ(readFile(saved.categories), "alpha\nbeta\ngamma\n");

  Model again;
  ASSERT_TRUE(again.load(saved.model, saved.categories, saved.index));
  EXPECT_EQ(again.getClassIndexes(), model.getClassIndexes());
  EXPECT_EQ(again.getClassNames(), model.getClassNames());
  EXPECT_EQ(again.getFeatureSize(), model.getFeatureSize());
  EXPECT_EQ(again.getFeatureIndex()->entries(), model.getFeatureIndex()->entries());
  EXPECT_EQ(again.getFeatureIndex()->getOffset(), 1);
  // Nine weights: three rows of three columns.
  for (int i = 0; i < 9; ++i) {
    const double expected = model.getWeightsArray()[i];
    // The tolerance is relative, because rounding to six significant digits moves a value by up to
    // 5e-6 of its size.
    EXPECT_NEAR(again.getWeightsArray()[i], expected, std::abs(expected) * 5e-6) << i;
  }
}

TEST_F(ModelTest, SaveFailures) {
  Model empty;
  // A model that was never loaded refuses to save.
  EXPECT_FALSE(empty.save(files.model, files.categories, files.index));
  EXPECT_TRUE(logged("Model is not created. Save failed."));

  files.write(kThreeClassModel, "alpha beta gamma\n", indexFileText(1, {"f1", "f2"}));
  Model model;
  ASSERT_TRUE(model.load(files.model, files.categories, files.index));
  const std::string nowhere = files.dir.file("no/such/file");
  EXPECT_FALSE(model.save(nowhere, files.categories, files.index));
  EXPECT_TRUE(logged("File can't be open for write [" + nowhere + "]"));
  EXPECT_FALSE(model.save(files.dir.file("m2"), nowhere, files.index));
  EXPECT_TRUE(logged("Can't create/open file for categories [" + nowhere + "]"));
  EXPECT_FALSE(model.save(files.dir.file("m3"), files.dir.file("c3"), nowhere));
  EXPECT_TRUE(logged("Failed to save feature index to [" + nowhere + "]"));
  // Files are saved in the order model, categories, index, so the categories file already exists
  // when the index save fails.
  EXPECT_TRUE(std::ifstream(files.dir.file("c3")).good());  // earlier files stay

  // destroy releases the weights and names and marks the model unloaded.
  model.destroy();
  EXPECT_FALSE(model.loaded());
  EXPECT_EQ(model.getWeightsArray(), nullptr);
  EXPECT_TRUE(model.getClassNames().empty());
  EXPECT_EQ(model.getClassNumber(), 3);  // counts stay
}

// A numpunct with a decimal comma, as hosts in many locales have.
class CommaPunct : public std::numpunct<char> {
 protected:
  // Decimal comma, dot thousands separator and groups of three: a stream in this locale writes
  // 1234.5 as 1.234,5.
  char do_decimal_point() const override { return ','; }
  char do_thousands_sep() const override { return '.'; }
  std::string do_grouping() const override { return "\3"; }
};

// Runs the body with the process in a locale with a decimal comma: the C
// library's (a de_DE locale generated for the test when the system has its
// source) and the C++ global one.
class CommaLocaleTest : public ModelTest {
 protected:
  // localedef builds a de_DE locale inside the test folder, and LOCPATH points the C library at
  // it. If any step fails, only the C++ global locale changes and cLocale stays false.
  void SetUp() override {
    ModelTest::SetUp();
    const std::string dir = files.dir.file("locales");
    const std::string command = "localedef -i de_DE -f UTF-8 '" + dir +
                                "/de_DE.UTF-8' >/dev/null 2>&1";
    if (std::system(("mkdir -p '" + dir + "' && " + command).c_str()) == 0) {
      setenv("LOCPATH", dir.c_str(), 1);
      cLocale = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    }
    // The previous global locale is kept so that TearDown can restore it.
    previous = std::locale::global(std::locale(std::locale::classic(), new CommaPunct));
  }
  // Restores both locales and LOCPATH so that later tests run in the C locale.
  void TearDown() override {
    std::locale::global(previous);
    std::setlocale(LC_ALL, "C");
    unsetenv("LOCPATH");
  }
  bool cLocale = false;
  std::locale previous;
};

TEST_F(CommaLocaleTest, FilesReadAndWriteTheSameWhateverTheLocale) {
  // Proves the C library now formats with a comma before the test relies on it.
  if (cLocale) {
    char probe[32];
    std::snprintf(probe, sizeof(probe), "%.1f", 1.5);
    ASSERT_STREQ(probe, "1,5");  // the C library really uses the comma now
  } else {
    std::fprintf(stderr, "de_DE locale not available: C++ locale only\n");
  }
  files.write(kThreeClassModel, "alpha beta gamma\n", indexFileText(1, {"f1", "f2"}));
  Model model;
  ASSERT_TRUE(model.load(files.model, files.categories, files.index));
  // Values parse from the file's dot notation despite the comma locale.
  EXPECT_DOUBLE_EQ(model.getWeightsArray()[3], 1.25);
  EXPECT_DOUBLE_EQ(model.getWeightsArray()[8], 123456789.0);
  ModelFiles saved;
  ASSERT_TRUE(model.save(saved.model, saved.categories, saved.index));
  const std::string text = readFile(saved.model);
  EXPECT_NE(text.find("w 0.1 -0.2 0.3 \n1.25 0.0025 -7 \n"), std::string::npos) << text;
  // No comma appears anywhere in the saved model, so weights are written in C notation.
  EXPECT_EQ(text.find(','), std::string::npos);
  Model again;
  ASSERT_TRUE(again.load(saved.model, saved.categories, saved.index));
  EXPECT_DOUBLE_EQ(again.getWeightsArray()[1], -0.2);
  // No dot appears in the index file, so its numbers get no thousands grouping.
  EXPECT_EQ(readFile(saved.index).find('.'), std::string::npos);
}

}  // namespace
}  // namespace Lumivex
