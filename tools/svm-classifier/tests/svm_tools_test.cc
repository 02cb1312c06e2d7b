/*
 * Checks the sparse-line parser against a table of accepted, skipped and rejected lines, the
 * reader's line counting across skipped lines, and both tools end to end. ToolsTest writes a
 * three-class model, its category names and a feature index into a temporary folder. Each tool
 * test runs the command named by SVM_SCORE or SVM_VALIDATE on those files through runTool and
 * matches the merged output and exit status.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>

#include "SVMFeatureIndex.h"
#include "SparseVectorReader.h"
#include "test_support.h"

namespace svm_tools {
namespace {

using lumivex_test::TempDir;
using lumivex_test::writeFile;

TEST(SparseLineTest, ParsesAndRejects) {
  struct Case {
    const char* line;
    bool ok;
    bool skip;
    const char* label;
    std::vector<std::pair<int, float>> features;
    const char* error;
  };
  const Case cases[] = {
      {"1 3:0.5 7:-2e1", true, false, "1", {{3, 0.5f}, {7, -20.0f}}, ""},
      {"  pos\t1:+1 2:.25 \r", true, false, "pos", {{1, 1.0f}, {2, 0.25f}}, ""},
      {"-1", true, false, "-1", {}, ""},
      {"", true, true, "", {}, ""},
      {"   \t", true, true, "", {}, ""},
      {"# comment 1:2", true, true, "", {}, ""},
      {"1 3", false, false, "", {}, "feature without ':' [3]"},
      {"1 x:2", false, false, "", {}, "bad feature number [x:2]"},
      {"1 3:", false, false, "", {}, "bad feature value [3:]"},
      {"1 3:1,5", false, false, "", {}, "bad feature value [3:1,5]"},
      {"1 3:nan", false, false, "", {}, "bad feature value [3:nan]"},
      {"1 99999999999:1", false, false, "", {}, "bad feature number [99999999999:1]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    SparseExample example;
    bool skip = false;
    std::string error;
    EXPECT_EQ(parseSparseLine(c.line, example, skip, error), c.ok);
    // For a rejected line only the message is compared, since the example is then unspecified.
    if (!c.ok) {
      EXPECT_EQ(error, c.error);
      continue;
    }
    EXPECT_EQ(skip, c.skip);
    EXPECT_EQ(example.label, c.label);
    EXPECT_EQ(example.features, c.features);
  }
}

TEST(SparseReaderTest, ReportsTheLineOfAFault) {
  std::istringstream in("1 1:1\n\n# note\n0 2:1\n0 2\n1 1:1\n");
  SparseVectorReader reader(in);
  SparseExample example;
  ASSERT_TRUE(reader.next(example));
  ASSERT_TRUE(reader.next(example));
  EXPECT_EQ(reader.lineNumber(), 4);
  EXPECT_FALSE(reader.next(example));
  EXPECT_EQ(reader.error(), "line 5: feature without ':' [2]");
}

std::string runTool(const std::string& command, int& status) {
  std::string output;
  // Standard error is merged in so the tools' messages can be searched; status gets pclose's raw
  // wait status, checked only for zero or non-zero, and keeps the caller's value when popen fails.
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return output;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof(buffer), pipe)) > 0) output.append(buffer, n);
  status = pclose(pipe);
  return output;
}

class ToolsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Three classes over two features; labels name the categories 2, 0, 1.
    writeFile(model,
              "solver_type L2R_LR\nnr_class 3\nlabel 2 0 1\nnr_feature 2\nbias -1\nw\n"
              "1 -2 0.5\n-0.5 0.25 3\n");
    writeFile(categories, "alpha beta gamma\n");
    std::string index = "1\n";
    index += std::to_string(Lumivex::SVMFeatureIndex::hash("f1")) + ":1\n";
    index += std::to_string(Lumivex::SVMFeatureIndex::hash("f2")) + ":2\n";
    writeFile(indexPath, index);
  }
  std::string files() const { return model + " " + categories + " " + indexPath; }
  TempDir dir;
  std::string model = dir.file("model");
  std::string categories = dir.file("categories");
  std::string indexPath = dir.file("index");
};

TEST_F(ToolsTest, ScorePrintsThePredictionAndProbabilities) {
  writeFile(dir.file("vectors"), "x 1:1 2:2\nx 1:5\n");
  int status = -1;
  const std::string out = runTool(std::string(SVM_SCORE) + " " + files() + " " + dir.file("vectors"),
                                  status);
  // The expected probabilities equal each class's logistic of its score over their sum: 0.5,
  // 0.1824 and 0.9985 add up to 1.6809, so gamma gets 0.5/1.6809 = 0.297455.
  EXPECT_EQ(status, 0) << out;
  // Scores (0, -1.5, 6.5) for gamma, alpha, beta.
  EXPECT_EQ(out.substr(0, out.find('\n')),
            "beta\talpha=0.108527\tbeta=0.594018\tgamma=0.297455");
  // The second vector, 1:5, scores 5 for gamma, -10 for alpha and 2.5 for beta, so its line starts
  // with gamma.
  EXPECT_EQ(out.substr(out.find('\n') + 1, 5), "gamma");

  writeFile(dir.file("bad"), "x 1:1\nx 1:one\n");
  const std::string bad = runTool(std::string(SVM_SCORE) + " " + files() + " " + dir.file("bad"),
                                  status);
  EXPECT_NE(status, 0);
  EXPECT_NE(bad.find("line 2: bad feature value [1:one]"), std::string::npos) << bad;
  // Three arguments naming a model file that does not exist pass the usage check but fail to load.
  runTool(std::string(SVM_SCORE) + " " + dir.file("missing") + " a b", status);
  EXPECT_NE(status, 0);
}

TEST_F(ToolsTest, ValidatePrintsTheReport) {
  // beta is predicted for the first line, gamma for the other two.
  writeFile(dir.file("test"), "beta 1:1 2:2\n2 1:5\nalpha 1:5\n");
  int status = -1;
  // The label 2 names gamma, the third category name, and the alpha line is predicted gamma, so
  // two of three lines are right: accuracy 2/3.
  const std::string out = runTool(std::string(SVM_VALIDATE) + " " + files() + " " +
                                      dir.file("test") + " --false alpha --cases",
                                  status);
  EXPECT_EQ(status, 0) << out;
  const std::string stars(54, '*');
  EXPECT_EQ(out.find(stars + "\n* Category: beta\n"), 0u) << out;
  EXPECT_NE(out.find("* Category: ~Total\n" + stars + "\nTP = 2\nFP = 1\naccuracy  = 0.6666667\n"),
            std::string::npos)
      << out;
  // --cases lists the misclassified alpha line with the text kept by the reader's lineText().
  EXPECT_NE(out.find("[9    : alpha 1:5]"), std::string::npos) << out;
}

}  // namespace
}  // namespace svm_tools
