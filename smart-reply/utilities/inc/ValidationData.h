// Scoring a classifier against labelled examples.
//
// ValidationData counts true/false positives and negatives for one notion of
// "positive", keeps every misclassified example, derives precision, recall,
// F1 and accuracy, and renders a text report. Which labels are positive:
//   - when the true set is not empty, exactly the labels in it;
//   - otherwise, when the false set is not empty, every label not in it;
//   - otherwise every label.
// The empty label is never positive.
//
// ValidationSet keeps one overall ValidationData plus one per positive
// category, each scoring its category one against the rest.
#ifndef LUMIVEX_UTILITIES_VALIDATION_DATA_H
#define LUMIVEX_UTILITIES_VALIDATION_DATA_H

#include <map>
#include <set>
#include <string>
#include <vector>

namespace Lumivex {
namespace Utilities {

// Name under which ValidationSet::allData files the overall data: "~Total".
extern const std::string TOTAL_NAME;

// snprintf of one value into a 50-byte buffer (so at most 49 characters),
// appended to `text`.
void APPEND(std::string& text, const char* format, int value);
void APPEND(std::string& text, const char* format, double value);

// Has the signature of a runtime's invalid-parameter handler; writes "~" to
// standard output. Nothing installs it.
void myInvalidParameterHandler(const wchar_t* expression, const wchar_t* function,
                               const wchar_t* file, unsigned int line, unsigned int reserved);

class ValidationCase {
 public:
  ValidationCase() = default;
  ValidationCase(const std::string& text, const std::string& expected, const std::string& actual);

  // "exp: <expected %-20s>     act: <actual %-20s>,     [<byte length %-5d>: <text>]"
  // ("<empty text>" in place of the bracket part for an empty text).
  std::string toString() const;
  void print() const;  // logs toString() at level 1

  std::string text;
  std::string expected;
  std::string actual;
};

class ValidationData;

// A metric of ValidationData (precision, recall, f1 or accuracy).
typedef double (ValidationData::*ValidationMetric)() const;

// Allowed drop of a metric; negative (the default) means no limit.
class ValidationRange {
 public:
  explicit ValidationRange(double value = -1.0) : value(value) {}
  double value;
};

class ValidationData {
 public:
  ValidationData();

  int TP() const { return tp; }
  int FP() const { return fp; }
  int TN() const { return tn; }
  int FN() const { return fn; }
  int numCases() const;

  // Each 0 when its denominator is 0.
  double precision() const;
  double recall() const;
  double f1() const;
  double accuracy() const;

  void addTrueCategory(const std::string& name);
  void addFalseCategory(const std::string& name);
  bool isTrue(const std::string& label) const;
  bool isFalse(const std::string& label) const;

  // Counts one outcome; FP and FN cases are recorded. `flag` has no effect.
  void addResult(const std::string& text, const std::string& expected, const std::string& actual,
                 bool flag);

  // True when the range is negative or NaN, or metric(this) - metric(other) is
  // at most the range (a NaN difference counts as true).
  bool sattisfyRange(const ValidationData& other, const ValidationRange& range,
                     ValidationMetric metric) const;

  // Recorded cases with the expected label (and the actual one in the second
  // form), at most `count` of them (negative: all), one toString() per line.
  std::string printMisclassifiedCategoryExamples(std::string expected, int count) const;
  std::string printMisclassifiedCategoryExamples(std::string expected, std::string actual,
                                                 int count) const;

  // Counter lines (only those above 0), the four metrics with 7 decimals and,
  // with `withCases`, the FP and FN cases.
  std::string toString(bool withCases) const;
  void print(bool withCases) const;  // logs "\n" + toString() at level 1

  const std::vector<ValidationCase>& getCases() const { return cases; }
  const std::set<std::string>& getTrueCategories() const { return trueCategories; }
  const std::set<std::string>& getFalseCategories() const { return falseCategories; }

 private:
  int tp;
  int fp;
  int tn;
  int fn;
  std::vector<ValidationCase> cases;
  std::set<std::string> trueCategories;
  std::set<std::string> falseCategories;
};

class ValidationSet {
 public:
  // Creates the category's entry (scoring it one against the rest) and makes
  // the name positive in the overall data.
  void addTrueCategory(const std::string& name);
  // Adds the name to the false set of the overall data and of every existing
  // entry; later entries copy the overall false set.
  void addFalseCategory(const std::string& name);
  // Counts the outcome overall and in every entry, creating the entry of a
  // positive expected label first. `flag` has no effect.
  void addResult(const std::string& text, const std::string& expected, const std::string& actual,
                 bool flag);

  // The entry of a category, or one shared empty ValidationData.
  const ValidationData& forCategory(const std::string& name) const;
  // Null gives the overall data.
  const ValidationData& forCategory(const char* name) const;
  const std::map<std::string, ValidationData>& categoryData() const { return perCategory; }
  const ValidationData& overallData() const { return overall; }
  // A copy of the entries plus TOTAL_NAME -> the overall data.
  std::map<std::string, ValidationData> allData() const;

  // Logs the misclassified examples of one category (every predicted category
  // when `predicted` is empty) at level 1.
  void printMisclassifiedCategoryExamples(const std::string& expected,
                                          const std::string& predicted, int count);

  std::string toString(bool withCases) const;
  void print(bool withCases) const;  // logs "\n" + toString() + "\n" at level 1

 private:
  ValidationData overall;
  std::map<std::string, ValidationData> perCategory;
};

}  // namespace Utilities
}  // namespace Lumivex

#endif  // LUMIVEX_UTILITIES_VALIDATION_DATA_H
