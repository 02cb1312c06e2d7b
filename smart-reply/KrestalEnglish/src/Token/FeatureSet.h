#ifndef KRESTAL_TOKEN_FEATURE_SET_H
#define KRESTAL_TOKEN_FEATURE_SET_H

#include <vector>

namespace qzu {
namespace vrmal {
namespace oxa {

// The alternative symbols at one attribute position. A list holding only Token::WILDCARD says
// nothing about the position.
typedef std::vector<int> Feature;

// One symbol list per attribute position. Copies are deep.
class FeatureSet {
 public:
  // Attribute positions, used as indexes. Position 0 holds the token's identity symbol.
  enum FeatureType { ID = 0, CLS = 1, POS = 2, LEMMA = 3, SHAPE = 4, NE = 5, GAZETTEER = 6 };

  // n lists each holding the wildcard; when id is not the wildcard, list 0 becomes {id}
  // (then n must be at least 1).
  FeatureSet(unsigned n, int id);
  // One list per element of ids, list k holding ids[k].
  explicit FeatureSet(const std::vector<int>& ids);
  // Takes the given lists as they are.
  explicit FeatureSet(std::vector<Feature> features);

  // Number of attribute positions.
  int get_features_size() const { return static_cast<int>(features_.size()); }

  const Feature& operator[](unsigned position) const { return features_[position]; }
  Feature& operator[](unsigned position) { return features_[position]; }
  const std::vector<Feature>& features() const { return features_; }

  // True when at least one position holds at least one symbol.
  bool is_object_ok() const;

  bool operator==(const FeatureSet& other) const { return features_ == other.features_; }
  bool operator!=(const FeatureSet& other) const { return !(*this == other); }

 private:
  std::vector<Feature> features_;
};

}  // namespace oxa
}  // namespace vrmal
}  // namespace qzu

#endif  // KRESTAL_TOKEN_FEATURE_SET_H
