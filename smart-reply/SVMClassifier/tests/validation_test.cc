/*
 * Checks ValidationData and ValidationSet. ValidationData counts true and false positives and
 * negatives from (expected, actual) label pairs, judged against sets of true and false categories.
 * It keeps the misclassified cases and reports metrics. ValidationSet keeps one ValidationData for
 * the total and one for each positive expected category. Reports are compared character by
 * character, so any change to a toString layout breaks these expectations.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "LumivexLog.h"
#include "ValidationData.h"
#include "dlog_testing.h"

namespace Lumivex {
namespace Utilities {
namespace {

// A case line pads each label to 20 columns.
std::string padded(const std::string& label) { return label + std::string(20 - label.size(), ' '); }

// With no results, only the four metric lines appear, each zero to seven decimals.
TEST(ValidationDataTest, EmptyDataReportsZeroMetrics) {
  ValidationData data;
  EXPECT_EQ(data.toString(true),
            "accuracy  = 0.0000000\n"
            "f1        = 0.0000000\n"
            "precision = 0.0000000\n"
            "recall    = 0.0000000\n");
}

TEST(ValidationDataTest, OutcomesWithAFalseCategory) {
  struct Case {
    const char* expected;
    const char* actual;
    int tp, fp, tn, fn;
    bool recorded;
  };
  // With the false set {none}, a true label answered by another true label counts as FP, not FN.
  // The empty label counts as false, and only FP and FN outcomes are kept as cases.
  const Case cases[] = {
      {"none", "none", 0, 0, 1, 0, false}, {"a", "none", 0, 0, 0, 1, true},
      {"none", "a", 0, 1, 0, 0, true},     {"a", "b", 0, 1, 0, 0, true},
      {"a", "a", 1, 0, 0, 0, false},       {"", "", 0, 0, 1, 0, false},
      {"a", "", 0, 0, 0, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.expected) + " -> " + c.actual);
    ValidationData data;
    data.addFalseCategory("none");
    data.addResult("text", c.expected, c.actual, false);
    EXPECT_EQ(data.TP(), c.tp);
    EXPECT_EQ(data.FP(), c.fp);
    EXPECT_EQ(data.TN(), c.tn);
    EXPECT_EQ(data.FN(), c.fn);
    EXPECT_EQ(data.getCases().size(), c.recorded ? 1u : 0u);
  }
}

// A label in both sets is true. With only a true set, other labels and the empty label are not
// true. With no sets, a non-empty label counts as true and the empty one as false.
TEST(ValidationDataTest, TrueSetWinsOverFalseSet) {
  ValidationData data;
  data.addTrueCategory("a");
  data.addFalseCategory("a");
  EXPECT_TRUE(data.isTrue("a"));
  EXPECT_FALSE(data.isTrue("b"));
  EXPECT_FALSE(data.isTrue(""));
  ValidationData open;
  EXPECT_TRUE(open.isTrue("anything"));
  EXPECT_TRUE(open.isFalse(""));
}

TEST(ValidationDataTest, ReportWithCasesAndMetrics) {
  ValidationData data;
  data.addFalseCategory("none");
  data.addResult("abc", "a", "a", false);
  data.addResult("hello", "a", "b", false);
  data.addResult("", "b", "none", false);
  // With TP 1, FP 1 and FN 1, precision and recall are 1/2 each, and accuracy is 1/3 over the
  // three results.
  EXPECT_DOUBLE_EQ(data.precision(), 0.5);
  EXPECT_DOUBLE_EQ(data.recall(), 0.5);
  // A case line shows the text length padded to four columns and then the text, or <empty text>
  // when the text is empty.
  const std::string fpCase = "exp: " + padded("a") + "     act: " + padded("b") + ",     [5    : hello]";
  const std::string fnCase = "exp: " + padded("b") + "     act: " + padded("none") + ",     <empty text>";
  EXPECT_EQ(data.toString(true),
            "TP = 1\nFP = 1\nFN = 1\n"
            "accuracy  = 0.3333333\n"
            "f1        = 0.5000000\n"
            "precision = 0.5000000\n"
            "recall    = 0.5000000\n"
            "FP cases: \n" + fpCase + "\n" +
            "FN cases: \n" + fnCase + "\n");
  EXPECT_EQ(data.toString(false).find("cases"), std::string::npos);

  ValidationData f1;
  f1.addResult("", "a", "a", false);
  f1.addResult("", "a", "b", false);
  // With no false set, a->a is TP and a->b is FP, so precision is 0.5, recall is 1, and f1 =
  // 2*0.5*1/1.5 = 0.6666667.
  EXPECT_NE(f1.toString(false).find("f1        = 0.6666667\n"), std::string::npos);

  EXPECT_EQ(ValidationCase("abc", "a", "none").toString(),
            "exp: " + padded("a") + "     act: " + padded("none") + ",     [3    : abc]");
  const std::string longLabel(30, 'x');
  // Labels longer than 20 characters are written in full, not cut.
  EXPECT_EQ(ValidationCase("t", longLabel, "y").toString().substr(0, 35), "exp: " + longLabel);
}

TEST(ValidationDataTest, MisclassifiedExamples) {
  ValidationData data;
  for (int i = 0; i < 5; ++i) data.addResult("t" + std::to_string(i), "a", "b", false);
  data.addResult("other", "a", "c", false);
  const std::string first = ValidationCase("t0", "a", "b").toString() + "\n";
  const std::string second = ValidationCase("t1", "a", "b").toString() + "\n";
  // Cases come out in the order they were added, up to the limit. A limit of 0 gives nothing and
  // -1 gives all six.
  EXPECT_EQ(data.printMisclassifiedCategoryExamples("a", 2), first + second);
  EXPECT_EQ(data.printMisclassifiedCategoryExamples("a", 0), "");
  EXPECT_EQ(data.printMisclassifiedCategoryExamples("a", -1).size(),
            5 * first.size() + ValidationCase("other", "a", "c").toString().size() + 1);
  // The two-label form also filters by the actual label, so only the a->c case is listed.
  EXPECT_EQ(data.printMisclassifiedCategoryExamples("a", "c", 5),
            ValidationCase("other", "a", "c").toString() + "\n");
  EXPECT_EQ(ValidationData().printMisclassifiedCategoryExamples("a", 5), "");
}

TEST(ValidationDataTest, SattisfyRange) {
  ValidationData high;  // accuracy 0.80
  ValidationData low;   // accuracy 0.78
  for (int i = 0; i < 100; ++i) {
    high.addResult("", "a", i < 80 ? "a" : "b", false);
    low.addResult("", "a", i < 78 ? "a" : "b", false);
  }
  // High is 0.80 and low is 0.78. With range 0.01, the check fails when this object's value
  // exceeds the other's by more than the range (0.02 > 0.01) but passes when it is below. The
  // default range and a NaN range accept.
  EXPECT_TRUE(high.sattisfyRange(low, ValidationRange(), &ValidationData::accuracy));
  EXPECT_FALSE(high.sattisfyRange(low, ValidationRange(0.01), &ValidationData::accuracy));
  EXPECT_TRUE(low.sattisfyRange(high, ValidationRange(0.01), &ValidationData::accuracy));
  EXPECT_TRUE(high.sattisfyRange(low, ValidationRange(0.03), &ValidationData::accuracy));
  EXPECT_TRUE(high.sattisfyRange(low, ValidationRange(std::nan("")), &ValidationData::accuracy));
}

TEST(ValidationSetTest, PerCategoryOneAgainstTheRest) {
  ValidationSet set;
  set.addTrueCategory("a");
  set.addTrueCategory("b");
  // The one miss is seen from both sides: category a records an FN and category b an FP.
  set.addResult("x", "a", "b", false);
  EXPECT_EQ(set.overallData().FP(), 1);
  EXPECT_EQ(set.forCategory("a").FN(), 1);
  EXPECT_EQ(set.forCategory("b").FP(), 1);
  // A null name returns the total, and unknown names such as zzz and other return the same shared
  // empty entry.
  EXPECT_EQ(&set.forCategory(static_cast<const char*>(nullptr)), &set.overallData());
  EXPECT_EQ(set.forCategory("zzz").numCases(), 0);
  EXPECT_EQ(&set.forCategory("zzz"), &set.forCategory("other"));

  // A positive expected label creates its entry; entries copy the false set.
  ValidationSet open;
  open.addFalseCategory("none");
  open.addResult("", "c", "c", false);
  // The none->d result creates no entry, because none is not a positive expected label, and d gets
  // no entry either, as allData holds only c and the total.
  open.addResult("", "none", "d", false);
  ASSERT_EQ(open.categoryData().count("c"), 1u);
  EXPECT_EQ(open.categoryData().count("none"), 0u);
  EXPECT_EQ(open.forCategory("c").TP(), 1);
  EXPECT_EQ(open.forCategory("c").TN(), 1);  // neither label is c
  EXPECT_EQ(open.forCategory("c").getFalseCategories().count("none"), 1u);
  const auto all = open.allData();
  ASSERT_EQ(all.size(), 2u);
  // The total entry is listed last under ~Total and holds the none->d FP.
  EXPECT_EQ(all.rbegin()->first, "~Total");
  EXPECT_EQ(all.rbegin()->second.FP(), 1);
}

TEST(ValidationSetTest, ReportBlocks) {
  const std::string stars(54, '*');
  ValidationSet empty;
  // An empty set prints only the total block, framed by rows of 54 stars.
  EXPECT_EQ(empty.toString(true), stars + "\n* Category: ~Total\n" + stars + "\n" +
                                      ValidationData().toString(true) + "\n");
  ValidationSet set;
  set.addResult("x", "a", "b", false);
  const std::string report = set.toString(true);
  // The category block comes before the total and starts right after the first row of stars.
  EXPECT_EQ(report.find("* Category: a\n"), stars.size() + 1);
  // Cases are listed in the category block, not in the total.
  EXPECT_EQ(report.find("FP cases"), report.rfind("FP cases"));
  EXPECT_LT(report.find("FP cases"), report.find("~Total"));

  setLogLevel(LogInfo);
  dlog_testing::Clear();
  // An empty predicted label matches any label and prints as *. The output goes to the log at info
  // level, so the level is raised first and set back to error afterwards.
  set.printMisclassifiedCategoryExamples("a", "", 5);
  EXPECT_TRUE(dlog_testing::Contains("\n************\nexpectedCategory = a\npredicted = *\n" +
                                     ValidationCase("x", "a", "b").toString() +
                                     "\n\n************\n"));
  setLogLevel(LogError);
}

}  // namespace
}  // namespace Utilities
}  // namespace Lumivex
