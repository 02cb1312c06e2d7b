// Helpers shared by the classifier tests: model, category and index files in a
// temporary folder, and checks of the captured log lines.
#ifndef LUMIVEX_SVM_CLASSIFIER_TESTS_SUPPORT_H
#define LUMIVEX_SVM_CLASSIFIER_TESTS_SUPPORT_H

#include <string>
#include <utility>
#include <vector>

#include "SVMFeatureIndex.h"
#include "dlog_testing.h"
#include "test_support.h"

namespace lumivex_test {

// Index file text: the offset, then "hash:number" for each name, numbered from
// the offset in order.
inline std::string indexFileText(int offset, const std::vector<std::string>& names) {
  std::string text = std::to_string(offset) + "\n";
  int number = offset;
  for (const std::string& name : names) {
    text += std::to_string(Lumivex::SVMFeatureIndex::hash(name)) + ":" + std::to_string(number++) +
            "\n";
  }
  return text;
}

// The three files of one model in a temporary folder.
struct ModelFiles {
  TempDir dir;
  std::string model = dir.file("model.txt");
  std::string categories = dir.file("categories.txt");
  std::string index = dir.file("index.txt");

  void write(const std::string& modelText, const std::string& categoryText,
             const std::string& indexText) {
    writeFile(model, modelText);
    writeFile(categories, categoryText);
    writeFile(index, indexText);
  }
};

inline bool logged(const std::string& text) { return dlog_testing::Contains(text); }

}  // namespace lumivex_test

#endif  // LUMIVEX_SVM_CLASSIFIER_TESTS_SUPPORT_H
