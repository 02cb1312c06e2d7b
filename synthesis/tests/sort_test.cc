// The callback-driven tree sort.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "tvxserver/tvx_unicode.h"

namespace {

// Sort_tree hands this object back to CompareInts through its user pointer. The tests create it
// but never read compares.
struct Calls {
  int compares = 0;
};

// Returns -1, 0 or 1 by comparing rather than subtracting, so extreme values cannot overflow. For
// example, 3 against 1 gives (1) - (0) = 1.
int CompareInts(void* base, int i, int j, void* user) {
  ++static_cast<Calls*>(user)->compares;
  const int* v = static_cast<const int*>(base);
  return (v[i] > v[j]) - (v[i] < v[j]);
}

// This counter is global because the swap callback receives no user pointer. Reset it before each
// sort whose swaps are counted.
int gSwaps = 0;

void SwapInts(void* base, int i, int j) {
  ++gSwaps;
  int* v = static_cast<int*>(base);
  std::swap(v[i], v[j]);
}

// Passes verify and allowEqual straight through. The result is Sort_tree's return value, which
// these tests expect to be 1 on success.
int SortInts(std::vector<int>& v, int verify, int allowEqual, Calls* calls) {
  return Sort_tree(v.data(), (int)v.size(), CompareInts, SwapInts, calls, verify, allowEqual);
}

TEST(SortTree, SortsAscending) {
  const std::vector<std::vector<int>> inputs = {
      {3, 1, 2}, {1}, {5, 4, 3, 2, 1}, {1, 2, 3, 4}, {2, 2, 1, 1, 3}, {-1, 7, -100, 0},
  };
  for (const auto& input : inputs) {
    // Both verify settings must produce the same sorted vector. allowEqual is 1, so inputs with
    // duplicates such as {2, 2, 1, 1, 3} still succeed.
    for (int verify : {0, 1}) {
      std::vector<int> v = input;
      std::vector<int> sorted = input;
      std::sort(sorted.begin(), sorted.end());
      Calls calls;
      EXPECT_EQ(SortInts(v, verify, 1, &calls), 1);
      EXPECT_EQ(v, sorted);
    }
  }
}

TEST(SortTree, RandomPermutationsWithFewSwaps) {
  std::mt19937 rng(42);
  for (int round = 0; round < 50; ++round) {
    // Sizes run 1, 8, 15, … up to 344, and every value is distinct. That is why allowEqual 0 can
    // still succeed.
    std::vector<int> v(1 + round * 7);
    for (size_t i = 0; i < v.size(); ++i) v[i] = (int)i;
    std::shuffle(v.begin(), v.end(), rng);
    Calls calls;
    gSwaps = 0;
    ASSERT_EQ(SortInts(v, 1, 0, &calls), 1);
    ASSERT_TRUE(std::is_sorted(v.begin(), v.end()));
    EXPECT_LT(gSwaps, (int)v.size());  // each position is filled once
  }
}

TEST(SortTree, EqualElementsWhenNotAllowed) {
  std::vector<int> v = {2, 2};
  Calls calls;
  // With allowEqual 0, a single equal pair makes the whole sort report 0.
  EXPECT_EQ(SortInts(v, 0, 0, &calls), 0);

  // The insertion stops at the first equal pair; what was inserted until then is
  // ordered among itself at the front.
  std::vector<int> w = {5, 3, 4, 3, 1};
  EXPECT_EQ(SortInts(w, 1, 0, &calls), 0);
  EXPECT_EQ((std::vector<int>(w.begin(), w.begin() + 3)), (std::vector<int>{3, 4, 5}));
}

TEST(SortTree, VerifyCatchesAnInconsistentCompare) {
  // A compare that finds every element greater than any other cannot produce a verified
  // order.
  auto liar = [](void*, int, int, void*) { return 1; };
  std::vector<int> v = {1, 2, 3};
  EXPECT_EQ(Sort_tree(v.data(), 3, liar, SwapInts, nullptr, 1, 1), 0);
  // Without verification the same compare is accepted, so a return of 1 proves a consistent order
  // only when verify is 1.
  EXPECT_EQ(Sort_tree(v.data(), 3, liar, SwapInts, nullptr, 0, 1), 1);
}

TEST(SortTree, SortsStringsThroughAnIndex) {
  std::vector<std::string> words = {"pear", "apple", "fig", "banana"};
  auto compare = [](void* base, int i, int j, void*) {
    auto* w = static_cast<std::vector<std::string>*>(base);
    return (*w)[i].compare((*w)[j]);
  };
  auto swap = [](void* base, int i, int j) {
    auto* w = static_cast<std::vector<std::string>*>(base);
    std::swap((*w)[i], (*w)[j]);
  };
  // base is the vector object itself rather than its data, and both callbacks index through it.
  // user is null because nothing is counted.
  EXPECT_EQ(Sort_tree(&words, 4, compare, swap, nullptr, 1, 0), 1);
  EXPECT_EQ(words, (std::vector<std::string>{"apple", "banana", "fig", "pear"}));
}

}  // namespace
