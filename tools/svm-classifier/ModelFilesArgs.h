// Loading the model named on a tool's command line, and naming labels.
#ifndef NEROVA_TOOLS_SVM_MODEL_FILES_ARGS_H
#define NEROVA_TOOLS_SVM_MODEL_FILES_ARGS_H

#include <charconv>
#include <string>
#include <vector>

#include "SVMClassifier.h"
#include "SparseVectorReader.h"

namespace svm_tools {

// A label as a class name: itself when it is one of the model's names,
// otherwise, when it is a number within the category file, the name at that
// position; anything else unchanged.
inline std::string labelName(const Lumivex::Model& model, const std::string& label) {
  const std::vector<std::string>& names = model.getClassNames();
  for (const std::string& name : names) {
    if (name == label) return name;
  }
  int position = -1;
  const char* end = label.data() + label.size();
  std::from_chars_result result = std::from_chars(label.data(), end, position);
  if (result.ec == std::errc() && result.ptr == end && position >= 0 &&
      static_cast<size_t>(position) < names.size()) {
    return names[static_cast<size_t>(position)];
  }
  return label;
}

// A vector bound to the classifier's model holding the example's features.
inline std::shared_ptr<Lumivex::SVMFeatureVector> toVector(Lumivex::SVMClassifier& classifier,
                                                           const SparseExample& example) {
  auto vector = classifier.makeFeatureVector();
  for (const auto& feature : example.features) vector->insert(feature.first, feature.second);
  return vector;
}

}  // namespace svm_tools

#endif  // NEROVA_TOOLS_SVM_MODEL_FILES_ARGS_H
