// Pointer-based trie with the dictionary trie's positional search: like
// ByteTrie, plus search() at a byte position with boundary checks
// (TrieBoundary.h).
#ifndef LUMIVEX_UTILITIES_TRIE_H
#define LUMIVEX_UTILITIES_TRIE_H

#include <string>
#include <utility>
#include <vector>

#include "CharacterTrieNode.h"

namespace Lumivex {

class Trie {
 public:
  typedef CharacterTrieNode TrieNode;
  typedef std::vector<std::pair<std::string, std::string> > Results;

  Trie() = default;
  virtual ~Trie() = default;

  void insert(const std::string& key, const std::string& value);

  bool search(const std::string& text, std::string& key, std::string& value,
              std::string& normalized, int& skipped, bool skipSpaces) const;

  // The longest entry at byte `pos`; when its marks hold, appends (key, value),
  // sets `matchLength` to the normalized length plus blanks passed over and
  // returns true. Otherwise returns false and changes nothing.
  bool search(const std::string& text, int pos, Results& results, int& matchLength,
              bool skipSpaces, bool skipStartCheck) const;

 private:
  TrieNode root;
};

}  // namespace Lumivex

#endif  // LUMIVEX_UTILITIES_TRIE_H
