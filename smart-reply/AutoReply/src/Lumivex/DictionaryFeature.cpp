/*
 * Loads a phrase-to-value dictionary into a DoubleArrayTrie and finds its phrases in text. The
 * dictionary can come from a tab-separated file, a list of pairs or a binary image. A text load
 * builds a fresh trie and then installs it. An image load swaps in a fresh trie, which is empty if
 * reading throws. Every search goes through hitAt, which picks one key per position. scan steps
 * past each hit, so its matches never overlap.
 */
#include "Lumivex/DictionaryFeature.h"

#include <algorithm>
#include <exception>

#include "LumivexLog.h"
#include "StringUtil.h"
#include "TrieBoundary.h"

namespace Lumivex {

using Utilities::StringUtil;

namespace {

// Only a path strictly longer than ".enc" that ends in it counts, so a bare ".enc" does not. The
// result becomes the third argument of StringUtil::load.
bool isScrambledPath(const std::string& path) {
  static const std::string kSuffix = ".enc";
  return path.size() > kSuffix.size() &&
         path.compare(path.size() - kSuffix.size(), kSuffix.size(), kSuffix) == 0;
}

}  // namespace

DictionaryFeature::DictionaryFeature(const std::string& path, bool binary)
    : dictionary(std::make_shared<DoubleArrayTrie>()) {
  loadDictionary(path, binary);
}

DictionaryFeature::DictionaryFeature(const std::vector<std::pair<std::string, std::string>>& pairs)
    : dictionary(std::make_shared<DoubleArrayTrie>()) {
  loadDictionary(pairs);
}

void DictionaryFeature::insertEntry(DoubleArrayTrie& trie, const std::string& phrase,
                                    const std::string& value) {
  // Refused entries never reach the trie, so a source made only of such entries yields an empty
  // dictionary.
  if (phrase.empty()) return;
  if (value.empty() || normalizeKey(phrase).empty()) {
    lumivex_print_log(LogWarning, __FILE__,
                      "Dictionary entry refused: empty value or phrase of markers only\n");
    return;
  }
  trie.insert(phrase, value);
}

void DictionaryFeature::install(std::shared_ptr<DoubleArrayTrie> trie) {
  try {
    // The trie is installed even when build throws, and only a log line records the failure.
    trie->build();
  } catch (const std::exception& e) {
    lumivex_print_log(LogError, __FILE__, "Dictionary build failed: %s\n", e.what());
  }
  dictionary = std::move(trie);
}

void DictionaryFeature::loadDictionary(const std::string& path, bool binary) {
  if (binary) {
    loadImage([&](DoubleArrayTrie& trie) { trie.load(path); });
    return;
  }
  auto trie = std::make_shared<DoubleArrayTrie>();
  std::vector<std::string> lines;
  StringUtil::load(path, lines, isScrambledPath(path));
  for (const std::string& line : lines) {
    std::vector<std::string> fields;
    StringUtil::split(line, '\t', fields);
    // Each line holds the value, a tab and the phrase: "GREETING\thello" stores the key "hello"
    // with the value "GREETING". Any other field count skips the line.
    if (fields.size() == 2) insertEntry(*trie, fields[1], fields[0]);
  }
  install(std::move(trie));
}

void DictionaryFeature::loadDictionary(
    const std::vector<std::pair<std::string, std::string>>& pairs) {
  auto trie = std::make_shared<DoubleArrayTrie>();
  for (const auto& pair : pairs) insertEntry(*trie, pair.first, pair.second);
  install(std::move(trie));
}

void DictionaryFeature::load(std::ifstream& in) {
  loadImage([&](DoubleArrayTrie& trie) { trie.load(in); });
}

// Reads into a fresh trie, so the current dictionary is replaced only after reading ends, either
// by the result or by an empty trie.
void DictionaryFeature::loadImage(const std::function<void(DoubleArrayTrie&)>& read) {
  auto trie = std::make_shared<DoubleArrayTrie>();
  try {
    read(*trie);
  } catch (const std::exception&) {
    // A malformed image leaves an empty dictionary rather than half a trie.
    lumivex_print_log(LogError, __FILE__, "LoadError");
    trie = std::make_shared<DoubleArrayTrie>();
  }
  dictionary = std::move(trie);
}

void DictionaryFeature::save(std::ofstream& out) const { dictionary->save(out); }

bool DictionaryFeature::hitAt(const std::string& text, int pos, bool skipSpaces,
                              bool ignoreLeftMarker, Hit& hit) const {
  DoubleArrayTrie::Results results;
  int length = 0;
  // search reports in length how far the match reaches in text, and Hit keeps that value, not the
  // size of the key.
  if (!dictionary->search(text, pos, results, length, skipSpaces, ignoreLeftMarker)) return false;
  // The longest key as written; among equal lengths the first in byte order.
  const auto best = std::min_element(results.begin(), results.end(),
                                     [](const auto& a, const auto& b) {
                                       if (a.first.size() != b.first.size())
                                         return a.first.size() > b.first.size();
                                       return a.first < b.first;
                                     });
  // Example: among the keys "new" and "new york" this picks "new york", and between "ab" and "ac"
  // it picks "ab".
  hit = Hit{pos, length, best->first, best->second};
  return true;
}

void DictionaryFeature::scan(const std::string& text, bool skipSpaces, bool ignoreLeftMarker,
                             const std::function<void(const Hit&)>& onHit) const {
  const int size = static_cast<int>(text.size());
  Hit hit;
  for (int p = 0; p < size;) {
    if (hitAt(text, p, skipSpaces, ignoreLeftMarker, hit)) {
      onHit(hit);
      // The next search starts right after the covered text.
      p += std::max(hit.length, 1);
    } else {
      ++p;
    }
  }
}

namespace {

std::string matchedText(const std::string& text, int start, int length) {
  // A negative length becomes 0, which gives an empty match.
  return text.substr(static_cast<size_t>(start), static_cast<size_t>(std::max(length, 0)));
}

}  // namespace

int DictionaryFeature::findFirstMatch(const std::string& text, std::string& key,
                                      std::string& matched, std::string& value, bool skipSpaces,
                                      bool ignoreLeftMarker) const {
  Hit hit;
  // Tries every position until the first hit. When nothing matches, it returns -1 and leaves the
  // output strings as they were.
  for (int p = 0; p < static_cast<int>(text.size()); ++p) {
    if (hitAt(text, p, skipSpaces, ignoreLeftMarker, hit)) {
      key = hit.key;
      value = hit.value;
      matched = matchedText(text, p, hit.length);
      return p;
    }
  }
  return -1;
}

int DictionaryFeature::findLastMatch(const std::string& text, std::string& key,
                                     std::string& matched, std::string& value, bool skipSpaces,
                                     bool ignoreLeftMarker) const {
  int last = -1;
  // Goes through scan, so the result is the last of the non-overlapping left-to-right hits, which
  // is not always the rightmost position where a key starts.
  scan(text, skipSpaces, ignoreLeftMarker, [&](const Hit& hit) {
    key = hit.key;
    value = hit.value;
    matched = matchedText(text, hit.start, hit.length);
    last = hit.start;
  });
  return last;
}

int DictionaryFeature::findAllMatch(const std::string& text,
                                    std::vector<std::pair<int, int>>& spans,
                                    std::vector<std::pair<std::string, std::string>>& pairs,
                                    bool skipSpaces, bool ignoreLeftMarker) const {
  // Appends end-exclusive spans, e.g. (4, 9) for five characters starting at 4. The count returned
  // includes any pairs already there before the call.
  scan(text, skipSpaces, ignoreLeftMarker, [&](const Hit& hit) {
    pairs.emplace_back(hit.key, hit.value);
    spans.emplace_back(hit.start, hit.start + hit.length);
  });
  return static_cast<int>(pairs.size());
}

void DictionaryFeature::getFeature(const std::string& text, std::vector<std::string>& out,
                                   bool valuesOnly, bool skipSpaces) const {
  // Never passes ignoreLeftMarker. Each hit adds its key and then its value, or only the value
  // when valuesOnly is set.
  scan(text, skipSpaces, false, [&](const Hit& hit) {
    if (!valuesOnly) out.push_back(hit.key);
    out.push_back(hit.value);
  });
}

std::shared_ptr<DictionaryFeaturePool> DictionaryFeaturePool::load(const std::string& /*path*/) {
  return nullptr;
}

}  // namespace Lumivex
