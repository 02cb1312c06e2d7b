// DictionaryFeature: a phrase dictionary for feature extraction.
//
// Maps phrases to values (a category, a tag) and finds the dictionary's
// phrases in a text under the word-edge rules of the phrase tries: a leading
// or trailing "/" needs a separator on that side, "~" a non-separator. The
// phrases live in one DoubleArrayTrie; every load replaces it.
//
// Text dictionary file: "value<TAB>phrase" per line (scrambled when the path
// ends in ".enc"); lines of other than two fields are ignored, and so are
// entries with an empty value or a phrase that is nothing but edge markers
// (they could not be stored), each with a log line. A phrase given twice keeps
// its last value. Binary image: what DoubleArrayTrie::save writes.
//
// A hit is (start, length, key as written, value); where several keys with the
// same stripped phrase hold at one position, the longest key as written wins,
// then the first in byte order. The scans never throw on bad data: a bad image
// is logged ("LoadError") and leaves an empty dictionary.
#ifndef LUMIVEX_AUTOREPLY_DICTIONARY_FEATURE_H
#define LUMIVEX_AUTOREPLY_DICTIONARY_FEATURE_H

#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "DoubleArrayTrie.h"

namespace Lumivex {

class DictionaryFeature {
 public:
  DictionaryFeature(const std::string& path, bool binary);
  explicit DictionaryFeature(const std::vector<std::pair<std::string, std::string>>& pairs);
  virtual ~DictionaryFeature() = default;

  // Binary: the image at `path`; text: the dictionary file, then built.
  void loadDictionary(const std::string& path, bool binary);
  // (phrase, value) pairs in list order, then built.
  void loadDictionary(const std::vector<std::pair<std::string, std::string>>& pairs);
  // A new trie read from the stream's position (nothing is built).
  void load(std::ifstream& in);
  // The trie's image at the stream's position.
  void save(std::ofstream& out) const;

  // Start of the first hit, or -1 with the outputs untouched.
  int findFirstMatch(const std::string& text, std::string& key, std::string& matched,
                     std::string& value, bool skipSpaces, bool ignoreLeftMarker) const;
  // Start of the last hit of a left-to-right scan, or -1 with the outputs untouched.
  int findLastMatch(const std::string& text, std::string& key, std::string& matched,
                    std::string& value, bool skipSpaces, bool ignoreLeftMarker) const;
  // Appends (start, end) and (key, value) per hit; returns the pair list's size.
  int findAllMatch(const std::string& text, std::vector<std::pair<int, int>>& spans,
                   std::vector<std::pair<std::string, std::string>>& pairs, bool skipSpaces,
                   bool ignoreLeftMarker) const;
  // Appends key then value per hit (only the value with `valuesOnly`).
  void getFeature(const std::string& text, std::vector<std::string>& out, bool valuesOnly,
                  bool skipSpaces) const;

 private:
  struct Hit {
    int start;
    int length;
    std::string key;
    std::string value;
  };
  // A hit at byte `pos`, or false.
  bool hitAt(const std::string& text, int pos, bool skipSpaces, bool ignoreLeftMarker,
             Hit& hit) const;
  // The non-overlapping hits of a left-to-right scan.
  void scan(const std::string& text, bool skipSpaces, bool ignoreLeftMarker,
            const std::function<void(const Hit&)>& onHit) const;
  // Inserts one entry unless it could not be stored.
  void insertEntry(DoubleArrayTrie& trie, const std::string& phrase, const std::string& value);
  // A new trie filled by `read` (an image) becomes the dictionary; an image the
  // trie refuses leaves an empty one.
  void loadImage(const std::function<void(DoubleArrayTrie&)>& read);
  // Builds `trie` and makes it the dictionary; a failed build leaves an empty one.
  void install(std::shared_ptr<DoubleArrayTrie> trie);

  std::shared_ptr<DoubleArrayTrie> dictionary;
};

// A pool of dictionaries; its loader reads nothing and hands out no pool.
class DictionaryFeaturePool {
 public:
  static std::shared_ptr<DictionaryFeaturePool> load(const std::string& path);
};

}  // namespace Lumivex

#endif  // LUMIVEX_AUTOREPLY_DICTIONARY_FEATURE_H
