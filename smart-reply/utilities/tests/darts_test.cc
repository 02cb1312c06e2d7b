/*
 * Tests the Darts double array: the bit layout of its units, builds with and without values, the
 * located exception messages thrown on bad input, and opening an array from a stream. exactMatch
 * walks the units the way a lookup does. From the root, each byte is XORed with the node's offset,
 * and the unit there must carry that byte as its label. The final node's has-leaf bit then leads
 * to a value unit. Keys keeps the strings alive while holding the pointer and length arrays that
 * build takes. A random-key test compares both build paths with std::map, on keys whose high bytes
 * make unsigned ordering matter.
 */
#include "darts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "BinaryIO.h"
#include "test_support.h"

namespace {

using Darts::DoubleArray;
using Darts::Details::DoubleArrayBuilderUnit;
using Darts::Details::DoubleArrayUnit;

// Exact-match lookup over the units, as a client walks them: the value of
// `key`, or -1.
int exactMatch(const DoubleArray& array, const std::string& key) {
  // The root is unit 0.
  size_t node = 0;
  for (unsigned char c : key) {
    // The child index is node XOR offset XOR byte, so the offset picks the range where all of a
    // node's children sit.
    const size_t next = node ^ array.unit(node).offset() ^ c;
    // A wrong label means the slot belongs to another node. The bounds check keeps a walk from
    // leaving the array.
    if (next >= array.size() || array.unit(next).label() != c) return -1;
    node = next;
  }
  if (!array.unit(node).has_leaf()) return -1;
  // The leaf is the child for byte 0, at node XOR offset, and that unit holds the value.
  return array.unit(node ^ array.unit(node).offset()).value();
}

// Owns the key strings and the parallel pointer and length arrays that DoubleArray::build takes.
// The pointers point into texts, so they stay valid only while texts is left untouched.
struct Keys {
  std::vector<std::string> texts;
  std::vector<const char*> pointers;
  std::vector<size_t> lengths;
  std::vector<int> values;

  explicit Keys(std::vector<std::string> keys, std::vector<int> vals = {})
      : texts(std::move(keys)), values(std::move(vals)) {
    for (const std::string& t : texts) {
      pointers.push_back(t.data());
      lengths.push_back(t.size());
    }
  }
  // Passing nullptr instead of values makes build number each key by its index, as the random test
  // expects.
  void build(DoubleArray& array, bool withValues) const {
    array.build(texts.size(), pointers.data(), lengths.data(),
                withValues ? values.data() : nullptr);
  }
};

// The message of the Darts exception `action` throws, or "<none>".
template <typename Action>
std::string dartsMessage(Action action) {
  // Only Darts exceptions are caught; anything else propagates and fails the test.
  try {
    action();
  } catch (const Darts::Details::Exception& e) {
    return e.what();
  }
  return "<none>";
}

// The expected tail of a Darts message: header path, throw line and text. It is compared with
// endsWith so whatever precedes the path in what() does not matter.
std::string located(int line, const std::string& message) {
  return "utilities/inc/darts.h:" + std::to_string(line) + ": exception: " + message;
}

bool endsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

TEST(DoubleArrayUnits, AccessorsAndWriters) {
  // Label keeps bit 31, so a value unit never passes a label check.
  EXPECT_EQ(0x80000061u, DoubleArrayUnit(0x80000061u).label());
  // In 0xD61 the low byte 0x61 is the label and bit 8 (0x100) is has-leaf. Bits 10 and up give
  // offset 3, since 0xD61 >> 10 is 3; bit 9 is clear, so the offset is plain.
  EXPECT_EQ(0x61u, DoubleArrayUnit(0x00000D61u).label());
  EXPECT_TRUE(DoubleArrayUnit(0x00000D61u).has_leaf());
  EXPECT_EQ(3u, DoubleArrayUnit(0x00000D61u).offset());
  // A value unit keeps the low 31 bits as its value; set_value below shows the top bit is set even
  // for value 0.
  EXPECT_EQ(0x7FFFFFFF, DoubleArrayUnit(0xFFFFFFFFu).value());

  // Offsets below 2^21 are stored shifted left by 10. Larger ones are stored shifted left by 2
  // with bit 9 set, and both larger examples have a zero low byte. Worked: 0x1FFFFF << 10 is
  // 0x7FFFFC00, and adding has-leaf 0x100 and label 0x41 gives 0x7FFFFD41.
  struct {
    unsigned offset;
    unsigned word;  // on a unit with label 0x41 and has-leaf set
  } const cases[] = {
      {0, 0x00000141u},
      {3, 0x00000D41u},
      {0x1FFFFF, 0x7FFFFD41u},                        // largest plain offset
      {0x200000, (0x200000u << 2) | 0x200u | 0x141u}, // extended: bit 9 set
      {0x1FFFFF00, (0x1FFFFF00u << 2) | 0x200u | 0x141u},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.offset);
    DoubleArrayBuilderUnit unit;
    unit.set_label(0x41);
    unit.set_has_leaf(true);
    unit.set_offset(0x12345);  // replaced by the next call
    unit.set_offset(c.offset);
    EXPECT_EQ(c.word, unit.unit());
    EXPECT_EQ(c.offset, DoubleArrayUnit(unit.unit()).offset());
    EXPECT_EQ(0x41u, DoubleArrayUnit(unit.unit()).label());
  }
  DoubleArrayBuilderUnit value;
  value.set_value(0);
  EXPECT_EQ(0x80000000u, value.unit());
}

TEST(DoubleArrayBuild, WorkedExamples) {
  // No keys, through either path: one block whose root has offset 1.
  for (bool withValues : {false, true}) {
    Keys none({}, {});
    DoubleArray array;
    // Zero keys give one 256-unit block. The root word 0x400 is offset 1 shifted left by 10, and
    // 256 four-byte units make a total size of 1024.
    array.build(0, none.pointers.data(), none.lengths.data(),
                withValues ? none.values.data() : nullptr);
    ASSERT_EQ(256u, array.size());
    EXPECT_EQ(0x00000400u, array.array()[0]);
    EXPECT_EQ(-1, exactMatch(array, "a"));
    EXPECT_EQ(1024u, array.total_size());
  }

  // The single key "a" with value 0, through the DAWG.
  Keys one({"a"}, {0});
  DoubleArray array;
  one.build(array, true);
  ASSERT_EQ(256u, array.size());
  EXPECT_EQ(0x00018000u, array.array()[0]);  // children at absolute offset 0x60
  EXPECT_EQ(0x00000D61u, array.array()[1]);  // label 'a', leaf, relative offset 3
  EXPECT_EQ(0x80000000u, array.array()[2]);  // value 0
  // Walking "a": 0 ^ 0x60 ^ 0x61 is unit 1, labelled 'a'. Its leaf is 1 ^ 3, unit 2, whose value
  // is 0.
  EXPECT_EQ(0, exactMatch(array, "a"));
  // For "b" the walk lands on unit 2, the value unit, whose label keeps bit 31 and so cannot equal
  // 0x62.
  EXPECT_EQ(-1, exactMatch(array, "b"));
}

TEST(DoubleArrayBuild, RepeatedKeyKeepsItsFirstValue) {
  // A repeated key in the value path keeps the value it first had. "a" is only a prefix, with no
  // leaf.
  Keys keys({"ab", "ab", "b"}, {7, 9, 3});
  DoubleArray array;
  keys.build(array, true);
  EXPECT_EQ(7, exactMatch(array, "ab"));
  EXPECT_EQ(3, exactMatch(array, "b"));
  EXPECT_EQ(-1, exactMatch(array, "a"));
}

TEST(DoubleArrayBuild, FailuresThrowLocatedMessages) {
  struct {
    const char* name;
    std::vector<std::string> keys;
    std::vector<int> values;  // empty: build without values
    int line;
    const char* message;
  } const cases[] = {
      {"negative value", {"a"}, {-1}, 1213, "failed to insert key: negative value"},
      {"empty key", {""}, {0}, 1216, "failed to insert key: zero-length key"},
      {"zero byte in first key", {std::string("a\0b", 3)}, {0}, 1230,
       "failed to insert key: invalid null character"},
      {"zero byte in a later key", {"a", std::string("a\0", 2)}, {0, 1}, 1230,
       "failed to insert key: invalid null character"},
      {"keys out of order", {"b", "a"}, {0, 1}, 1236, "failed to insert key: wrong key order"},
      {"unsigned byte order", {"\xC3", "a"}, {0, 1}, 1236,
       "failed to insert key: wrong key order"},
      {"zero byte without values", {std::string("a\0b", 3)}, {}, 1807,
       "failed to build double-array: invalid null character"},
      {"out of order without values", {"b", "a"}, {}, 1826,
       "failed to build double-array: wrong key order"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Keys keys(c.keys, c.values);
    DoubleArray array;
    // The array already holds "kept" with value 5, so the check after each failure shows a
    // throwing build leaves the old array in place.
    Keys({"kept"}, {5}).build(array, true);
    const std::string message = dartsMessage([&] { keys.build(array, !c.values.empty()); });
    EXPECT_TRUE(endsWith(message, located(c.line, c.message))) << message;
    EXPECT_EQ(5, exactMatch(array, "kept"));  // a failed build installs nothing
  }

  DoubleArrayBuilderUnit unit;
  // 1 << 29 is beyond what a unit can encode, so set_offset throws.
  EXPECT_TRUE(endsWith(dartsMessage([&] { unit.set_offset(1u << 29); }),
                       located(1458, "failed to modify unit: too large offset")));
  EXPECT_STREQ("", Darts::Details::Exception().what());
}

// Random keys over an alphabet that includes bytes above 0x7F, so that the
// unsigned byte order matters.
std::vector<std::string> randomKeys(size_t count, unsigned seed) {
  // Keys are sorted and deduplicated, so fewer than count may come back. The caller checks more
  // than 10000 remain.
  std::mt19937 rng(seed);
  const std::string alphabet = "abcdefgh\x80\xC3\xFE";
  std::uniform_int_distribution<size_t> letter(0, alphabet.size() - 1);
  std::uniform_int_distribution<int> length(1, 10);
  std::vector<std::string> keys;
  while (keys.size() < count) {
    std::string key;
    for (int n = length(rng); n > 0; --n) key.push_back(alphabet[letter(rng)]);
    keys.push_back(key);
  }
  std::sort(keys.begin(), keys.end());  // std::string sorts by unsigned bytes
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
  return keys;
}

TEST(DoubleArrayBuild, RandomKeysAgreeWithAMapThroughBothPaths) {
  const std::vector<std::string> keys = randomKeys(14000, 42);
  ASSERT_GT(keys.size(), 10000u);
  std::map<std::string, int> oracle;
  std::vector<int> values;
  for (size_t i = 0; i < keys.size(); ++i) {
    values.push_back(static_cast<int>(i % 97));  // repeated values make merged suffixes
    oracle[keys[i]] = values.back();
  }
  Keys keyset(keys, values);

  for (bool withValues : {true, false}) {
    SCOPED_TRACE(withValues ? "DAWG" : "keyset");
    DoubleArray array;
    keyset.build(array, withValues);
    // Arrays grow in whole blocks of 256 units.
    ASSERT_EQ(0u, array.size() % 256);
    // More than the 16 open blocks: older blocks were fixed while placing.
    ASSERT_GT(array.size(), 16u * 256u);
    for (size_t i = 0; i < keys.size(); ++i) {
      // With values each key finds its own; without them each key's value is its index in the
      // sorted list.
      ASSERT_EQ(withValues ? values[i] : static_cast<int>(i), exactMatch(array, keys[i]))
          << "key " << i;
    }
    // Probes drawn with another seed must miss unless the map holds them. This shows that no
    // partial path and no suffix shared in the DAWG reads as a key.
    for (const std::string& probe : randomKeys(3000, 7)) {
      if (oracle.count(probe) == 0) {
        ASSERT_EQ(-1, exactMatch(array, probe)) << probe;
      }
    }
  }
}

// open reads a ten-character byte count and then whole four-byte units. Ten bytes give 2 units and
// leave the stream at 10 + 8 = 18, with the last two bytes unread.
TEST(DoubleArrayOpen, ReadsTheStoredCount) {
  lumivex_test::TempDir dir;
  auto openBytes = [&](const std::string& bytes, DoubleArray& array) {
    lumivex_test::writeFile(dir.file("array"), bytes);
    std::ifstream in(dir.file("array"), std::ios::binary);
    array.open(in);
    return in.tellg();
  };
  const std::string units("\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A", 10);

  DoubleArray array;
  EXPECT_EQ(18, openBytes("        10" + units, array));  // 2 units, 2 bytes left unread
  ASSERT_EQ(2u, array.size());
  EXPECT_EQ(0x04030201u, array.array()[0]);
  EXPECT_EQ(0x08070605u, array.array()[1]);

  struct {
    const char* name;
    std::string bytes;
  } const bad[] = {
      {"negative count", "        -1" + units},
      {"more bytes than stored", "      1000" + units},
      {"count beyond the unit limit", "2147483647" + units},
  };
  // A negative count, one larger than the data, and one past the unit limit all surface as a Darts
  // exception from the same line wrapping std::bad_alloc.
  for (const auto& c : bad) {
    SCOPED_TRACE(c.name);
    const std::string message = dartsMessage([&] { openBytes(c.bytes, array); });
    EXPECT_TRUE(endsWith(message, located(397, "failed to open double-array: std::bad_alloc")))
        << message;
    EXPECT_EQ(2u, array.size());  // the current array stays
  }

  // Nothing stored at all: zero units, failed stream.
  DoubleArray empty;
  // An empty file leaves a failed stream, so tellg reports -1, and the new array holds zero units.
  EXPECT_EQ(-1, openBytes("", empty));
  EXPECT_EQ(0u, empty.size());
}

}  // namespace
