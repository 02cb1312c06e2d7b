/*
 * Tests DoubleArrayTrie, which stages key/value pairs with insert, compiles them with build into a
 * Darts array plus a value table, and answers positional searches. Those searches apply the
 * boundary rules of TrieBoundary: "/" in a key wants a separator beside the match, and "~" at its
 * start wants a non-separator before it. Search cases cover these marks, skipped blanks and the
 * longest-match rule. File tests pin the saved layout and check round trips through save and load,
 * damaged files, buildDic's text format, and a random comparison with std::map after saving. The
 * saved layout is a length record, the encrypted key TAB value table, then a size record and the
 * array.
 */
#include "DoubleArrayTrie.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <new>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "BinaryIO.h"
#include "Encryptor.h"
#include "TrieBoundary.h"
#include "test_support.h"

namespace Lumivex {
namespace {

using lumivex_test::readFile;
using lumivex_test::TempDir;
using lumivex_test::writeFile;
using Results = DoubleArrayTrie::Results;
using Strings = std::vector<std::string>;

// Keeps only the keys, in result order, for comparing with a case's list.
Strings keysOf(const Results& results) {
  Strings keys;
  for (const auto& r : results) keys.push_back(r.first);
  return keys;
}

TEST(SeparatorSet, HoldsTheBoundaryCharacters) {
  // Membership is by whole string, 22 in all, including the empty text. That is why two blanks do
  // not count though one does.
  EXPECT_EQ(22u, separatorSet().size());
  for (const char* s : {"", " ", "\t", "\n", "?", "~", "!", ",", ".", "ㅋ", "ㅎ", "ㅠ", "ㅜ",
                        "ㅡ", "ㄷ", "ㄱ", "ㅇ", "ㄴ", "ㅈ", "ㅂ", "ㅗ", "ㅛ"}) {
    EXPECT_TRUE(isSeparator(s)) << s;
  }
  for (const char* s : {"a", "/", ";", "\r", "가", "ㅏ", "  "}) EXPECT_FALSE(isSeparator(s)) << s;
  // normalizeKey drops every "/" and "~", wherever it sits, and keeps blanks, so "a/ b~" becomes
  // "a b".
  EXPECT_EQ("ok", normalizeKey("/~ok~/"));
  EXPECT_EQ("a b", normalizeKey("a/ b~"));
}

// One positional search and its expected outcome; an empty keys list means search must return
// false.
struct SearchCase {
  const char* name;
  std::string text;
  int pos;
  bool skipSpaces;
  bool skipStartCheck;
  Strings keys;     // inserted keys found, in order
  int matchLength;  // -1: unchanged
};

// Runs each case against a trie built from `entries` (key -> value "v:" key).
void runSearchCases(const Strings& entries, const std::vector<SearchCase>& cases) {
  // Values are "v:" plus the key, so each result's value can be checked against its own key.
  DoubleArrayTrie trie;
  for (const std::string& key : entries) trie.insert(key, "v:" + key);
  trie.build();
  for (const SearchCase& c : cases) {
    SCOPED_TRACE(c.name);
    Results results;
    int length = -1;
    // A hit is expected exactly when the case lists keys.
    EXPECT_EQ(!c.keys.empty(), trie.search(c.text, c.pos, results, length, c.skipSpaces,
                                           c.skipStartCheck));
    EXPECT_EQ(c.keys, keysOf(results));
    for (const auto& r : results) EXPECT_EQ("v:" + r.first, r.second);
    EXPECT_EQ(c.matchLength, length);
  }
}

TEST(DoubleArrayTrieSearch, BoundaryMarks) {
  // All three keys normalize to "ok", so one leaf leads to three entries. They are listed in the
  // byte order of the inserted keys, and each is kept or dropped by its own marks. "/ok/" wants a
  // separator before and after the match, and "~ok" wants a non-separator before it.
  runSearchCases({"ok", "/ok/", "~ok"}, {
      // Position 0: the character before is the empty text, a separator.
      {"whole text", "ok", 0, false, false, {"/ok/", "ok"}, 2},
      {"start check skipped", "ok", 0, false, true, {"/ok/", "ok", "~ok"}, 2},
      {"inside a word", "book", 2, false, false, {"ok", "~ok"}, 2},
      {"letter after", "okay", 0, false, false, {"ok"}, 2},
      // A match ending one byte before the end sees the empty text after it.
      {"one byte before the end", "oka", 0, false, false, {"/ok/", "ok"}, 2},
      {"comma after", "ok, yes", 0, false, false, {"/ok/", "ok"}, 2},
      {"blank before", "so ok then", 3, false, false, {"/ok/", "ok"}, 2},
      {"hangul separator after", "ok\u314B\u314B", 0, false, false, {"/ok/", "ok"}, 2},
      {"hangul syllable after", "ok\uAC00\uB098", 0, false, false, {"ok"}, 2},
      {"multibyte before", "\u314Bok!!", 3, false, false, {"/ok/", "ok"}, 2},
      {"no key here", "no", 0, false, false, {}, -1},
      {"past the end", "ok", 2, false, false, {}, -1},
  });
}

TEST(DoubleArrayTrieSearch, LongestMatchAndSkippedSpaces) {
  // "/ok/" shares the prefix "ok" with "okay", and "a" lies on the path of "/ab/". These cases
  // therefore test which leaf along the walked path is chosen, and how skipped blanks count toward
  // the length.
  runSearchCases({"new", "new york", "okay", "/ok/", "a", "/ab/"}, {
      {"longest key", "new york city", 0, false, false, {"new york"}, 8},
      {"deepest leaf on the path", "new yo", 0, false, false, {"new"}, 3},
      {"spaces skipped", "ok ay", 0, true, false, {"okay"}, 5},
      {"spaces not skipped", "ok ay", 0, false, false, {"/ok/"}, 2},
      {"blank at the end of a key", "ok then", 0, true, false, {"/ok/"}, 2},
      {"two blanks", "o k  ay!", 0, true, false, {"okay"}, 7},
      {"leading space never skipped", " okay", 0, true, false, {}, -1},
      {"space before the end never skipped", "new ", 0, true, false, {"new"}, 3},
      // The longest key's entries all fail: a shorter key is not tried.
      {"longest fails", "abcd", 0, false, false, {}, -1},
      {"longest passes", "ab cd", 0, false, false, {"/ab/"}, 2},
  });
}

TEST(DoubleArrayTrieSearch, ResultsAlreadyPresentAndEmptyTries) {
  DoubleArrayTrie unbuilt;
  Results results = {{"earlier", "x"}};
  int length = 9;
  // An unbuilt trie adds nothing. search still reports true here while results already holds an
  // entry, and false once results is empty, with length left at 9.
  EXPECT_TRUE(unbuilt.search("ok", 0, results, length, true, true));
  EXPECT_EQ(1u, results.size());
  EXPECT_EQ(9, length);
  results.clear();
  EXPECT_FALSE(unbuilt.search("ok", 0, results, length, true, true));

  DoubleArrayTrie empty;
  // The empty key is dropped, so this trie is built from no keys and matches nothing.
  empty.insert("", "ignored");
  empty.build();
  EXPECT_FALSE(empty.search("anything", 0, results, length, true, true));
}

TEST(DoubleArrayTrieSearch, FailedBuildMatchesNothing) {
  DoubleArrayTrie trie;
  trie.insert("ok", "1");
  // "/~" normalizes to the empty key, which the array build rejects. After that throw the trie
  // finds nothing, not even "ok".
  trie.insert("/~", "marks only");
  try {
    trie.build();
    FAIL() << "expected the build to fail";
  } catch (const Darts::Details::Exception& e) {
    EXPECT_NE(std::string::npos, std::string(e.what()).find("zero-length key"));
  }
  Results results;
  int length = -1;
  EXPECT_FALSE(trie.search("ok", 0, results, length, false, false));
  EXPECT_EQ(-1, length);
}

// ---------------------------------------------------------------- files

class DoubleArrayTrieFileTest : public ::testing::Test {
 protected:
  // Five entries, three of them sharing the normalized key "ok", and one with bytes above 0x7F.
  static void fill(DoubleArrayTrie& trie) {
    trie.insert("ok", "1");
    trie.insert("/ok/", "2");
    trie.insert("~ok", "3");
    trie.insert("good", "g");
    trie.insert("h\xC3\xA9llo", "hi");
  }
  // Lists every hit at every position of five texts as text@pos:key=value/length, so two tries can
  // be compared as whole lists.
  static Strings searchAll(const DoubleArrayTrie& trie) {
    Strings found;
    for (const std::string text : {"ok", "good", "h\xC3\xA9llo", "no", "book"}) {
      for (int pos = 0; pos < static_cast<int>(text.size()); ++pos) {
        Results results;
        int length = 0;
        trie.search(text, pos, results, length, false, false);
        for (const auto& r : results) {
          found.push_back(text + "@" + std::to_string(pos) + ":" + r.first + "=" + r.second +
                          "/" + std::to_string(length));
        }
      }
    }
    return found;
  }
  // Saves a trie filled by fill() to the file `name`; the file's bytes.
  std::string saveFilled(const std::string& name) const {
    DoubleArrayTrie trie;
    fill(trie);
    trie.build();
    trie.save(dir.file(name));
    return readFile(dir.file(name));
  }
  // Saves a trie of the one entry key -> value to the file `name`.
  void saveSingle(const std::string& name, const std::string& key, const std::string& value) const {
    DoubleArrayTrie trie;
    trie.insert(key, value);
    trie.build();
    trie.save(dir.file(name));
  }
  // The value of the first entry found at the start of `text`, or "-".
  static std::string valueAtStart(const DoubleArrayTrie& trie, const std::string& text) {
    Results results;
    int length = 0;
    // The start check is skipped and blanks are not, so only the key at position 0 decides the
    // result.
    trie.search(text, 0, results, length, false, true);
    return results.empty() ? "-" : results[0].second;
  }
  TempDir dir;
};

TEST_F(DoubleArrayTrieFileTest, SaveLoadRoundTrip) {
  DoubleArrayTrie built;
  fill(built);
  built.build();
  built.save(dir.file("trie"));

  const std::string bytes = readFile(dir.file("trie"));
  // The table is one key TAB value line per entry, ordered by normalized key, with the three "ok"
  // keys together in byte order.
  const std::string table = "good\tg\nh\xC3\xA9llo\thi\n/ok/\t2\nok\t1\n~ok\t3\n";
  ASSERT_GE(bytes.size(), 20u + table.size());
  // The first record is the table length in ten right-aligned characters; the table bytes follow
  // as Encryptor scrambled them.
  EXPECT_EQ("        " + std::to_string(table.size()), bytes.substr(0, 10));
  EXPECT_EQ(table, Utilities::Encryptor().decrypt(bytes.substr(10, table.size())));
  // A ten-character byte count for the array follows the table. The array fills exactly the rest
  // of the file, in whole 1024-byte blocks of 256 four-byte units.
  const int arrayBytes = std::stoi(bytes.substr(10 + table.size(), 10));
  EXPECT_EQ(bytes.size(), 20 + table.size() + static_cast<size_t>(arrayBytes));
  EXPECT_EQ(0, arrayBytes % 1024);

  DoubleArrayTrie loaded;
  loaded.load(dir.file("trie"));
  EXPECT_EQ(searchAll(built), searchAll(loaded));
  EXPECT_FALSE(searchAll(loaded).empty());

  // A loaded trie saves the same file again.
  loaded.save(dir.file("again"));
  EXPECT_EQ(bytes, readFile(dir.file("again")));
}

TEST_F(DoubleArrayTrieFileTest, EmptyTrieFile) {
  DoubleArrayTrie trie;
  trie.build();
  trie.save(dir.file("empty"));
  const std::string bytes = readFile(dir.file("empty"));
  // Even with no entries the file holds an empty table record, a size record of 1024 and one
  // block.
  ASSERT_EQ(20u + 1024u, bytes.size());
  EXPECT_EQ("         0      1024", bytes.substr(0, 20));
  DoubleArrayTrie loaded;
  loaded.load(dir.file("empty"));
  Results results;
  int length = 0;
  EXPECT_FALSE(loaded.search("a", 0, results, length, true, true));
}

TEST_F(DoubleArrayTrieFileTest, SavesAtTheStreamPosition) {
  // save and load work from the current stream position and stop right after what they handle, so
  // the trie can sit inside a larger file.
  DoubleArrayTrie trie;
  fill(trie);
  trie.build();
  {
    std::ofstream out(dir.file("model"), std::ios::binary);
    out << "HEADER";
    trie.save(out);
    out << "TRAILER";
  }
  std::ifstream in(dir.file("model"), std::ios::binary);
  char header[6];
  in.read(header, 6);
  DoubleArrayTrie loaded;
  loaded.load(in);
  EXPECT_EQ(searchAll(trie), searchAll(loaded));
  std::string rest;
  in >> rest;
  EXPECT_EQ("TRAILER", rest);
}

// Every value the trie builds with comes back from the file it saves, with
// its key; what the file cannot carry is refused by the build.
TEST_F(DoubleArrayTrieFileTest, EveryValueThatBuildsRoundTripsThroughTheFile) {
  const std::string zero("a\0b", 3);
  struct Case {
    const char* name;
    std::string key;
    std::string value;
    bool builds;
  };
  // The build refuses LF, the zero byte and 0xFF in either key or value, TAB in a key, and a key
  // of marks only. TAB, CR, blanks and non-UTF-8 bytes pass in values, and marks at a key's edges
  // are allowed.
  const Case cases[] = {
      {"empty value", "k", "", true},
      {"blank value", "k", " ", true},
      {"TAB in the value", "k", "a\tb", true},
      {"value of TABs only", "k", "\t\t", true},
      {"CR in the value", "k", "a\rb", true},
      {"markers in the value", "k", "/~ ~/", true},
      {"marks at the key's edges", "~k/", "x", true},
      {"long value", "k", std::string(100000, 'v'), true},
      {"long key", std::string(5000, 'k'), "x", true},
      {"non-ASCII", "h\xC3\xA9llo \xE3\x85\x8B",
       "\xEC\x95\x88\xEB\x85\x95 \xF0\x9F\x98\x80", true},
      {"bytes that are not UTF-8", "k\xC3\x28\xFE", "\xC3\x28\xFE\x80", true},
      {"LF in the value", "k", "a\nb", false},
      {"zero byte in the value", "k", zero, false},
      {"byte 0xFF in the value", "k", "a\xFF", false},
      {"byte 0xFF in the key", "k\xFF", "x", false},
      {"TAB in the key", "k\tk", "x", false},
      {"LF in the key", "k\nk", "x", false},
      {"zero byte in the key", zero, "x", false},
      {"key of markers only", "/~", "x", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DoubleArrayTrie trie;
    fill(trie);
    trie.insert(c.key, c.value);
    if (!c.builds) {
      EXPECT_THROW(trie.build(), Darts::Details::Exception);
      // A refused build leaves nothing searchable, not even the entries from fill().
      EXPECT_TRUE(searchAll(trie).empty());
      continue;
    }
    ASSERT_NO_THROW(trie.build());
    trie.save(dir.file("trie"));
    DoubleArrayTrie loaded;
    ASSERT_NO_THROW(loaded.load(dir.file("trie")));
    // The entry as built and as loaded, and the neighbours it shares the file with.
    const std::string text = normalizeKey(c.key);
    for (const DoubleArrayTrie* t : {&trie, &loaded}) {
      Results results;
      int length = 0;
      ASSERT_TRUE(t->search(text, 0, results, length, false, true));
      EXPECT_EQ((Results{{c.key, c.value}}), results);
      EXPECT_EQ(static_cast<int>(text.size()), length);
    }
    EXPECT_EQ(searchAll(trie), searchAll(loaded));
    loaded.save(dir.file("again"));
    // Saving the loaded trie gives the same bytes, so load keeps both the table order and the
    // array unchanged.
    EXPECT_EQ(readFile(dir.file("trie")), readFile(dir.file("again")));
  }
}

TEST_F(DoubleArrayTrieFileTest, LoadAndBuildReplaceWhatWasSearchable) {
  saveSingle("other", "go", "loaded");

  // The loaded array numbers its keys from 0: its table must not follow the
  // entries the trie held before.
  DoubleArrayTrie trie;
  fill(trie);
  trie.build();
  // load replaces both the array and the table, so the earlier "ok" is gone.
  trie.load(dir.file("other"));
  EXPECT_EQ("loaded", valueAtStart(trie, "go"));
  EXPECT_EQ("-", valueAtStart(trie, "ok"));

  // A second build starts from the staged entries alone.
  trie.insert("zz", "built");
  trie.build();
  EXPECT_EQ("built", valueAtStart(trie, "zz"));
  EXPECT_EQ("-", valueAtStart(trie, "go"));
  trie.insert("ok", "again");
  // This build no longer sees "zz", so each build empties the staged entries it used.
  trie.build();
  EXPECT_EQ("again", valueAtStart(trie, "ok"));
  EXPECT_EQ("-", valueAtStart(trie, "zz"));
}

TEST_F(DoubleArrayTrieFileTest, MalformedFilesFailCleanly) {
  const std::string bytes = saveFilled("good");
  const int tableLength = std::stoi(bytes.substr(0, 10));
  const std::string table = bytes.substr(10, static_cast<size_t>(tableLength));
  const std::string array = bytes.substr(10 + static_cast<size_t>(tableLength));
  const Utilities::Encryptor encryptor;
  // Makes a table record the way BinaryIO does: the length right-aligned in ten characters by
  // %10d, then the encrypted text.
  auto record = [&](const std::string& text) {
    char length[11];
    std::snprintf(length, sizeof length, "%10d", static_cast<int>(text.size()));
    return length + encryptor.encrypt(text);
  };

  // A bad value table leaves the trie as it was; a bad double array is met
  // after the table was replaced, and the trie then finds nothing.
  enum Outcome { kUnchanged, kOutOfRange, kBadAlloc, kDarts };
  // kUnchanged cases load without throwing and leave the trie as it was. The others must throw the
  // listed type: a table line with no TAB or an empty line gives std::out_of_range, and negative
  // lengths give std::bad_alloc.
  struct {
    const char* name;
    std::string bytes;
    Outcome outcome;
  } const cases[] = {
      {"empty file", "", kUnchanged},
      {"cut inside the table length", bytes.substr(0, 5), kUnchanged},
      {"cut inside the table", bytes.substr(0, 10 + table.size() / 2), kUnchanged},
      {"table longer than the file", "     99999" + table, kUnchanged},
      {"length -1", "        -1" + table + array, kBadAlloc},
      {"negative length", "       -20" + table + array, kBadAlloc},
      {"line without TAB", record("ok\n") + array, kOutOfRange},
      {"empty line", record("ok\t1\n\ngood\tg\n") + array, kOutOfRange},
      {"array longer than the file", bytes.substr(0, bytes.size() - 4), kDarts},
      {"negative array size", bytes.substr(0, 10 + table.size()) + "     -1024", kDarts},
      {"huge array size", bytes.substr(0, 10 + table.size()) + "2147483644", kDarts},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DoubleArrayTrie trie;
    trie.load(dir.file("good"));
    const Strings before = searchAll(trie);
    writeFile(dir.file("bad"), c.bytes);
    switch (c.outcome) {
      case kUnchanged:
        trie.load(dir.file("bad"));
        break;
      case kOutOfRange:
        EXPECT_THROW(trie.load(dir.file("bad")), std::out_of_range);
        break;
      case kBadAlloc:
        EXPECT_THROW(trie.load(dir.file("bad")), std::bad_alloc);
        break;
      case kDarts:
        EXPECT_THROW(trie.load(dir.file("bad")), Darts::Details::Exception);
        // A Darts failure comes after the table was replaced, so the trie then finds nothing;
        // continue skips the unchanged check.
        EXPECT_TRUE(searchAll(trie).empty());
        continue;
    }
    // For every other outcome the failed load must leave searches exactly as before.
    EXPECT_EQ(before, searchAll(trie));
  }
}

TEST_F(DoubleArrayTrieFileTest, InconsistentFilesNeverReadOutsideTheirData) {
  const std::string bytes = saveFilled("good");
  const size_t tableEnd = 10 + static_cast<size_t>(std::stoi(bytes.substr(0, 10)));
  const std::string emptyTable = "         0";

  // Units whose offsets point far outside the array.
  std::string wild = bytes;
  // Starting after the array's size record, each four-byte unit gets its top byte set to 0x7F and
  // the next byte's top nibble set. This puts its offset bits far up while the low byte, the
  // label, stays.
  for (size_t i = tableEnd + 10; i + 4 <= wild.size(); i += 4) {
    wild[i + 3] = '\x7F';  // offset bits high, label kept
    wild[i + 2] = static_cast<char>(wild[i + 2] | 0xF0);
  }
  struct {
    const char* name;
    std::string bytes;
  } const cases[] = {
      {"table shorter than the array's values", emptyTable + bytes.substr(tableEnd)},
      {"file ends after the table", bytes.substr(0, tableEnd)},
      {"wild offsets", wild},
      {"array of a few units", emptyTable + "        10" + std::string(10, '\xFF')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    writeFile(dir.file("bad"), c.bytes);
    DoubleArrayTrie trie;
    // These loads must not throw. The searches after them, including skipped blanks and high
    // bytes, must finish without throwing.
    EXPECT_NO_THROW(trie.load(dir.file("bad")));
    Strings found;
    EXPECT_NO_THROW(found = searchAll(trie));
    for (bool skip : {false, true}) {
      Results results;
      int length = 0;
      trie.search("ok ok ok \xFF\xFF", 0, results, length, skip, skip);
    }
  }
}

TEST_F(DoubleArrayTrieFileTest, BuildDicReadsValueThenKey) {
  // Each line is value, TAB, key. The empty line is passed over, and a field after a second TAB
  // does not join the key, since "bad" alone is found.
  writeFile(dir.file("words.txt"), "POS\t/good/\n\nNEG\tbad\textra\n");
  DoubleArrayTrie::buildDic(dir.file("words.txt"), dir.file("words.trie"));
  DoubleArrayTrie trie;
  trie.load(dir.file("words.trie"));
  Results results;
  int length = 0;
  // At position 3 of "so good." the blank before and the dot after satisfy "/good/", and the
  // length 4 covers "good" only.
  ASSERT_TRUE(trie.search("so good.", 3, results, length, false, false));
  EXPECT_EQ((Results{{"/good/", "POS"}}), results);
  EXPECT_EQ(4, length);
  results.clear();
  ASSERT_TRUE(trie.search("bad", 0, results, length, false, false));
  EXPECT_EQ("NEG", results[0].second);

  // A missing input file writes no output file, while a line without TAB throws std::out_of_range.
  DoubleArrayTrie::buildDic(dir.file("missing.txt"), dir.file("none.trie"));
  EXPECT_FALSE(std::ifstream(dir.file("none.trie")).is_open());
  writeFile(dir.file("broken.txt"), "no tab here\n");
  EXPECT_THROW(DoubleArrayTrie::buildDic(dir.file("broken.txt"), dir.file("b.trie")),
               std::out_of_range);
}

// ---------------------------------------------------------------- oracle

TEST_F(DoubleArrayTrieFileTest, RandomKeysAgreeWithAMapAfterSaveAndLoad) {
  std::mt19937 rng(2026);
  const std::string alphabet = "abcdefg\x80\xC3\xE3";
  std::uniform_int_distribution<size_t> letter(0, alphabet.size() - 1);
  std::uniform_int_distribution<int> length(1, 9);
  auto randomText = [&](int n) {
    std::string s;
    while (n-- > 0) s.push_back(alphabet[letter(rng)]);
    return s;
  };

  std::map<std::string, std::string> oracle;
  DoubleArrayTrie trie;
  // Values are "v" plus the map size at insert time, so a repeated key gets a new value in both
  // the map and the trie.
  while (oracle.size() < 12000) {
    const std::string key = randomText(length(rng));
    const std::string value = "v" + std::to_string(oracle.size());
    oracle[key] = value;
    trie.insert(key, value);  // a repeated key keeps the last value, like the map
  }
  trie.build();
  trie.save(dir.file("random"));
  DoubleArrayTrie loaded;
  loaded.load(dir.file("random"));

  // The longest key that `text` starts with at `pos`, by the map.
  auto expected = [&](const std::string& text, size_t pos) -> const std::pair<const std::string, std::string>* {
    for (size_t n = text.size() - pos; n > 0; --n) {
      auto found = oracle.find(text.substr(pos, n));
      if (found != oracle.end()) return &*found;
    }
    return nullptr;
  };
  for (int round = 0; round < 4000; ++round) {
    // Texts of 1 to 14 bytes, with positions stepping through them. The alphabet has no marks, so
    // each key is its own normalized key and a hit yields exactly one result.
    const std::string text = randomText(1 + round % 14);
    const size_t pos = static_cast<size_t>(round) % text.size();
    const auto* want = expected(text, pos);
    for (const DoubleArrayTrie* t : {&trie, &loaded}) {
      Results results;
      int matched = -1;
      const bool found = t->search(text, static_cast<int>(pos), results, matched, false, true);
      ASSERT_EQ(want != nullptr, found) << text << " @" << pos;
      if (want == nullptr) continue;
      ASSERT_EQ(1u, results.size());
      ASSERT_EQ(want->first, results[0].first);
      ASSERT_EQ(want->second, results[0].second);
      ASSERT_EQ(static_cast<int>(want->first.size()), matched);
    }
  }
  // Every key finds itself.
  for (const auto& entry : oracle) {
    Results results;
    int matched = 0;
    ASSERT_TRUE(loaded.search(entry.first, 0, results, matched, false, true)) << entry.first;
    // results.back() is the entry for this key, since keys are unique and none carries marks.
    ASSERT_EQ(entry.second, results.back().second);
  }
}

}  // namespace
}  // namespace Lumivex
