// Node of the pointer-based character tries (Trie, ByteTrie): one node per key
// byte, children held by value, and at most one entry per node.
#ifndef LUMIVEX_UTILITIES_CHARACTER_TRIE_NODE_H
#define LUMIVEX_UTILITIES_CHARACTER_TRIE_NODE_H

#include <map>
#include <memory>
#include <string>
#include <utility>

namespace Lumivex {

class CharacterTrieNode {
 public:
  typedef std::pair<std::string, std::string> Entry;  // inserted key, value

  CharacterTrieNode() = default;
  // Deep copy of the children; the entry is shared with `other`.
  CharacterTrieNode(const CharacterTrieNode& other) = default;
  CharacterTrieNode& operator=(const CharacterTrieNode& other) = default;

  // Walks the bytes of `normalized` (up to its first zero byte) from this
  // node, creating nodes as needed, and puts (key, value) on the last node,
  // replacing an earlier entry there.
  void insert(const std::string& key, const std::string& value, const std::string& normalized);

  // Longest match from this node along the bytes at `p` (ending at a zero
  // byte). The direct child is tried before passing over a blank (only with
  // `skipSpaces`, never as the first byte or before the end, and only when a
  // child continues after it); deeper paths that fail back up to shallower
  // entries. On success the outputs receive the entry and its normalized key,
  // and `skipped` grows by the blanks passed over on the way to it.
  bool findValue(const char* p, std::string& key, std::string& value, std::string& normalized,
                 int& skipped, bool first, bool skipSpaces) const;

  const std::map<char, CharacterTrieNode>& getChildren() const { return children; }
  const std::shared_ptr<Entry>& getEntry() const { return entry; }

 private:
  std::map<char, CharacterTrieNode> children;
  std::shared_ptr<Entry> entry;
  std::string normalized;
};

}  // namespace Lumivex

#endif  // LUMIVEX_UTILITIES_CHARACTER_TRIE_NODE_H
