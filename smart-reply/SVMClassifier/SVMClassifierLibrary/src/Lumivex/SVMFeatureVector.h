// One sparse feature vector for the linear classifier: feature number -> value,
// bound to the SVMFeatureIndex through which feature names are numbered, plus
// the text it describes (used in validation reports).
//
// A feature that is absent counts as 0. Vectors made for a loaded model share
// the model's frozen index, so a name the model does not know is dropped (the
// named insert()/add() then answer false and change nothing).
#ifndef LUMIVEX_SVM_FEATURE_VECTOR_H
#define LUMIVEX_SVM_FEATURE_VECTOR_H

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "SVMFeatureIndex.h"

namespace Lumivex {

class SVMFeatureVector {
 public:
  // No features, no index, empty text.
  SVMFeatureVector();
  // No features, bound to `index`.
  explicit SVMFeatureVector(std::shared_ptr<SVMFeatureIndex> index);
  // Takes over the entries of `features` (left empty), shares `index`, copies
  // `text`.
  SVMFeatureVector(std::unordered_map<int, float>& features,
                   std::shared_ptr<SVMFeatureIndex> index, const std::string& text);

  // By number: insert() sets the value, add() adds to it. Always true.
  bool insert(int number, float value);
  bool add(int number, float value);
  // By name, numbered through the bound index; false, changing nothing, when
  // there is no index or the index has no number for the name.
  bool insert(const std::string& name, float value);
  bool add(const std::string& name, float value);
  bool insert(const std::string& name);  // value 1
  bool add(const std::string& name);     // value 1
  bool insert(const std::string& name, int value);
  bool add(const std::string& name, int value);

  const std::unordered_map<int, float>& getFeatureMap() const { return features; }
  const std::shared_ptr<SVMFeatureIndex>& getIndex() const { return index; }
  void setText(const std::string& value);
  const std::string& getText() const;

  // Number of entries of the bound index (not of this vector); 0 without one.
  int getTotalNumberOfFeatures() const;

  // "offset = <offset>," then "[<number>:<value %f>]" per feature, in map order.
  // Without an index the offset part reads "offset = 0,".
  std::string toString() const;

  // A new vector bound to `newIndex` with every kept feature moved to
  // offset + its new position (see SVMFeatureIndex::prune); features without a
  // position in the reassignment are dropped. This vector is not changed.
  std::shared_ptr<SVMFeatureVector> prune(const std::vector<int>& reassignment,
                                          std::shared_ptr<SVMFeatureIndex> newIndex) const;

 private:
  std::unordered_map<int, float> features;
  std::shared_ptr<SVMFeatureIndex> index;
  std::string text;
};

}  // namespace Lumivex

#endif  // LUMIVEX_SVM_FEATURE_VECTOR_H
