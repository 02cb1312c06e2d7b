// Token model: feature sets, copy on write, invariant checks, order, pools and detached copies.
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Token/DetachedToken.h"
#include "Token/FeatureSet.h"
#include "Token/InvariantCheck.h"
#include "Token/MemoryPool.h"
#include "Token/Token.h"
#include "Token/TokenFactory.h"

namespace {

using qzu::vrmal::oxa::DetachedToken;
using qzu::vrmal::oxa::Feature;
using qzu::vrmal::oxa::FeatureSet;
using qzu::vrmal::oxa::InvariantViolation;
using qzu::vrmal::oxa::MemoryPool;
using qzu::vrmal::oxa::Token;
using qzu::vrmal::oxa::TokenFactory;
using Lists = std::vector<Feature>;

// The text of the invariant violation that call raises ("none" when it raises nothing). The
// violation must be a std::runtime_error so that a host can catch it.
template <class F>
std::string violation(F call) {
  try {
    call();
  } catch (const InvariantViolation& e) {
    // Binding to a std::runtime_error reference compiles only if InvariantViolation derives from
    // it, and what() is then read through that base.
    const std::runtime_error& as_runtime_error = e;
    return as_runtime_error.what();
  }
  // A call that returns normally gives "none"; exceptions of any other type pass out of the
  // helper.
  return "none";
}

TEST(FeatureSetTest, ConstructorsAndValidity) {
  // FeatureSet(n, v) holds n lists: {v} first, then n-1 lists of {-1}.
  EXPECT_EQ(FeatureSet(3, -10).features(), (Lists{{-10}, {-1}, {-1}}));
  EXPECT_EQ(FeatureSet(3, -1).features(), (Lists{{-1}, {-1}, {-1}}));
  EXPECT_EQ(FeatureSet(std::vector<int>{5, 7}).features(), (Lists{{5}, {7}}));
  // With -1 a zero-list set is built without error, but with 12 the check n >= 1 fires (see
  // below).
  EXPECT_EQ(FeatureSet(0, -1).get_features_size(), 0);

  // A set is not valid with no lists, or when all of its lists are empty; one non-empty list is
  // enough.
  EXPECT_FALSE(FeatureSet(std::vector<int>{}).is_object_ok());
  EXPECT_FALSE(FeatureSet(Lists{{}, {}}).is_object_ok());
  EXPECT_TRUE(FeatureSet(Lists{{}, {3}}).is_object_ok());
  EXPECT_TRUE(FeatureSet(1, -1).is_object_ok());

  EXPECT_EQ(violation([] { FeatureSet(0, 12); }), "n >= 1");
}

TEST(TokenTest, AddFeatureValueCopiesOnWriteAndKeepsListsWithoutDuplicates) {
  TokenFactory factory(3);
  Token* token = factory.make_token(&factory.word_symbols, 0, 4);
  Token* neighbour = factory.make_token(&factory.word_symbols, 5, 9);
  EXPECT_EQ(token->symbols(), &factory.word_symbols);
  // A new token shares the factory's word set and owns no set of its own.
  EXPECT_FALSE(token->features.owns());

  // The first write copies the shared set into the token, then adds 42 after -10; the factory's
  // set and the neighbour's pointer stay as they were.
  token->add_feature_value(FeatureSet::ID, 42);
  EXPECT_TRUE(token->features.owns());
  EXPECT_NE(token->symbols(), &factory.word_symbols);
  EXPECT_EQ(token->symbols()->features(), (Lists{{-10, 42}, {-1}, {-1}}));
  EXPECT_EQ(factory.word_symbols.features(), (Lists{{-10}, {-1}, {-1}}));
  EXPECT_EQ(neighbour->symbols(), &factory.word_symbols);

  token->add_feature_value(FeatureSet::ID, 42);
  token->add_feature_value(FeatureSet::ID, 7);
  token->add_feature_value(FeatureSet::ID, -10);
  token->add_feature_value(FeatureSet::CLS, 42);
  // The repeated 42 and -10 are ignored, 7 is added in order of insertion, and adding 42 to CLS
  // turns its {-1} into {42}.
  EXPECT_EQ(token->symbols()->features(), (Lists{{-10, 42, 7}, {42}, {-1}}));
}

TEST(TokenTest, BrokenInvariantsThrowWithTheCheckText) {
  TokenFactory factory(3);
  const FeatureSet two(2, 5);
  const FeatureSet with_empty(Lists{{1}, {}, {-1}});
  const FeatureSet wildcard_and_more(Lists{{1}, {-1, 4}, {-1}});
  // The set has 2 lists but the factory makes tokens with 3, so make_token refuses it.
  EXPECT_EQ(violation([&] { factory.make_token(&two, 0, 1); }),
            "symbols->get_features_size() == n_symbols");
  // The empty CLS list is found only when a value is added, not when the token is made.
  EXPECT_EQ(violation([&] { factory.make_token(&with_empty, 0, 1)->add_feature_value(FeatureSet::CLS, 3); }),
            "cur_feature.size() > 0");
  EXPECT_EQ(violation([&] {
              // A list that holds -1 together with another value breaks the rule that such a list
              // has exactly one entry.
              factory.make_token(&wildcard_and_more, 0, 1)->add_feature_value(FeatureSet::CLS, 3);
            }),
            "cur_feature.size() == 1");
  // The two tokens made before their add_feature_value call threw are counted; the refused
  // make_token added none.
  EXPECT_EQ(factory.token_count(), 2u);  // the refused token took no slot
}

TEST(TokenTest, OrderIsByBeginThenEnd) {
  TokenFactory factory(1);
  Token* a = factory.make_token(&factory.word_symbols, 3, 5);
  Token* a2 = factory.make_token(&factory.separator_symbols, 3, 5);
  Token* b = factory.make_token(&factory.word_symbols, 3, 7);
  Token* c = factory.make_token(&factory.word_symbols, 4, 4);
  // Begin is compared first: b [3,7) comes before c [4,4) even though b ends later.
  EXPECT_TRUE(qzu::vrmal::oxa::cmp_token_ptrs(a, b));
  EXPECT_TRUE(qzu::vrmal::oxa::cmp_token_ptrs(b, c));
  EXPECT_TRUE(qzu::vrmal::oxa::cmp_token_ptrs(a, c));
  EXPECT_FALSE(qzu::vrmal::oxa::cmp_token_ptrs(b, a));
  // Equal spans compare equal either way, whatever the symbols.
  EXPECT_FALSE(qzu::vrmal::oxa::cmp_token_ptrs(a, a2));
  EXPECT_FALSE(qzu::vrmal::oxa::cmp_token_ptrs(a2, a));
}

// A token that counts its destructions.
struct CountedToken : Token {
  CountedToken(const FeatureSet* symbols, int* destroyed) : Token(symbols, 0, 0), destroyed(destroyed) {}
  // Every destruction adds one to the caller's counter, so the test can count how many tokens the
  // pool destroys.
  ~CountedToken() override { ++*destroyed; }
  int* destroyed;
};

TEST(MemoryPoolTest, SecondBlockStartsAtTheTenThousandFirstTokenAndAllAreDestroyed) {
  const FeatureSet symbols(1, -10);
  int destroyed = 0;
  {
    MemoryPool<CountedToken> pool;
    // A new pool already has one block.
    EXPECT_EQ(pool.block_count(), 1u);
    for (int i = 0; i < 10000; ++i) pool.construct(&symbols, &destroyed);
    EXPECT_EQ(pool.block_count(), 1u);
    // The 10,001st construction is the first to need a second block.
    CountedToken* last = pool.construct(&symbols, &destroyed);
    EXPECT_EQ(pool.block_count(), 2u);
    EXPECT_EQ(last->symbols(), &symbols);
  }
  // Destroying the pool ran the destructor of each of the 10,001 tokens.
  EXPECT_EQ(destroyed, 10001);
}

struct Fragile {
  explicit Fragile(bool fail, int* destroyed) : destroyed(destroyed) {
    // A constructor that throws is never followed by its destructor, so this object adds nothing
    // to the count.
    if (fail) throw std::runtime_error("refused");
  }
  ~Fragile() { ++*destroyed; }
  int* destroyed;
};

TEST(MemoryPoolTest, FailedConstructionGivesItsSlotBack) {
  int destroyed = 0;
  {
    MemoryPool<Fragile> pool(2);
    Fragile* first = pool.construct(false, &destroyed);
    pool.construct(false, &destroyed);
    // The thrown exception passes out of construct unchanged.
    EXPECT_THROW(pool.construct(true, &destroyed), std::runtime_error);
    Fragile* third = pool.construct(false, &destroyed);
    // Size 3 counts only the objects that were built; the failed slot was handed back and used by
    // the next construction.
    EXPECT_EQ(pool.size(), 3u);
    EXPECT_EQ(pool.block_count(), 2u);
    EXPECT_NE(first, third);
  }
  // Three built objects, three destructions; the failed one is not counted.
  EXPECT_EQ(destroyed, 3);
}

TEST(DetachedTokenTest, CopiesTheWholeTreeAndOutlivesTheFactory) {
  std::unique_ptr<DetachedToken> detached;
  {
    TokenFactory factory(2);
    Token* grandchild = factory.make_token(&factory.word_symbols, 0, 2);
    Token* c0 = factory.make_token(&factory.word_symbols, 0, 2);
    c0->type = "inner";
    c0->children = {grandchild};
    Token* c1 = factory.make_token(&factory.separator_symbols, 2, 3);
    Token* c2 = factory.make_token(&factory.word_symbols, 3, 5);
    c2->add_feature_value(FeatureSet::CLS, 9);
    Token* parent = factory.make_token(&factory.wildcard_symbols, 0, 5);
    parent->type = "rule";
    parent->children = {c0, c1, c2};
    // The detached copy is made while the factory still owns every token in the tree, grandchild
    // included.
    detached.reset(new DetachedToken(parent));
    // The copy holds a set of its own, not the parent's pointer.
    EXPECT_NE(detached->symbols(), parent->symbols());
  }
  // The factory is gone by now, so every value read below comes from the copy.
  const DetachedToken& d = *detached;
  EXPECT_EQ(d.begin, 0);
  EXPECT_EQ(d.end, 5);
  EXPECT_EQ(d.type, "rule");
  EXPECT_TRUE(d.features.owns());
  ASSERT_EQ(d.detached_children.size(), 3u);
  ASSERT_EQ(d.children.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    // Each child pointer points into the copy's own detached_children, kept in the same order as
    // the original children.
    EXPECT_EQ(d.children[i], &d.detached_children[i]);
    EXPECT_TRUE(d.detached_children[i].features.owns());
  }
  EXPECT_EQ(d.detached_children[0].type, "inner");
  ASSERT_EQ(d.detached_children[0].children.size(), 1u);
  EXPECT_EQ(d.detached_children[0].children[0], &d.detached_children[0].detached_children[0]);
  // The separator child keeps its lists {-20} and {-1}, and c2 keeps the 9 it got through copy on
  // write.
  EXPECT_EQ(d.detached_children[1].symbols()->features(), (Lists{{-20}, {-1}}));
  EXPECT_EQ(d.detached_children[2].symbols()->features(), (Lists{{-10}, {9}}));

  // Copies and moves point at their own children.
  DetachedToken copy(d);
  std::vector<DetachedToken> many;
  // Growing the vector moves its elements, which tests that a moved token points its children at
  // its own storage.
  for (int i = 0; i < 5; ++i) many.push_back(copy);  // reallocations move the elements
  DetachedToken assigned(d.detached_children[1]);
  // Assigning to a token that had no children must build three, and each must point at its own
  // copies.
  assigned = many[2];
  DetachedToken moved(std::move(many[4]));
  for (const DetachedToken* t : {&copy, &many[0], &many[3], &assigned, &moved}) {
    ASSERT_EQ(t->children.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(t->children[i], &t->detached_children[i]);
      // No copy may point at the children of d.
      EXPECT_NE(t->children[i], d.children[i]);
    }
    EXPECT_EQ(t->detached_children[0].children[0], &t->detached_children[0].detached_children[0]);
    EXPECT_EQ(t->detached_children[2].symbols()->features(), (Lists{{-10}, {9}}));
  }
  // CountedToken overrides the destructor of Token, so Token's destructor is virtual and deleting
  // through the base runs the DetachedToken destructor.
  std::unique_ptr<Token> as_base(new DetachedToken(copy));  // deleted through the base
  EXPECT_EQ(as_base->children.size(), 3u);
}

}  // namespace
