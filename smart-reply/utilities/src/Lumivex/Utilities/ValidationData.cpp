/*
 * Counts binary classification outcomes and derives precision, recall, F1 and accuracy from them.
 * Each ValidationData decides which labels count as true from its true and false category sets,
 * tallies every result as TP, FP, TN or FN, and keeps a ValidationCase for each misclassified one.
 * ValidationSet holds an overall ValidationData plus one entry per true category, which treats
 * only its own label as true, and feeds every result to all of them. An entry created partway
 * through counts only the results added after it.
 */
#include "ValidationData.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "LumivexLog.h"

namespace Lumivex {
namespace Utilities {

// Key under which allData and toString show the overall figures.
const std::string TOTAL_NAME = "~Total";

// Output longer than 49 characters is cut off by snprintf.
void APPEND(std::string& text, const char* format, int value) {
  char buffer[50];
  std::snprintf(buffer, sizeof(buffer), format, value);
  text += buffer;
}

void APPEND(std::string& text, const char* format, double value) {
  char buffer[50];
  std::snprintf(buffer, sizeof(buffer), format, value);
  text += buffer;
}

// Ignores every argument and writes a single '~' to standard output.
void myInvalidParameterHandler(const wchar_t*, const wchar_t*, const wchar_t*, unsigned int,
                               unsigned int) {
  std::fputs("~", stdout);
}

// ---------------------------------------------------------------- ValidationCase

ValidationCase::ValidationCase(const std::string& text, const std::string& expected,
                               const std::string& actual)
    : text(text), expected(expected), actual(actual) {}

namespace {

// What printf's "%-<width>s" makes of a label: padded with blanks on the right.
std::string leftAligned(const std::string& label, size_t width) {
  // Building from c_str() stops at an embedded NUL, as printf would.
  std::string out(label.c_str());
  if (out.size() < width) out.append(width - out.size(), ' ');
  return out;
}

}  // namespace

std::string ValidationCase::toString() const {
  std::string out = "exp: " + leftAligned(expected, 20) + "     " + "act: " +
                    leftAligned(actual, 20) + ",     ";
  if (text.empty()) {
    out += "<empty text>";
  } else {
    char length[50];
    // The text length is left-aligned in five columns; e.g. a 12-character text gives "[12   : ".
    std::snprintf(length, sizeof(length), "[%-5d: ", static_cast<int>(text.size()));
    out += length;
    out += text;
    out += "]";
  }
  return out;
}

void ValidationCase::print() const { LUMIVEX_LOG(LogInfo, "%s", toString().c_str()); }

// ---------------------------------------------------------------- ValidationData

ValidationData::ValidationData() : tp(0), fp(0), tn(0), fn(0) {}

int ValidationData::numCases() const { return tp + tn + fp + fn; }

double ValidationData::precision() const {
  // Each ratio returns 0 rather than dividing by zero.
  return tp + fp == 0 ? 0.0 : static_cast<double>(tp) / (tp + fp);
}

double ValidationData::recall() const {
  return tp + fn == 0 ? 0.0 : static_cast<double>(tp) / (tp + fn);
}

double ValidationData::f1() const {
  const double p = precision();
  const double r = recall();
  // Example: precision 0.5 and recall 1.0 give 2*0.5/1.5, about 0.667.
  return p + r == 0 ? 0.0 : 2 * p * r / (p + r);
}

double ValidationData::accuracy() const {
  const int total = numCases();
  return total == 0 ? 0.0 : static_cast<double>(tp + tn) / total;
}

void ValidationData::addTrueCategory(const std::string& name) { trueCategories.insert(name); }

void ValidationData::addFalseCategory(const std::string& name) { falseCategories.insert(name); }

// Empty labels are never true. A non-empty true set lists the only true labels; otherwise a
// non-empty false set makes every unlisted label true; with both sets empty, every non-empty label
// is true.
bool ValidationData::isTrue(const std::string& label) const {
  if (label.empty()) return false;
  if (!trueCategories.empty()) return trueCategories.count(label) != 0;
  if (!falseCategories.empty()) return falseCategories.count(label) == 0;
  return true;
}

bool ValidationData::isFalse(const std::string& label) const { return !isTrue(label); }

void ValidationData::addResult(const std::string& text, const std::string& expected,
                               const std::string& actual, bool) {
  const bool expectedTrue = isTrue(expected);
  const bool actualTrue = isTrue(actual);
  // With true set {A}: expected A and actual A is TP, expected A and actual B is FN, expected B
  // and actual A is FP, and expected B and actual C is TN; two different true labels also count as
  // FP. The bool argument is ignored.
  if (!expectedTrue && !actualTrue) {
    ++tn;
    return;
  }
  if (expectedTrue && actualTrue && expected == actual) {
    ++tp;
    return;
  }
  if (expectedTrue && !actualTrue) {
    ++fn;
  } else {
    ++fp;
  }
  // Only FP and FN results are kept as cases.
  cases.emplace_back(text, expected, actual);
}

bool ValidationData::sattisfyRange(const ValidationData& other, const ValidationRange& range,
                                   ValidationMetric metric) const {
  // A negative or NaN limit, or a NaN difference, disables the check. Example: this 0.90, other
  // 0.87 and limit 0.02 give a difference of 0.03, which fails.
  if (range.value < 0 || std::isnan(range.value)) return true;
  const double difference = (this->*metric)() - (other.*metric)();
  if (std::isnan(difference)) return true;
  return difference <= range.value;
}

namespace {

std::string listCases(const std::vector<ValidationCase>& cases, const std::string& expected,
                      const std::string* actual, int count) {
  std::string out;
  // count 0 lists nothing, and a negative count lists every match.
  if (count == 0) return out;
  int taken = 0;
  for (const ValidationCase& c : cases) {
    if (c.expected != expected) continue;
    if (actual != nullptr && c.actual != *actual) continue;
    out += c.toString();
    out += "\n";
    ++taken;
    if (count > 0 && taken >= count) break;
  }
  return out;
}

}  // namespace

std::string ValidationData::printMisclassifiedCategoryExamples(std::string expected,
                                                               int count) const {
  return listCases(cases, expected, nullptr, count);
}

std::string ValidationData::printMisclassifiedCategoryExamples(std::string expected,
                                                               std::string actual,
                                                               int count) const {
  return listCases(cases, expected, &actual, count);
}

std::string ValidationData::toString(bool withCases) const {
  std::string out;
  // Counts print only when positive, while the four metrics always print.
  if (tp > 0) APPEND(out, "TP = %d\n", tp);
  if (tn > 0) APPEND(out, "TN = %d\n", tn);
  if (fp > 0) APPEND(out, "FP = %d\n", fp);
  if (fn > 0) APPEND(out, "FN = %d\n", fn);
  APPEND(out, "accuracy  = %.7lf\n", accuracy());
  APPEND(out, "f1        = %.7lf\n", f1());
  APPEND(out, "precision = %.7lf\n", precision());
  APPEND(out, "recall    = %.7lf\n", recall());
  if (withCases && !cases.empty()) {
    out += "FP cases: \n";
    for (const ValidationCase& c : cases) {
      // Cases are split by whether their actual label is true under the current sets, not under
      // the sets in force when they were recorded.
      if (isTrue(c.actual)) out += c.toString() + "\n";
    }
    out += "FN cases: \n";
    for (const ValidationCase& c : cases) {
      if (isFalse(c.actual)) out += c.toString() + "\n";
    }
  }
  return out;
}

void ValidationData::print(bool withCases) const {
  LUMIVEX_LOG(LogInfo, "\n%s", toString(withCases).c_str());
}

// ---------------------------------------------------------------- ValidationSet

void ValidationSet::addTrueCategory(const std::string& name) {
  // The entry treats only its own name as true, and it also copies the false list gathered so far.
  ValidationData& entry = perCategory[name];
  entry.addTrueCategory(name);
  for (const std::string& falseName : overall.getFalseCategories()) entry.addFalseCategory(falseName);
  overall.addTrueCategory(name);
}

void ValidationSet::addFalseCategory(const std::string& name) {
  // Reaches only entries that already exist.
  for (auto& entry : perCategory) entry.second.addFalseCategory(name);
  overall.addFalseCategory(name);
}

void ValidationSet::addResult(const std::string& text, const std::string& expected,
                              const std::string& actual, bool flag) {
  overall.addResult(text, expected, actual, flag);
  // The entry for a true expected label is made on first sight, so its counts begin with this
  // result.
  if (overall.isTrue(expected)) {
    ValidationData& entry = perCategory[expected];
    entry.addTrueCategory(expected);
    for (const std::string& falseName : overall.getFalseCategories()) entry.addFalseCategory(falseName);
  }
  // Each entry counts the result one-against-rest under its own label.
  for (auto& entry : perCategory) entry.second.addResult(text, expected, actual, flag);
}

const ValidationData& ValidationSet::forCategory(const std::string& name) const {
  // Unknown names get a shared all-zero instance, so callers always receive a valid reference.
  static const ValidationData* const empty = new ValidationData();
  auto found = perCategory.find(name);
  return found == perCategory.end() ? *empty : found->second;
}

const ValidationData& ValidationSet::forCategory(const char* name) const {
  // A null name selects the overall figures, which is how PruneUtil reads the total score.
  if (name == nullptr) return overall;
  return forCategory(std::string(name));
}

std::map<std::string, ValidationData> ValidationSet::allData() const {
  std::map<std::string, ValidationData> all = perCategory;
  // '~' sorts after ASCII letters and digits, so the total comes after categories named with them.
  all[TOTAL_NAME] = overall;
  return all;
}

void ValidationSet::printMisclassifiedCategoryExamples(const std::string& expected,
                                                       const std::string& predicted, int count) {
  // operator[] adds an empty entry for an unknown expected label before copying it.
  const ValidationData entry = perCategory[expected];
  std::string text = "expectedCategory = " + expected + "\n" + "predicted = " +
                     (predicted.empty() ? std::string("*") : predicted) + "\n";
  if (!predicted.empty()) {
    text += entry.printMisclassifiedCategoryExamples(expected, predicted, count);
  } else {
    text += entry.printMisclassifiedCategoryExamples(expected, count);
  }
  LUMIVEX_LOG(LogInfo, "\n************\n%s\n************\n", text.c_str());
}

std::string ValidationSet::toString(bool withCases) const {
  const std::string stars(54, '*');
  std::string out;
  for (const auto& entry : allData()) {
    out += stars + "\n";
    out += "* Category: " + entry.first + "\n";
    out += stars + "\n";
    // Cases are left out of the total when per-category entries exist.
    const bool cases = (entry.first == TOTAL_NAME && !perCategory.empty()) ? false : withCases;
    out += entry.second.toString(cases);
    out += "\n";
  }
  return out;
}

void ValidationSet::print(bool withCases) const {
  LUMIVEX_LOG(LogInfo, "\n%s\n", toString(withCases).c_str());
}

}  // namespace Utilities
}  // namespace Lumivex
