/*
 * Exercises SVMFeatureIndex, which maps feature names through their 32-bit hash to numbers counted
 * from an offset, and SVMFeatureVector, which holds number-to-value maps tied to such an index. A
 * growing index hands out new numbers on insert. An index read from a file, built from an entry
 * map or produced by prune is frozen and answers -1 for names it lacks. The file holds an offset
 * followed by hash:number pairs, and the tests pin where parsing stops and what is logged. Vectors
 * route named features through their index, so a frozen or absent index makes named adds fail.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "SVMFeatureIndex.h"
#include "SVMFeatureVector.h"
#include "classifier_test_support.h"

namespace Lumivex {
namespace {

using lumivex_test::logged;
using lumivex_test::readFile;
using lumivex_test::TempDir;
using lumivex_test::writeFile;

// Expected values come from an independent MurmurHash3 x86_32 implementation
// checked against the algorithm's published reference vectors.
TEST(FeatureHashTest, MatchesReferenceValues) {
  // Each case pairs the input bytes with the expected signed result; constants above INT32_MAX are
  // written unsigned and cast, so the same bit pattern is compared.
  struct Case {
    std::string name;
    int32_t hash;
  };
  const Case cases[] = {
      {"", 0},
      {std::string("\0\0\0\0", 4), 0x2362F9DE},
      {"\xff\xff\xff\xff", 0x76293B50},
      {"\x21\x43\x65\x87", static_cast<int32_t>(0xF55B516Bu)},
      {"\x21\x43\x65", 0x7E4A8634},  // tail bytes
      {"\x21\x43", static_cast<int32_t>(0xA0F7B07Au)},
      {"\x21", 0x72661CF4},
      {"abc", static_cast<int32_t>(0xB3DD93FAu)},
      {"word->hello", -453729529},
      {"prefix->ca", 1008472554},
      {"f1", 826013361},
      {"f4", -67054883},
      {"\xe2\x80\xa6", -1134340523},                       // tail bytes above 0x7F
      {"\xef\xbf\xbd\xef\xbf\xbd", -1898117254},           // two replacement characters
      {"suffix->\xc3\xa9t\xc3\xa9", -1415402117},
  };
  for (const Case& c : cases) {
    // Labels any failure with its input, since every case shares one assertion line.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SVMFeatureIndex::hash(c.name), c.hash);
  }
}

TEST(FeatureIndexTest, GrowingIndexNumbersNewNamesFromItsOffset) {
  // With offset 1 the first new name gets number 1: "a" is 1 and "b" is 2, and a repeated "a"
  // returns its existing number without growing the count.
  SVMFeatureIndex index(1);
  EXPECT_EQ(index.insert("a"), 1);
  EXPECT_EQ(index.insert("b"), 2);
  EXPECT_EQ(index.insert("a"), 1);
  EXPECT_EQ(index.getFeatureNumber(), 2);
  EXPECT_EQ(index.getIndex("b"), 2);
  // Lookup also works by hash, since the entries are keyed by the hash of each name.
  EXPECT_EQ(index.getIndex(SVMFeatureIndex::hash("a")), 1);
  // A lookup never adds an unknown name; it yields -1.
  EXPECT_EQ(index.getIndex("c"), -1);
}

TEST(FeatureIndexTest, FileRoundTripFreezesTheIndex) {
  TempDir dir;
  // Offset 3 numbers the three names 3, 4 and 5, which is why "y" later comes back as 4.
  SVMFeatureIndex written(3);
  for (const char* name : {"x", "y", "word->z"}) written.insert(name);
  ASSERT_TRUE(written.writeToFile(dir.file("index")));

  // The file's stored offset replaces the constructor's 0.
  SVMFeatureIndex read(0);
  ASSERT_TRUE(read.readFromFile(dir.file("index")));
  EXPECT_TRUE(read.isFrozen());
  EXPECT_EQ(read.getOffset(), 3);
  EXPECT_EQ(read.entries(), written.entries());
  // A frozen index still answers insert for known names, but unknown ones get -1 and the count
  // stays at 3.
  EXPECT_EQ(read.insert("y"), 4);
  EXPECT_EQ(read.insert("unknown"), -1);
  EXPECT_EQ(read.getFeatureNumber(), 3);

  // Only the offset line: an empty, frozen index.
  writeFile(dir.file("offset-only"), "7\n");
  SVMFeatureIndex empty(0);
  ASSERT_TRUE(empty.readFromFile(dir.file("offset-only")));
  EXPECT_EQ(empty.getOffset(), 7);
  EXPECT_EQ(empty.getFeatureNumber(), 0);
  EXPECT_EQ(empty.insert("a"), -1);
}

TEST(FeatureIndexTest, ReadingStopsAtTheFirstMalformedEntry) {
  // Each case gives the file text, the offset and entry count that must result, and whether an
  // unreadable offset logs "Fread error [".
  struct Case {
    const char* text;
    int offset;
    int entries;
    bool freadError;
  };
  // Read as an offset, then hash:number pairs split by any whitespace. The first malformed pair
  // ends reading but keeps what came before. An unreadable offset leaves offset 0 and no entries,
  // and readFromFile still returns true.
  const Case cases[] = {
      {"1\n10:1\n20:2\n", 1, 2, false},
      {"  1 10:1   20:2", 1, 2, false},        // free whitespace, no final line feed
      {"1\n10:1\n10:5\n", 1, 1, false},        // a later duplicate replaces
      {"1\n10:1\n20 :2\n30:3\n", 1, 1, false}, // blank before the colon stops
      {"1\n10:1\nx:2\n", 1, 1, false},
      {"1\n10:1\n20:\n", 1, 1, false},
      {"1\n99999999999:1\n", 1, 0, false},     // beyond 32 bits stops
      {"-2\n-5:-2\n", -2, 1, false},
      {"", 0, 0, false},
      {"abc\n", 0, 0, true},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Clears the captured log so each case checks only its own messages.
    dlog_testing::Clear();
    writeFile(dir.file("index"), c.text);
    SVMFeatureIndex index(0);
    EXPECT_TRUE(index.readFromFile(dir.file("index")));
    EXPECT_EQ(index.getOffset(), c.offset);
    EXPECT_EQ(index.getFeatureNumber(), c.entries);
    EXPECT_EQ(logged("Fread error ["), c.freadError);
  }
  // A fresh index holds no entries, so lookup by any hash gives -1.
  EXPECT_EQ(SVMFeatureIndex(1).getIndex(10), -1);
}

TEST(FeatureIndexTest, MissingFilesAreReported) {
  TempDir dir;
  dlog_testing::Clear();
  SVMFeatureIndex index(0);
  EXPECT_FALSE(index.readFromFile(dir.file("missing")));
  EXPECT_TRUE(logged("Can't open SVM feature index file for read [" + dir.file("missing") + "]"));
  // A failed read leaves the index growing, not frozen.
  EXPECT_FALSE(index.isFrozen());
  EXPECT_FALSE(index.writeToFile(dir.file("no/such/folder")));
  EXPECT_TRUE(logged("Can't open SVM feature index file for write ["));

  // The path constructor reports nothing and leaves a growing index.
  SVMFeatureIndex fromPath(dir.file("missing"));
  // When its file cannot be read, the path constructor falls back to offset 1.
  EXPECT_EQ(fromPath.getOffset(), 1);
  EXPECT_EQ(fromPath.insert("a"), 1);
}

TEST(FeatureIndexTest, PruneKeepsTheOffsetAndRenumbers) {
  SVMFeatureIndex index(1);
  index.insert("a");
  index.insert("b");
  index.insert("c");
  // The reassignment is indexed by number minus offset. "a" at position 0 stays at 0, giving
  // number 1. "b" is dropped by -1. "c" at position 2 moves to 1, becoming number 2.
  auto pruned = index.prune({0, -1, 1});
  EXPECT_TRUE(pruned->isFrozen());
  EXPECT_EQ(pruned->getOffset(), 1);
  EXPECT_EQ(pruned->getIndex("a"), 1);
  EXPECT_EQ(pruned->getIndex("b"), -1);
  EXPECT_EQ(pruned->getIndex("c"), 2);
  EXPECT_EQ(index.getIndex("c"), 3);  // unchanged
  // A reassignment shorter than the index drops what it does not cover.
  EXPECT_EQ(index.prune({0})->getFeatureNumber(), 1);
}

TEST(FeatureVectorTest, NamedFeaturesFollowTheIndex) {
  // The vector shares this index, so the names it adds grow the index.
  auto growing = std::make_shared<SVMFeatureIndex>(1);
  SVMFeatureVector vector(growing);
  EXPECT_TRUE(vector.add("a"));
  // add accumulates, so two adds of "a" give 2.0, while insert sets, so "b" stays at 1.0.
  EXPECT_TRUE(vector.add("a"));
  EXPECT_TRUE(vector.insert("b"));
  EXPECT_TRUE(vector.insert("b"));
  EXPECT_TRUE(vector.add("c", 3));
  EXPECT_FLOAT_EQ(vector.getFeatureMap().at(1), 2.0f);
  EXPECT_FLOAT_EQ(vector.getFeatureMap().at(2), 1.0f);
  EXPECT_FLOAT_EQ(vector.getFeatureMap().at(3), 3.0f);
  // The three names a, b and c were given numbers 1 to 3.
  EXPECT_EQ(vector.getTotalNumberOfFeatures(), 3);

  std::unordered_map<int, int> entries{{SVMFeatureIndex::hash("a"), 1}};
  // Building from an entry map moves the map, leaving it empty, and yields a frozen index keyed by
  // hash.
  auto frozen = std::make_shared<SVMFeatureIndex>(entries, 1);
  EXPECT_TRUE(entries.empty());
  SVMFeatureVector bound(frozen);
  EXPECT_FALSE(bound.add("new"));
  EXPECT_FALSE(bound.insert("new", 2.0f));
  EXPECT_TRUE(bound.getFeatureMap().empty());
  // Rejected names do not grow a frozen index.
  EXPECT_EQ(frozen->getFeatureNumber(), 1);

  // With no index, only numeric features can be added and named ones fail.
  SVMFeatureVector unbound;
  EXPECT_FALSE(unbound.add("a"));
  EXPECT_FALSE(unbound.insert("a"));
  EXPECT_TRUE(unbound.add(5, 0.5f));
  EXPECT_TRUE(unbound.add(5, 0.25f));
  EXPECT_FLOAT_EQ(unbound.getFeatureMap().at(5), 0.75f);
}

TEST(FeatureVectorTest, ToStringAndPrune) {
  auto index = std::make_shared<SVMFeatureIndex>(1);
  SVMFeatureVector vector(index);
  EXPECT_EQ(vector.toString(), "offset = 1,");
  vector.insert(2, 0.5f);
  vector.setText("hello");
  // The text set on the vector is not part of toString, which prints the offset and then each
  // number:value pair with six decimals.
  EXPECT_EQ(vector.toString(), "offset = 1,[2:0.500000]");

  vector.insert(1, 1.0f);
  vector.insert(3, 3.0f);
  vector.insert(0, 9.0f);   // below the offset: no position
  vector.insert(40, 9.0f);  // beyond the reassignment: no position
  auto newIndex = std::make_shared<SVMFeatureIndex>(1);
  // Each number minus the old offset picks a slot of the reassignment. 1 maps to 0 and 3 to 1,
  // giving numbers 1 and 2 under the new offset 1. 2 hits -1 and is dropped. 0 (slot -1) and 40
  // (slot 39) fall outside the reassignment and are dropped too.
  auto pruned = vector.prune({0, -1, 1}, newIndex);
  EXPECT_EQ(pruned->getIndex(), newIndex);
  EXPECT_EQ(pruned->getText(), "hello");
  const std::unordered_map<int, float> expected{{1, 1.0f}, {2, 3.0f}};
  EXPECT_EQ(pruned->getFeatureMap(), expected);
  // The source vector keeps all five entries, because prune returns a new vector.
  EXPECT_EQ(vector.getFeatureMap().size(), 5u);

  std::unordered_map<int, float> features{{4, 1.5f}};
  // This constructor moves the feature map in, leaving the argument empty.
  SVMFeatureVector taken(features, index, "t");
  EXPECT_TRUE(features.empty());
  EXPECT_EQ(taken.getText(), "t");
  EXPECT_FLOAT_EQ(taken.getFeatureMap().at(4), 1.5f);
}

}  // namespace
}  // namespace Lumivex
