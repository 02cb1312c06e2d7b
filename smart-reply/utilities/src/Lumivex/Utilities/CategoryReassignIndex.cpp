/*
 * Builds a row reassignment map for pruning, where each vector maps an original row to its new
 * compacted position, or to -1 when the row is dropped. addReassignIndex stores a vector either as
 * the global one (column -1) or under a category column, then folds it into merged. merged keeps a
 * row if any stored vector keeps it and renumbers the kept rows 0, 1, 2 and so on. Lookups, counts
 * and adjustCategoryVector read merged and the stored vectors, while produceReassigned rewrites
 * every vector into merged's compacted row space.
 */
#include "CategoryReassignIndex.h"

#include <algorithm>

#include "LumivexLog.h"
#include "StringUtil.h"

namespace Lumivex {
namespace Utilities {

bool CategoryReassignIndex::addReassignIndex(int column, std::vector<int>& reassignment) {
  if (column == -1) {
    global = reassignment;
  } else {
    byCategory[column] = reassignment;
  }
  std::vector<int> result;
  // A size mismatch leaves merged unchanged, but the vector stays stored and the call still
  // returns true.
  if (mergeResults(merged, reassignment, result)) merged.swap(result);
  return true;
}

void CategoryReassignIndex::setCategories(const std::map<std::string, int>& names) {
  categories = names;
}

int CategoryReassignIndex::size() const { return static_cast<int>(merged.size()); }

bool CategoryReassignIndex::empty() const { return merged.empty(); }

// Rows outside merged read as -1, the same as a dropped row.
int CategoryReassignIndex::operator[](int row) const {
  return row >= 0 && row < size() ? merged[static_cast<size_t>(row)] : -1;
}

bool CategoryReassignIndex::isValidFeature(int row) const {
  return row >= 0 && row < size() && merged[static_cast<size_t>(row)] != -1;
}

int CategoryReassignIndex::getResultFeatureNum() const {
  return static_cast<int>(std::count_if(merged.begin(), merged.end(),
                                        [](int entry) { return entry != -1; }));
}

bool CategoryReassignIndex::adjustCategoryVector(double* weights, int columns, int row) const {
  if (!isValidFeature(row)) {
    LUMIVEX_LOG(LogError,
                "Can not adjust not valid feature. Please report to SVMTrained module developer. "
                "Attach training data and Pruner config.");
    return false;
  }
  const size_t r = static_cast<size_t>(row);
  // weights holds one value per category column for this row; a column is zeroed when its own
  // vector drops the row or, lacking its own vector, when global drops it.
  for (int c = 0; c < columns; ++c) {
    auto own = byCategory.find(c);
    if (own != byCategory.end()) {
      // A category vector shorter than the row does not keep it.
      if (r >= own->second.size() || own->second[r] == -1) weights[c] = 0;
    } else if (r < global.size() && global[r] == -1) {
      weights[c] = 0;
    }
  }
  return true;
}

bool CategoryReassignIndex::mergeResults(std::vector<int>& a, std::vector<int>& b,
                                         std::vector<int>& out) {
  if (!a.empty() && !b.empty() && a.size() != b.size()) {
    LUMIVEX_LOG(LogError, "Resize maps is not of same size");
    return false;
  }
  const size_t n = std::max(a.size(), b.size());
  out.assign(n, -1);
  for (size_t i = 0; i < n; ++i) {
    const int left = i < a.size() ? a[i] : -1;
    const int right = i < b.size() ? b[i] : -1;
    // Element-wise max keeps a row if either side keeps it; e.g. [0,-1,1] and [-1,0,-1] give
    // [0,0,1], which the loop below renumbers to [0,1,2].
    out[i] = std::max(left, right);
  }
  int next = 0;
  for (int& entry : out) {
    if (entry != -1) entry = next++;
  }
  return true;
}

bool CategoryReassignIndex::lockResult(std::vector<int>& own, std::vector<int>& merged,
                                       std::vector<int>& out) {
  if (own.size() != merged.size()) {
    LUMIVEX_LOG(LogError, "Local and master is not compatible [%d][%d]",
                static_cast<int>(own.size()), static_cast<int>(merged.size()));
    return false;
  }
  // merged is numbered 0..n-1 over its kept rows, so largest + 1 is the kept count and the size of
  // out.
  const int largest = merged.empty() ? -1 : *std::max_element(merged.begin(), merged.end());
  if (largest == -1) {
    out.clear();
    return true;
  }
  out.assign(static_cast<size_t>(largest) + 1, -1);
  for (size_t j = 0; j < merged.size(); ++j) {
    const int k = merged[j];
    if (k == -1) continue;
    // Example: merged [0,-1,1,2] and own [3,-1,-1,4] give out [0,-1,2]; out is indexed by
    // compacted position, not by original row.
    out[static_cast<size_t>(k)] = own[j] != -1 ? k : -1;
  }
  return true;
}

CategoryReassignIndex CategoryReassignIndex::produceReassigned() {
  CategoryReassignIndex result;
  // Return values are ignored, so on a size mismatch that vector in result is left empty, as it is
  // for a global vector that was never set.
  lockResult(global, merged, result.global);
  for (auto& entry : byCategory) {
    std::vector<int> locked;
    lockResult(entry.second, merged, locked);
    result.byCategory[entry.first] = locked;
  }
  // Locking merged against itself yields 0..k-1 with no gaps.
  lockResult(merged, merged, result.merged);
  return result;
}

std::string CategoryReassignIndex::indexToString(std::vector<int>& index) {
  StringUtil text;
  for (int entry : index) text.append(entry, 7);
  return text.get();
}

std::string CategoryReassignIndex::toString() {
  StringUtil text;
  text << "Global : " << indexToString(global) << "\n\n";
  for (auto& entry : byCategory) {
    text.append(entry.first, 6);
    text << " : " << indexToString(entry.second) << "\n\n";
  }
  text << "Merged : " << indexToString(merged);
  return text.get();
}

}  // namespace Utilities
}  // namespace Lumivex
