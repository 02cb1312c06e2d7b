/*
 * Holds the sparse feature map of one example. The named insert() and add() get a number through
 * the shared index, the numbered ones write the map directly, and prune() copies the vector onto a
 * reduced index. Because the index is shared, numbering a new name through a growing index changes
 * it for every other vector bound to it.
 */
#include "SVMFeatureVector.h"

#include <cstdio>
#include <utility>

namespace Lumivex {

SVMFeatureVector::SVMFeatureVector() = default;

SVMFeatureVector::SVMFeatureVector(std::shared_ptr<SVMFeatureIndex> index)
    : index(std::move(index)) {}

SVMFeatureVector::SVMFeatureVector(std::unordered_map<int, float>& features,
                                   std::shared_ptr<SVMFeatureIndex> index, const std::string& text)
    : index(std::move(index)), text(text) {
  // After the swap, the caller's map holds this vector's previous map, which is empty.
  this->features.swap(features);
  features.clear();
}

bool SVMFeatureVector::insert(int number, float value) {
  features[number] = value;
  return true;
}

bool SVMFeatureVector::add(int number, float value) {
  // An absent number starts from 0, since operator[] value-initialises the float.
  features[number] += value;
  return true;
}

bool SVMFeatureVector::insert(const std::string& name, float value) {
  if (!index) return false;
  // A growing index numbers an unknown name here. A frozen one answers -1, and then nothing is
  // stored.
  const int number = index->insert(name);
  if (number == -1) return false;
  return insert(number, value);
}

bool SVMFeatureVector::add(const std::string& name, float value) {
  if (!index) return false;
  const int number = index->insert(name);
  if (number == -1) return false;
  return add(number, value);
}

bool SVMFeatureVector::insert(const std::string& name) { return insert(name, 1.0f); }

bool SVMFeatureVector::add(const std::string& name) { return add(name, 1.0f); }

bool SVMFeatureVector::insert(const std::string& name, int value) {
  return insert(name, static_cast<float>(value));
}

bool SVMFeatureVector::add(const std::string& name, int value) {
  return add(name, static_cast<float>(value));
}

void SVMFeatureVector::setText(const std::string& value) { text = value; }

const std::string& SVMFeatureVector::getText() const { return text; }

int SVMFeatureVector::getTotalNumberOfFeatures() const {
  return index ? index->getFeatureNumber() : 0;
}

std::string SVMFeatureVector::toString() const {
  std::string out = "offset = " + std::to_string(index ? index->getOffset() : 0) + ",";
  char buffer[512];
  for (const auto& feature : features) {
    std::snprintf(buffer, sizeof(buffer), "[%d:%f]", feature.first,
                  static_cast<double>(feature.second));
    out += buffer;
  }
  return out;
}

std::shared_ptr<SVMFeatureVector> SVMFeatureVector::prune(
    const std::vector<int>& reassignment, std::shared_ptr<SVMFeatureIndex> newIndex) const {
  // Old and new numbers both use this vector's index offset (0 without an index), matching
  // SVMFeatureIndex::prune, which keeps its offset. newIndex is only bound to the result.
  const long long offset = index ? index->getOffset() : 0;
  std::unordered_map<int, float> kept;
  for (const auto& feature : features) {
    // A number below the offset or beyond the reassignment has no position.
    const long long position = feature.first - offset;
    if (position < 0 || position >= static_cast<long long>(reassignment.size())) continue;
    const int moved = reassignment[static_cast<size_t>(position)];
    // With offset 1 and reassignment {-1, 0}, feature 2 (position 1) moves to 1 + 0 = 1 and
    // feature 1 is dropped.
    if (moved != -1) kept[static_cast<int>(offset + moved)] = feature.second;
  }
  return std::make_shared<SVMFeatureVector>(kept, std::move(newIndex), text);
}

}  // namespace Lumivex
