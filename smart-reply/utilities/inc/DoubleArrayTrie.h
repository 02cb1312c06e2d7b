// The smart-reply phrase dictionary: text keys to text values in a double
// array, with longest-match search under word-boundary marks.
//
// Keys are staged with insert() and become searchable with build() (or are
// read with load()). Several inserted keys may share one normalized key (the
// key without "/" and "~", see TrieBoundary.h); each normalized key owns a
// table of its inserted keys and values, and a search offers every one of
// them whose boundary marks hold.
//
// File (written by save() at the stream's position, read by load()):
//   string record  the value table: for each normalized key in ascending byte
//                  order, for each inserted key in ascending byte order, a line
//                  "key TAB value LF"
//   integer record N: byte size of the double array
//   N bytes        the units, little-endian (darts.h)
// A line's key ends at its first TAB and its value is the rest of the line, so
// a value may be empty or hold TABs. Keys hold no TAB, LF, zero byte or byte
// 0xFF, and values no LF, zero byte or byte 0xFF (the value table's scrambling
// turns 0xFF into a zero byte): build() refuses such entries, so that every
// trie that builds loads back from the file it saves.
//
// search() is const and may run on several threads at once; insert, build and
// load need exclusive access.
#ifndef LUMIVEX_UTILITIES_DOUBLE_ARRAY_TRIE_H
#define LUMIVEX_UTILITIES_DOUBLE_ARRAY_TRIE_H

#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "darts.h"

namespace Lumivex {

class DoubleArrayTrie {
 public:
  typedef std::map<std::string, std::string> Entries;  // inserted key -> value
  typedef std::vector<std::pair<std::string, std::string> > Results;

  DoubleArrayTrie();
  virtual ~DoubleArrayTrie();
  DoubleArrayTrie(const DoubleArrayTrie&) = delete;
  DoubleArrayTrie& operator=(const DoubleArrayTrie&) = delete;

  // Stages key -> value under the key's normalized form; an empty key is
  // ignored and a repeated key keeps the last value.
  void insert(const std::string& key, const std::string& value);

  // Makes the staged entries searchable (replacing what was searchable
  // before) and empties the staging map. Throws Darts::Details::Exception when
  // the builder fails, e.g. "failed to insert key: zero-length key" for a key
  // made only of marks, or refuses an entry the file cannot carry (see
  // above); the trie then finds nothing.
  void build();

  // Finds the longest normalized key that the text starts with at byte `pos`
  // (with `skipSpaces`, a blank that no key continues with is passed over,
  // except as the first byte and before the end of the text). Appends each
  // inserted key of it whose marks hold, with its value, and sets
  // `matchLength` to the bytes covered (normalized length plus blanks passed
  // over). Without a match nothing changes. Returns !results.empty().
  bool search(const std::string& text, int pos, Results& results, int& matchLength,
              bool skipSpaces, bool skipStartCheck) const;

  // Writes the trie file at the stream's position; the stream's state tells
  // whether it worked.
  void save(std::ofstream& out) const;
  // Writes the trie file to `path` (truncated); an unopenable path writes
  // nothing.
  void save(const std::string& path) const;

  // Replaces the searchable content with a trie file read at the stream's
  // position. A value table that cannot be read (the stream fails) leaves
  // the trie unchanged, and so does a value-table line without a TAB
  // (std::out_of_range) or a negative table length (std::bad_alloc). A double
  // array that cannot be read throws Darts::Details::Exception after the
  // table has been replaced: the trie then finds nothing.
  void load(std::ifstream& in);
  // The same from a file; an unopenable path changes nothing.
  void load(const std::string& path);

  // Builds a trie from a plain word list (lines "value TAB key", empty lines
  // skipped) and saves it to `target`; nothing is written when the source
  // cannot be read.
  static void buildDic(const std::string& source, const std::string& target);

 private:
  typedef Darts::DoubleArrayImpl<void, void, int, void> DoubleArray;

  std::map<std::string, Entries> staging;
  std::shared_ptr<DoubleArray> array;
  std::vector<int> values;
  std::vector<Entries> table;
};

// Orders (normalized key, entries) pairs by key: bytewise as unsigned bytes
// over the common length, then the shorter first.
bool pairCompare(const std::pair<std::string, DoubleArrayTrie::Entries>& a,
                 const std::pair<std::string, DoubleArrayTrie::Entries>& b);

}  // namespace Lumivex

#endif  // LUMIVEX_UTILITIES_DOUBLE_ARRAY_TRIE_H
