/*
 * Keeps the hash-to-number table behind feature names. insert() numbers new names densely from the
 * offset while the index grows, readFromFile() loads a saved table and freezes it, writeToFile()
 * saves it, and prune() builds a renumbered frozen copy. Every lookup goes through hash(), so two
 * names with equal hashes share one number.
 */
#include "SVMFeatureIndex.h"

#include <cstdio>
#include <string>

#include "LumivexLog.h"
#include "StackCleaner.h"
#include "StringUtil.h"
#include "TextScanner.h"

namespace Lumivex {

SVMFeatureIndex::SVMFeatureIndex(int offset) : offset(offset), frozen(false) {}

SVMFeatureIndex::SVMFeatureIndex(const std::string& path) : offset(1), frozen(false) {
  readFromFile(path);
}

SVMFeatureIndex::SVMFeatureIndex(std::unordered_map<int, int>& entries, int offset)
    : offset(offset), frozen(true) {
  indexes.swap(entries);
  entries.clear();
}

// The unsigned hash is reinterpreted as int, so hashes of 2^31 and above come out negative, which
// is the signed form the index file stores.
int SVMFeatureIndex::hash(const std::string& name) {
  return static_cast<int>(Utilities::StringUtil::murmur3_32(name, 0));
}

int SVMFeatureIndex::getIndex(int hash) const {
  auto found = indexes.find(hash);
  return found == indexes.end() ? -1 : found->second;
}

int SVMFeatureIndex::getIndex(const std::string& name) const { return getIndex(hash(name)); }

int SVMFeatureIndex::insert(const std::string& name) {
  const int h = hash(name);
  const int number = getIndex(h);
  if (number != -1) return number;
  if (frozen) return -1;
  // Numbers stay dense only while insert() alone fills the index. For example, with offset 1 and
  // two entries, the next name gets 3.
  const int fresh = static_cast<int>(indexes.size()) + offset;
  indexes[h] = fresh;
  return fresh;
}

int SVMFeatureIndex::getFeatureNumber() const { return static_cast<int>(indexes.size()); }

bool SVMFeatureIndex::isFrozen() const { return frozen; }

bool SVMFeatureIndex::writeToFile(const std::string& path) const {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    LUMIVEX_LOG(LogError, "Can't open SVM feature index file for write [%s]", path.c_str());
    return false;
  }
  Utilities::StackCleaner cleaner;
  cleaner.addFile(file);
  std::string text = std::to_string(offset);
  text += '\n';
  for (const auto& entry : indexes) {
    text += std::to_string(entry.first);
    text += ':';
    text += std::to_string(entry.second);
    text += '\n';
  }
  return std::fwrite(text.data(), 1, text.size(), file) == text.size();
}

bool SVMFeatureIndex::readFromFile(const std::string& path) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    LUMIVEX_LOG(LogError, "Can't open SVM feature index file for read [%s]", path.c_str());
    return false;
  }
  Utilities::StackCleaner cleaner;
  cleaner.addFile(file);
  Internal::TextScanner scanner(file);
  int value = 0;
  // A first token that is not an int leaves the offset at its previous value. atEnd() then tells
  // an empty file apart from one that starts with something else.
  if (scanner.readInt(value)) {
    offset = value;
  } else if (!scanner.atEnd()) {  // an empty file converts nothing and reports no error
    LUMIVEX_LOG(LogError, "Fread error [%s][%d]", path.c_str(), 0);
  }
  int h = 0;
  int number = 0;
  // The colon must follow the hash directly, since expect() skips no white space. Text holding 1,
  // then -5:1, then 7:2 on separate lines gives offset 1 and the entries -5 to 1 and 7 to 2.
  while (scanner.readInt(h) && scanner.expect(':') && scanner.readInt(number)) {
    indexes[h] = number;
  }
  LUMIVEX_LOG(LogDebug, "Read %d feature indexes", getFeatureNumber());
  // The index is frozen even when no entry was read, so afterwards insert() only answers names it
  // already knows.
  frozen = true;
  return true;
}

std::shared_ptr<SVMFeatureIndex> SVMFeatureIndex::prune(const std::vector<int>& reassignment) const {
  std::unordered_map<int, int> kept;
  for (const auto& entry : indexes) {
    // A number below the offset or beyond the reassignment has no position.
    const long long position = static_cast<long long>(entry.second) - offset;
    if (position < 0 || position >= static_cast<long long>(reassignment.size())) continue;
    const int moved = reassignment[static_cast<size_t>(position)];
    if (moved != -1) kept[entry.first] = moved + offset;
  }
  return std::make_shared<SVMFeatureIndex>(kept, offset);
}

}  // namespace Lumivex
