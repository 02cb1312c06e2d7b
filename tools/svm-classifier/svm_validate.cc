// svm-validate: prints a validation report of a linear model over a test file.
//
//   svm-validate MODEL CATEGORIES INDEX TEST [--false NAME]... [--cases]
//
// TEST holds labelled sparse vectors ("label number:value ...", one per line);
// a label is a class name or a position in the category labels file. Every
// vector is predicted and counted overall and per category (one category
// against the rest); --false names a category that counts as negative (for
// example "none"), --cases lists the misclassified lines. The report goes to
// standard output. Exit status: 0 on success, 1 for a usage error, a model
// that does not load or a malformed test line.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "LumivexLog.h"
#include "ModelFilesArgs.h"
#include "SVMClassifier.h"
#include "SparseVectorReader.h"
#include "ValidationData.h"

int main(int argc, char** argv) {
  std::vector<std::string> positional;
  std::vector<std::string> falseCategories;
  bool withCases = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--false") == 0 && i + 1 < argc) {
      falseCategories.push_back(argv[++i]);
    } else if (std::strcmp(argv[i], "--cases") == 0) {
      withCases = true;
    } else {
      positional.push_back(argv[i]);
    }
  }
  if (positional.size() != 4) {
    std::fprintf(stderr, "usage: %s MODEL CATEGORIES INDEX TEST [--false NAME]... [--cases]\n",
                 argv[0]);
    return 1;
  }
  Lumivex::SVMClassifier classifier;
  if (!classifier.loadModel(positional[0], positional[1], positional[2])) {
    std::fprintf(stderr, "%s: the model does not load (see the log)\n", argv[0]);
    return 1;
  }
  std::ifstream test(positional[3]);
  if (!test.is_open()) {
    std::fprintf(stderr, "%s: cannot open %s\n", argv[0], positional[3].c_str());
    return 1;
  }
  Lumivex::Utilities::ValidationSet set;
  for (const std::string& name : falseCategories) set.addFalseCategory(name);
  svm_tools::SparseVectorReader reader(test);
  svm_tools::SparseExample example;
  while (reader.next(example)) {
    auto vector = svm_tools::toVector(classifier, example);
    const std::string expected = svm_tools::labelName(*classifier.getModel(), example.label);
    set.addResult(reader.lineText(), expected, classifier.predict(*vector), false);
  }
  if (!reader.error().empty()) {
    std::fprintf(stderr, "%s: %s\n", argv[0], reader.error().c_str());
    return 1;
  }
  std::fputs(set.toString(withCases).c_str(), stdout);
  return 0;
}
