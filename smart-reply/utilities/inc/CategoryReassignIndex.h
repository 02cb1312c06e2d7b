// Row reassignments of a linear model's pruning.
//
// A reassignment vector has one entry per old weight row: the row's new
// position, or -1 when the row goes (kept rows are numbered 0, 1, 2, ... in
// row order). CategoryReassignIndex collects one vector for the whole matrix
// and one per category column, and merges them: a row stays when any vector
// keeps it. While the index is applied (Model::prune), a kept row gets zeros in
// the columns whose own vector (or, for columns without one, the global
// vector) drops it.
#ifndef LUMIVEX_UTILITIES_CATEGORY_REASSIGN_INDEX_H
#define LUMIVEX_UTILITIES_CATEGORY_REASSIGN_INDEX_H

#include <map>
#include <string>
#include <vector>

namespace Lumivex {
namespace Utilities {

class CategoryReassignIndex {
 public:
  // Stores `reassignment` for a column (-1: the whole matrix), replacing an
  // earlier one, and merges it into the result (which stays as it was when the
  // lengths differ). Always true.
  bool addReassignIndex(int column, std::vector<int>& reassignment);
  void setCategories(const std::map<std::string, int>& categories);
  const std::map<std::string, int>& getCategories() const { return categories; }

  int size() const;
  bool empty() const;
  // The merged result's entry for old row `row`: its new position, or -1 when
  // the row goes or is beyond the index.
  int operator[](int row) const;
  operator const std::vector<int>&() const { return merged; }
  const std::vector<int>& getGlobal() const { return global; }
  const std::map<int, std::vector<int>>& getByCategory() const { return byCategory; }

  bool isValidFeature(int row) const;
  int getResultFeatureNum() const;

  // Zeroes the entries of `weights` (one row of `columns` values, old row
  // number `row`) that the category vectors, or the global one, drop. False
  // for a row the merged result does not keep.
  bool adjustCategoryVector(double* weights, int columns, int row) const;

  // out = entry-wise maximum of a and b (missing entries count as -1),
  // renumbered. False when both are non-empty and of different lengths.
  static bool mergeResults(std::vector<int>& a, std::vector<int>& b, std::vector<int>& out);
  // Re-expresses `own` in the numbering of `merged`. False (out unchanged) when
  // the lengths differ.
  static bool lockResult(std::vector<int>& own, std::vector<int>& merged, std::vector<int>& out);
  // The same reassignments in the new numbering.
  CategoryReassignIndex produceReassigned();

  // Entries right-aligned in 7 characters, no separators.
  static std::string indexToString(std::vector<int>& index);
  std::string toString();

 private:
  std::vector<int> global;
  std::vector<int> merged;
  std::map<int, std::vector<int>> byCategory;
  std::map<std::string, int> categories;
};

}  // namespace Utilities
}  // namespace Lumivex

#endif  // LUMIVEX_UTILITIES_CATEGORY_REASSIGN_INDEX_H
