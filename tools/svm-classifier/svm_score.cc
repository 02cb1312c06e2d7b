// svm-score: scores labelled sparse vectors with a linear model.
//
//   svm-score MODEL CATEGORIES INDEX [VECTORS]
//
// Loads the model, category labels and feature index files, reads vectors
// ("label number:value ...", one per line) from VECTORS or standard input, and
// prints one line per vector: the predicted class name, then every class name
// with its probability ("name=0.123456"), TAB-separated, names in byte order.
// Feature numbers are the model's row numbers plus the index offset. Exit
// status: 0 on success, 1 for a usage error, a model that does not load or a
// malformed input line.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

#include "LumivexLog.h"
#include "ModelFilesArgs.h"
#include "SVMClassifier.h"
#include "SparseVectorReader.h"

int main(int argc, char** argv) {
  if (argc != 4 && argc != 5) {
    std::fprintf(stderr, "usage: %s MODEL CATEGORIES INDEX [VECTORS]\n", argv[0]);
    return 1;
  }
  Lumivex::SVMClassifier classifier;
  if (!classifier.loadModel(argv[1], argv[2], argv[3])) {
    std::fprintf(stderr, "%s: the model does not load (see the log)\n", argv[0]);
    return 1;
  }
  std::ifstream file;
  if (argc == 5) {
    file.open(argv[4]);
    if (!file.is_open()) {
      std::fprintf(stderr, "%s: cannot open %s\n", argv[0], argv[4]);
      return 1;
    }
  }
  svm_tools::SparseVectorReader reader(argc == 5 ? static_cast<std::istream&>(file) : std::cin);
  svm_tools::SparseExample example;
  while (reader.next(example)) {
    auto vector = svm_tools::toVector(classifier, example);
    const std::map<std::string, double> probabilities = classifier.classify(*vector);
    std::string line = classifier.predict(*vector);
    for (const auto& entry : probabilities) {
      char value[64];
      std::snprintf(value, sizeof(value), "%.6f", entry.second);
      line += "\t" + entry.first + "=" + value;
    }
    std::printf("%s\n", line.c_str());
  }
  if (!reader.error().empty()) {
    std::fprintf(stderr, "%s: %s\n", argv[0], reader.error().c_str());
    return 1;
  }
  return 0;
}
