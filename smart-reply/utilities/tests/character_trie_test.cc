/*
 * Exercises the start-of-text search that Trie and ByteTrie share, how copies of a
 * CharacterTrieNode share entries, and Trie's positional search with its boundary checks. The find
 * helper pre-fills every output with "-" and passes in a starting skipped count. A case can
 * therefore tell an output search left alone from one it wrote, and see that skipped is added to.
 * The typed suite runs the same tables on both classes. The positional test seeds its results with
 * one earlier entry to show that search appends.
 */
#include "ByteTrie.h"
#include "Trie.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Lumivex {
namespace {

// Collects the outputs of one start-of-text search so each case can compare them together.
struct Found {
  bool ok;
  std::string key, value, normalized;
  int skipped;
};

template <typename TrieType>
Found find(const TrieType& trie, const std::string& text, bool skipSpaces, int skipped = 0) {
  // Dashes and the given skipped count are the values before the call; a miss leaves them as they
  // were.
  Found f{false, "-", "-", "-", skipped};
  f.ok = trie.search(text, f.key, f.value, f.normalized, f.skipped, skipSpaces);
  return f;
}

// The start-of-text search behaves the same in both classes.
template <typename TrieType>
class CharacterTrieTest : public ::testing::Test {};
using TrieTypes = ::testing::Types<Trie, ByteTrie>;
TYPED_TEST_SUITE(CharacterTrieTest, TrieTypes);

TYPED_TEST(CharacterTrieTest, LongestEntryAtTheStart) {
  TypeParam trie;
  trie.insert("ab", "x");
  trie.insert("abc", "y");
  trie.insert("a b", "spaced");
  trie.insert("/go/", "marked");
  trie.insert("go", "plain");  // same normalized key: replaces "/go/"
  // An empty key is dropped: "a" and "" find nothing. The mark-only key "/~" in the next test
  // differs: it normalizes to empty and matches any text.
  trie.insert("", "ignored");

  // The skipped field starts at 3 and grows by one for each blank passed over inside the match. A
  // blank that is itself the next child in the trie is matched, not skipped, as with "a b".
  struct {
    std::string text;
    bool skipSpaces;
    bool ok;
    std::string key, value, normalized;
    int skipped;
  } const cases[] = {
      {"abd", false, true, "ab", "x", "ab", 3},
      {"abcd", false, true, "abc", "y", "abc", 3},
      {"a b", true, true, "a b", "spaced", "a b", 3},    // the direct child comes first
      {"a bc", true, true, "a b", "spaced", "a b", 3},
      {"ab c", true, true, "abc", "y", "abc", 4},         // one blank passed over
      {"ab c", false, true, "ab", "x", "ab", 3},
      {"go", false, true, "go", "plain", "go", 3},
      {" ab", true, false, "-", "-", "-", 3},             // a leading blank is never skipped
      {"a", false, false, "-", "-", "-", 3},
      {"", true, false, "-", "-", "-", 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const Found f = find(trie, c.text, c.skipSpaces, 3);  // skipped is added to, not reset
    EXPECT_EQ(c.ok, f.ok);
    EXPECT_EQ(c.key, f.key);
    EXPECT_EQ(c.value, f.value);
    EXPECT_EQ(c.normalized, f.normalized);
    EXPECT_EQ(c.skipped, f.skipped);
  }
}

// A blank is skipped only when a character follows it, and a match may stop just before a blank.
TYPED_TEST(CharacterTrieTest, SpaceBeforeTheEndAndMarkOnlyKeys) {
  TypeParam trie;
  trie.insert("abc", "y");
  EXPECT_TRUE(find(trie, "ab c", true).ok);
  EXPECT_TRUE(find(trie, "abc ", true).ok);  // the match ends before the blank
  EXPECT_FALSE(find(trie, "ab ", true).ok);            // blank followed by the end

  trie.insert("/~", "root");
  // With "/~" in the trie, a text that matches nothing else still finds that entry, whose
  // normalized key is empty.
  const Found f = find(trie, "zzz", false);
  EXPECT_TRUE(f.ok);
  EXPECT_EQ("/~", f.key);
  EXPECT_EQ("", f.normalized);
}

// Copying a node copies its child maps, while both copies hold the same entry pointer for "ab".
// Inserting into the copy adds children only there. Inserting "ab" again gives the copy a new
// entry instead of changing the shared one, so the source still reads "x".
TEST(CharacterTrieNodeTest, CopiesShareEntriesButNotChildren) {
  CharacterTrieNode source;
  source.insert("ab", "x", "ab");
  CharacterTrieNode copy = source;
  const auto& sourceChild = source.getChildren().at('a').getChildren().at('b');
  const auto& copyChild = copy.getChildren().at('a').getChildren().at('b');
  EXPECT_EQ(sourceChild.getEntry().get(), copyChild.getEntry().get());

  copy.insert("ac", "y", "ac");
  EXPECT_EQ(2u, copy.getChildren().at('a').getChildren().size());
  EXPECT_EQ(1u, source.getChildren().at('a').getChildren().size());
  copy.insert("ab", "z", "ab");  // a new entry on the copy only
  EXPECT_EQ("x", sourceChild.getEntry()->second);
}

// Trie's positional search checks the text around the match. "/ok/" fails with a letter right
// before it in "book" or right after it in "okay". "~ing" needs a letter before it. skipStartCheck
// drops the check before the match, and the returned length counts skipped blanks.
TEST(TriePositionalSearch, BoundaryChecks) {
  Trie trie;
  trie.insert("/ok/", "1");
  trie.insert("abc", "2");
  trie.insert("~ing", "3");

  struct {
    const char* name;
    std::string text;
    int pos;
    bool skipSpaces, skipStartCheck;
    bool ok;
    std::string key;
    int matchLength;
  } const cases[] = {
      {"start of text", "ok then", 0, false, false, true, "/ok/", 2},
      {"letter before", "book", 2, false, false, false, "", -1},
      {"letter before, start check skipped", "book", 2, false, true, true, "/ok/", 2},
      {"letter after", "okay", 0, false, false, false, "", -1},
      {"one byte before the end", "oka", 0, false, false, true, "/ok/", 2},
      {"hangul after", "ok\u314E\u314E", 0, false, false, true, "/ok/", 2},
      {"skipped space counts", "ab c!", 0, true, false, true, "abc", 4},
      {"needs a letter before", "sing", 1, false, false, true, "~ing", 3},
      {"not at the start", "ing", 0, false, false, false, "", -1},
      {"empty text", "", 0, false, false, false, "", -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Results are appended after the seeded entry, so a hit gives two and a miss leaves one.
    Trie::Results results = {{"earlier", "e"}};
    // -1 is also the expected length on a miss, which shows that a miss leaves length alone.
    int length = -1;
    EXPECT_EQ(c.ok, trie.search(c.text, c.pos, results, length, c.skipSpaces, c.skipStartCheck));
    EXPECT_EQ(c.matchLength, length);
    if (c.ok) {
      ASSERT_EQ(2u, results.size());
      EXPECT_EQ(c.key, results[1].first);
    } else {
      EXPECT_EQ(1u, results.size());
    }
  }
}

}  // namespace
}  // namespace Lumivex
