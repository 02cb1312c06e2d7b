// Numbering of named features for the linear classifier.
//
// A feature name (a text such as "word->hello") is never stored: it is hashed
// with MurmurHash3 (x86 32-bit variant, seed 0, over the name's bytes) and the
// hash, taken as a signed 32-bit number, maps to a dense feature number. The
// first name numbered gets `offset`, the next offset + 1, and so on; a model's
// weight row for feature number n is n - offset.
//
// An index read from its file is frozen: names it does not know get no number
// (insert() answers -1), so that features a model was not trained on are
// dropped instead of being numbered beyond its matrix.
//
// Feature index file (decimal text):
//   <offset> LF
//   <hash>:<number> LF      one line per entry, in no particular order
// Whitespace between numbers is free when reading; reading stops at the first
// entry that is not two numbers separated by a colon; a later duplicate hash
// replaces an earlier one. Numbers are read and written in the classic "C"
// notation whatever the process locale.
#ifndef LUMIVEX_SVM_FEATURE_INDEX_H
#define LUMIVEX_SVM_FEATURE_INDEX_H

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Lumivex {

class SVMFeatureIndex {
 public:
  // Empty, growing index whose first feature number is `offset`.
  explicit SVMFeatureIndex(int offset);
  // Offset 1, then readFromFile(path); a file that cannot be read leaves an
  // empty, growing index (the outcome is not reported).
  explicit SVMFeatureIndex(const std::string& path);
  // Takes over the entries of `entries` (left empty); frozen.
  SVMFeatureIndex(std::unordered_map<int, int>& entries, int offset);

  // MurmurHash3 x86-32, seed 0, of the name's bytes, as a signed number.
  static int hash(const std::string& name);

  // The number stored for a hash or a name, or -1.
  int getIndex(int hash) const;
  int getIndex(const std::string& name) const;

  // The name's number; a new name is numbered (entry count + offset) unless the
  // index is frozen, in which case the result is -1.
  int insert(const std::string& name);

  int getFeatureNumber() const;  // number of entries
  int getOffset() const { return offset; }
  bool isFrozen() const;

  // Writes the index file; false (with a log line) when it cannot be opened.
  bool writeToFile(const std::string& path) const;
  // Adds the entries of an index file (existing entries stay) and freezes the
  // index; false (with a log line) when the file cannot be opened.
  bool readFromFile(const std::string& path);

  // A new frozen index with the same offset holding only the features the
  // reassignment keeps (element number - offset is the feature's new position,
  // -1 when removed), renumbered. Entries outside the reassignment are dropped.
  std::shared_ptr<SVMFeatureIndex> prune(const std::vector<int>& reassignment) const;

  // Read-only view of the entries (hash -> number).
  const std::unordered_map<int, int>& entries() const { return indexes; }

 private:
  std::unordered_map<int, int> indexes;
  int offset;
  bool frozen;
};

}  // namespace Lumivex

#endif  // LUMIVEX_SVM_FEATURE_INDEX_H
