// Fixed companion files for the classifier fuzz targets: when one of the three
// model files comes from the input, the other two come from here.
#ifndef NEROVA_FUZZ_CLASSIFIER_FIXTURES_H
#define NEROVA_FUZZ_CLASSIFIER_FIXTURES_H

#include <fstream>
#include <string>
#include <vector>

#include "SVMFeatureIndex.h"

namespace classifier_fuzz {

// A three-class model over the features f1 and f2, with a bias row.
inline const char* modelText() {
  return "solver_type L2R_LR\nnr_class 3\nlabel 2 0 1\nnr_feature 2\nbias 1\nw\n"
         "0.5 -1 0.25\n2 0 -3\n0.1 0.2 0.3\n";
}

inline std::string categoriesText() { return "alpha beta gamma delta epsilon\n"; }

inline std::string indexText(int offset, int count) {
  std::string text = std::to_string(offset) + "\n";
  for (int i = 0; i < count; ++i) {
    text += std::to_string(Lumivex::SVMFeatureIndex::hash("f" + std::to_string(i + 1))) + ":" +
            std::to_string(offset + i) + "\n";
  }
  return text;
}

inline void writeText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

}  // namespace classifier_fuzz

#endif  // NEROVA_FUZZ_CLASSIFIER_FIXTURES_H
