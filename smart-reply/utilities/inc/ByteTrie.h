// Pointer-based trie for small, growing key sets: insert one key at a time,
// ask for the longest entry at the start of a text. Keys carry the same
// boundary marks as the dictionary trie and are stored under their normalized
// form (TrieBoundary.h); a normalized key holds one entry, so inserting a key
// that normalizes alike replaces the earlier one.
#ifndef LUMIVEX_UTILITIES_BYTE_TRIE_H
#define LUMIVEX_UTILITIES_BYTE_TRIE_H

#include <string>

#include "CharacterTrieNode.h"

namespace Lumivex {

class ByteTrie {
 public:
  typedef CharacterTrieNode ByteTrieNode;

  ByteTrie() = default;
  virtual ~ByteTrie() = default;

  // An empty key is ignored. A key made only of marks puts its entry on the root.
  void insert(const std::string& key, const std::string& value);

  // The longest entry at the start of `text`; false for an empty text or no
  // match. `skipped` grows by the blanks passed over (it is not reset).
  bool search(const std::string& text, std::string& key, std::string& value,
              std::string& normalized, int& skipped, bool skipSpaces) const;

 private:
  ByteTrieNode root;
};

}  // namespace Lumivex

#endif  // LUMIVEX_UTILITIES_BYTE_TRIE_H
