/*
 * Builds the per-position symbol lists that tokens point at, filled with the wildcard or taken
 * from given ids or lists.
 */
#include "Token/FeatureSet.h"

#include <utility>

#include "Token/InvariantCheck.h"

namespace qzu {
namespace vrmal {
namespace oxa {

namespace {
const int kWildcard = -1;  // Token::WILDCARD, kept here to avoid a dependency cycle.
}

// Example: n=3, id=5 gives {{5},{-1},{-1}}; with the wildcard as id, n may be 0 and the set is
// empty.
FeatureSet::FeatureSet(unsigned n, int id) : features_(n, Feature(1, kWildcard)) {
  if (id != kWildcard) {
    OXA_CHECK(n >= 1);
    features_[0][0] = id;
  }
}

FeatureSet::FeatureSet(const std::vector<int>& ids) {
  features_.reserve(ids.size());
  for (int id : ids) features_.push_back(Feature(1, id));
}

FeatureSet::FeatureSet(std::vector<Feature> features) : features_(std::move(features)) {}

bool FeatureSet::is_object_ok() const {
  for (const Feature& f : features_) {
    if (!f.empty()) return true;
  }
  return false;
}

}  // namespace oxa
}  // namespace vrmal
}  // namespace qzu
