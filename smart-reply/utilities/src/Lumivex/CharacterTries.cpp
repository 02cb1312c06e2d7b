/*
 * Stores key/value entries in a tree of CharacterTrieNode objects, one child per character of the
 * normalized key, and finds the longest stored key at the start of a text. Lookup recurses into
 * deeper children first, so a longer match wins over a shorter one. A single blank in the text may
 * be skipped, and each skipped blank is counted. ByteTrie and Trie share the insert and search
 * helpers. The positional Trie::search adds a boundary check and reports the length of text the
 * match covers.
 */
#include "ByteTrie.h"
#include "CharacterTrieNode.h"
#include "Trie.h"
#include "TrieBoundary.h"

namespace Lumivex {

void CharacterTrieNode::insert(const std::string& key, const std::string& value,
                               const std::string& normalizedKey) {
  CharacterTrieNode* node = this;
  // Missing children are created by the map's operator[]. The walk stops at the first zero byte,
  // and two keys with the same normalized form share a node, so the later insert replaces the
  // earlier entry.
  for (const char* p = normalizedKey.c_str(); *p != '\0'; ++p) node = &node->children[*p];
  node->entry = std::make_shared<Entry>(key, value);
  node->normalized = normalizedKey;
}

bool CharacterTrieNode::findValue(const char* p, std::string& key, std::string& value,
                                  std::string& normalizedOut, int& skipped, bool first,
                                  bool skipSpaces) const {
  const char c = *p;
  if (c != '\0') {
    auto child = children.find(c);
    if (child != children.end() &&
        child->second.findValue(p + 1, key, value, normalizedOut, skipped, false, skipSpaces)) {
      return true;
    }
  }
  // A blank is skipped only when it is neither the first nor the last character. With "ab" stored,
  // the text "a b" matches "ab" and adds 1 to skipped.
  if (c == ' ' && !first && skipSpaces && p[1] != '\0') {
    auto child = children.find(p[1]);
    if (child != children.end() &&
        child->second.findValue(p + 2, key, value, normalizedOut, skipped, false, true)) {
      // Only blanks on the successful path are counted, and the count is added to the caller's
      // value.
      ++skipped;
      return true;
    }
  }
  // Reached when no deeper match exists, so this node's entry is the longest match along this
  // path.
  if (entry) {
    key = entry->first;
    value = entry->second;
    normalizedOut = normalized;
    return true;
  }
  return false;
}

namespace {

void insertNormalized(CharacterTrieNode& root, const std::string& key, const std::string& value) {
  if (key.empty()) return;
  root.insert(key, value, normalizeKey(key));
}

bool searchFromStart(const CharacterTrieNode& root, const std::string& text, std::string& key,
                     std::string& value, std::string& normalized, int& skipped, bool skipSpaces) {
  if (text.empty()) return false;
  return root.findValue(text.c_str(), key, value, normalized, skipped, true, skipSpaces);
}

}  // namespace

void ByteTrie::insert(const std::string& key, const std::string& value) {
  insertNormalized(root, key, value);
}

bool ByteTrie::search(const std::string& text, std::string& key, std::string& value,
                      std::string& normalized, int& skipped, bool skipSpaces) const {
  return searchFromStart(root, text, key, value, normalized, skipped, skipSpaces);
}

void Trie::insert(const std::string& key, const std::string& value) {
  insertNormalized(root, key, value);
}

bool Trie::search(const std::string& text, std::string& key, std::string& value,
                  std::string& normalized, int& skipped, bool skipSpaces) const {
  return searchFromStart(root, text, key, value, normalized, skipped, skipSpaces);
}

bool Trie::search(const std::string& text, int pos, Results& results, int& matchLength,
                  bool skipSpaces, bool skipStartCheck) const {
  // pos may equal text.size(). The search then starts at the terminating zero and can only return
  // the root's entry.
  if (text.empty() || pos < 0 || static_cast<size_t>(pos) > text.size()) return false;
  std::string key, value, normalized;
  int skipped = 0;
  if (!root.findValue(text.c_str() + pos, key, value, normalized, skipped, true, skipSpaces)) {
    return false;
  }
  // This is the text span covered by the match. For "a b" matching "ab", the length is 2 + 1 = 3.
  const int length = static_cast<int>(normalized.size()) + skipped;
  if (!passesBoundaries(key, text, pos, length, skipStartCheck)) return false;
  results.emplace_back(key, value);
  matchLength = length;
  return true;
}

}  // namespace Lumivex
