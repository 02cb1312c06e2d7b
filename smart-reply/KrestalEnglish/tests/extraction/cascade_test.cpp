// The transducer cascade over hand-made token layers, with automata read from rules files made
// in code (two attribute positions: id and cls).
#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AutomatonsCascade/TokenSource.h"
#include "AutomatonsCascade/TransducerCascadeRunner.h"
#include "AutomatonsCascade/TransducersCascadeModuleAdapter.h"
#include "RulesFileBuilder.h"
#include "Modules/GapFiller.h"
#include "Modules/TokensFilter.h"
#include "NLPPipeline/NLPPipeline.h"
#include "NLPPipeline/Shaper.h"
#include "NLPPipeline/Tokenizer.h"
#include "Token/InvariantCheck.h"

namespace {

using krestal_fixtures::AutomatonBuilder;
using krestal_fixtures::RulesFileBuilder;
using krestal_fixtures::TempDir;
using krestal_fixtures::rule_token;
using qzu::vrmal::oxa::FeatureSet;
using qzu::vrmal::oxa::Token;
using qzu::vrmal::oxa::TokenDoc;
using qzu::vrmal::oxa::TokenDoc_ptr;
using qzu::vrmal::oxa::TokenFactory;
using qzu::vrmal::oxa::TokenSource;
using qzu::vrmal::oxa::TransducerCascadeRunner;
using qzu::vrmal::oxa::TransducersCascadeModuleAdapter;

const int ANY = -1;
const int WORD = TokenFactory::word_token;
const int SEP = TokenFactory::separator_token;

// A rules file, a factory and a document with hand-made tokens.
class CascadeTest : public ::testing::Test {
 protected:
  CascadeTest() : rules(2), factory(2) {}

  void set_text(const std::string& text) { doc = std::make_shared<TokenDoc>(text); }
  Token* word(int begin, int end) { return add(factory.make_token(&factory.word_symbols, begin, end)); }
  Token* separator(int begin, int end) {
    return add(factory.make_token(&factory.separator_symbols, begin, end));
  }
  Token* add(Token* token) {
    doc->tokens.push_back(token);
    return token;
  }

  // Loads the rules file and runs the cascade over the document. Emitted tokens point into the
  // automata's prototypes, so the test keeps the automata.
  void run() {
    automata = rules.load(dir)->get_transducers();
    TransducersCascadeModuleAdapter(automata).run(&factory, doc);
  }

  // "type[b,e)" for typed tokens, "id[b,e)" for the others; tokens from index first on.
  std::string describe(size_t first = 0) const {
    std::string out;
    for (size_t i = first; i < doc->tokens.size(); ++i) {
      const Token* t = doc->tokens[i];
      if (!out.empty()) out += " ";
      out += t->type.empty() ? std::to_string(t->id_symbol()) : t->type;
      out += "[" + std::to_string(t->begin) + "," + std::to_string(t->end) + ")";
    }
    return out;
  }

  // How many of tokens were recognized from child alone.
  static size_t over(const std::vector<Token*>& tokens, Token* child) {
    size_t n = 0;
    for (Token* t : tokens) n += t->children == std::vector<Token*>{child} ? 1 : 0;
    return n;
  }

  std::vector<Token*> typed(const std::string& type) const {
    std::vector<Token*> out;
    for (Token* t : doc->tokens) {
      if (t->type == type) out.push_back(t);
    }
    return out;
  }

  TempDir dir;
  RulesFileBuilder rules;
  TokenFactory factory;
  TokenDoc_ptr doc;
  qzu::vrmal::oxa::Automatons_ptr automata;
};

TEST_F(CascadeTest, WithoutAutomataTheFourSpecialTokensFollowTheEarlierOnesUnsorted) {
  set_text("ab cd");
  word(3, 5);
  word(0, 2);
  run();
  EXPECT_EQ(describe(), "-10[3,5) -10[0,2) -1[-10,0) -50[0,0) -60[5,5) -1[2000000000,2000000001)");
}

TEST_F(CascadeTest, BeginningAndEndTokensAloneAreStartPositions) {
  set_text("abc");
  AutomatonBuilder automaton = rules.add_automaton();
  automaton.exit_token(automaton.token_path(0, {{TokenFactory::beginning_token, ANY}}),
                       rule_token("start", 200, 2));
  automaton.exit_token(automaton.token_path(0, {{TokenFactory::end_token, ANY}}),
                       rule_token("finish", 201, 2));
  run();
  EXPECT_EQ(describe(4), "start[0,0) finish[3,3)");
  ASSERT_EQ(typed("start")[0]->children.size(), 1u);
  EXPECT_EQ(typed("start")[0]->children[0]->id_symbol(), TokenFactory::beginning_token);
}

TEST_F(CascadeTest, PathsContinueOnlyOverTokensThatBeginWhereTheLastEnds) {
  AutomatonBuilder automaton = rules.add_automaton();
  automaton.exit_token(automaton.token_path(0, {{WORD, ANY}, {WORD, ANY}}), rule_token("pair", 300, 2));
  automaton.exit_token(automaton.token_path(0, {{WORD, ANY}, {SEP, ANY}, {WORD, ANY}}),
                       rule_token("phrase", 301, 2));
  set_text("abc de");
  word(0, 3);
  word(4, 6);
  run();
  EXPECT_TRUE(typed("pair").empty());
  EXPECT_TRUE(typed("phrase").empty());

  set_text("abc de");
  Token* first = word(0, 3);
  Token* gap = separator(3, 4);
  Token* second = word(4, 6);
  run();
  ASSERT_EQ(typed("phrase").size(), 1u);
  const Token* phrase = typed("phrase")[0];
  EXPECT_EQ(phrase->begin, 0);
  EXPECT_EQ(phrase->end, 6);
  EXPECT_EQ(phrase->children, (std::vector<Token*>{first, gap, second}));
  EXPECT_TRUE(typed("pair").empty());
}

TEST_F(CascadeTest, AStateWithTwoExitPrototypesEmitsTwoTokensOverTheSamePath) {
  AutomatonBuilder automaton = rules.add_automaton();
  const int end = automaton.token_path(0, {{WORD, ANY}, {WORD, ANY}});
  automaton.exit_token(end, rule_token("left", 400, 2)).exit_token(end, rule_token("right", 401, 2));
  set_text("abcd");
  Token* a = word(0, 2);
  Token* b = word(2, 4);
  run();
  EXPECT_EQ(describe(doc->tokens.size() - 2), "left[0,4) right[0,4)");
  const Token* left = typed("left")[0];
  const Token* right = typed("right")[0];
  EXPECT_EQ(left->children, (std::vector<Token*>{a, b}));
  EXPECT_EQ(right->children, left->children);
  EXPECT_NE(&right->children, &left->children);
  // Emitted tokens share the prototype's symbols.
  EXPECT_FALSE(left->features.owns());
  EXPECT_EQ((*left->symbols())[FeatureSet::ID], std::vector<int>({400}));
}

TEST_F(CascadeTest, MovesOfOnePawnIntoOneStateMakeOnePawn) {
  set_text("ab");
  Token* token = word(0, 2);
  token->add_feature_value(FeatureSet::ID, 42);  // position 0 holds {-10, 42}
  AutomatonBuilder automaton = rules.add_automaton();
  for (int i = 0; i < 8; ++i) automaton.add_state();
  // Two symbols of one list into state 1; explicit and wildcard move into state 3.
  automaton.transition(0, WORD, 1).transition(0, 42, 1).transition(1, ANY, 2);
  automaton.exit_token(2, rule_token("same", 500, 2));
  automaton.transition(1, 7, 3);  // not taken: position 1 holds only the wildcard
  // A second automaton: explicit move and wildcard move lead to the same state.
  AutomatonBuilder second = rules.add_automaton();
  for (int i = 0; i < 3; ++i) second.add_state();
  second.transition(0, WORD, 1).transition(0, ANY, 1).transition(1, ANY, 2);
  second.exit_token(2, rule_token("merged", 501, 2));
  // A third: the two symbols lead to different states, both paths are kept.
  AutomatonBuilder third = rules.add_automaton();
  for (int i = 0; i < 5; ++i) third.add_state();
  third.transition(0, WORD, 1).transition(0, 42, 2).transition(1, ANY, 3).transition(2, ANY, 4);
  third.exit_token(3, rule_token("split", 502, 2)).exit_token(4, rule_token("split", 502, 2));
  // A fourth: the two pawns of the split meet in one state at the next position; they are
  // different pawns, so both paths are kept.
  AutomatonBuilder fourth = rules.add_automaton();
  for (int i = 0; i < 4; ++i) fourth.add_state();
  fourth.transition(0, WORD, 1).transition(0, 42, 2).transition(1, ANY, 3).transition(2, ANY, 3);
  fourth.exit_token(3, rule_token("rejoined", 503, 2));
  run();
  EXPECT_EQ(over(typed("same"), token), 1u);
  EXPECT_EQ(over(typed("merged"), token), 1u);
  EXPECT_EQ(over(typed("split"), token), 2u);
  EXPECT_EQ(over(typed("rejoined"), token), 2u);
}

TEST_F(CascadeTest, OnlyTheFirstExplicitMoveOnASymbolCountsAndMinusOneMeansNone) {
  set_text("ab");
  Token* token = word(0, 2);
  AutomatonBuilder automaton = rules.add_automaton();
  for (int i = 0; i < 4; ++i) automaton.add_state();
  automaton.transition(0, WORD, -1).transition(0, WORD, 1).transition(1, ANY, 2);
  automaton.exit_token(2, rule_token("never", 600, 2));
  AutomatonBuilder second = rules.add_automaton();
  for (int i = 0; i < 3; ++i) second.add_state();
  second.transition(0, WORD, -1).transition(0, ANY, 1).transition(1, ANY, 2);
  second.exit_token(2, rule_token("wildcard", 601, 2));
  run();
  EXPECT_TRUE(typed("never").empty());
  // The wildcard path matches every token of the layer: the beginning, the word and the end.
  EXPECT_EQ(typed("wildcard").size(), 3u);
  EXPECT_EQ(over(typed("wildcard"), token), 1u);
}

// Start tokens are passed over only when the start state cannot move on them: a later -1
// does not undo the first move on a symbol, and any symbol of the token's first list may move.
TEST_F(CascadeTest, StartsOnEverySymbolTheStartStateMovesOn) {
  set_text("ab cd");
  Token* plain = word(0, 2);
  Token* classed = word(3, 5);
  classed->add_feature_value(FeatureSet::ID, 700);  // first list {word, 700}
  AutomatonBuilder automaton = rules.add_automaton();
  for (int i = 0; i < 4; ++i) automaton.add_state();
  automaton.transition(0, 700, 1).transition(0, 700, -1).transition(0, 999, -1);
  automaton.transition(1, ANY, 2);
  automaton.exit_token(2, rule_token("classed", 602, 2));
  AutomatonBuilder second = rules.add_automaton();
  for (int i = 0; i < 3; ++i) second.add_state();
  second.transition(0, 999, 1).transition(0, WORD, 1).transition(1, ANY, 2);
  second.exit_token(2, rule_token("any word", 603, 2));
  run();
  ASSERT_EQ(typed("classed").size(), 1u);
  EXPECT_EQ(over(typed("classed"), classed), 1u);
  ASSERT_EQ(typed("any word").size(), 2u);
  EXPECT_EQ(over(typed("any word"), plain), 1u);
  EXPECT_EQ(over(typed("any word"), classed), 1u);
}

TEST_F(CascadeTest, ThreeLevelsEachSeeingOnlyWhatEarlierAutomataEmitted) {
  set_text("a b");
  Token* a = word(0, 1);
  Token* gap = separator(1, 2);
  Token* b = word(2, 3);
  AutomatonBuilder first = rules.add_automaton();
  first.exit_token(first.token_path(0, {{WORD, ANY}}), rule_token("W", 100, 2));
  first.exit_token(first.token_path(0, {{100, ANY}}), rule_token("X", 101, 2));
  AutomatonBuilder second = rules.add_automaton();
  second.exit_token(second.token_path(0, {{100, ANY}, {SEP, ANY}, {100, ANY}}),
                    rule_token("P", 102, 2));
  second.exit_token(second.token_path(0, {{102, ANY}}), rule_token("never", 105, 2));
  AutomatonBuilder third = rules.add_automaton();
  third.exit_token(third.token_path(0, {{102, ANY}}), rule_token("Q", 103, 2));
  third.exit_token(third.token_path(0, {{TokenFactory::beginning_token, ANY}, {102, ANY}}),
                   rule_token("R", 104, 2));
  run();

  EXPECT_TRUE(typed("X").empty());
  EXPECT_TRUE(typed("never").empty());
  ASSERT_EQ(typed("W").size(), 2u);
  ASSERT_EQ(typed("P").size(), 1u);
  const Token* p = typed("P")[0];
  EXPECT_EQ(p->children, (std::vector<Token*>{typed("W")[0], gap, typed("W")[1]}));
  EXPECT_EQ(typed("W")[0]->children, std::vector<Token*>{a});
  EXPECT_EQ(typed("W")[1]->children, std::vector<Token*>{b});
  // The document ends with the last layer, sorted (tokens with equal spans in no defined
  // order), then what the last automaton emitted.
  ASSERT_EQ(doc->tokens.size(), 12u);
  EXPECT_TRUE(std::is_sorted(doc->tokens.begin(), doc->tokens.begin() + 10,
                             qzu::vrmal::oxa::cmp_token_ptrs));
  // R starts at the beginning token, which sorts before P.
  EXPECT_EQ(describe(10), "R[0,3) Q[0,3)");
  EXPECT_EQ(doc->tokens[0]->begin, TokenSource::kBeginningSentinelBegin);
  EXPECT_EQ(doc->tokens[9]->begin, TokenSource::kEndSentinelBegin);
  const Token* r = typed("R")[0];
  ASSERT_EQ(r->children.size(), 2u);
  EXPECT_EQ(r->children[0]->id_symbol(), TokenFactory::beginning_token);
  EXPECT_EQ(r->children[1], p);
}

TEST_F(CascadeTest, EmissionGoesByStartThenLevelThenNewestPawnFirst) {
  // From state 0 an explicit move on the word id (path A) and a wildcard move (path B); each
  // path emits after one token and after two.
  AutomatonBuilder automaton = rules.add_automaton();
  for (int i = 0; i < 9; ++i) automaton.add_state();
  automaton.transition(0, WORD, 1).transition(0, ANY, 2);
  automaton.transition(1, ANY, 3).transition(2, ANY, 4);
  automaton.transition(3, ANY, 5).transition(5, ANY, 6);
  automaton.transition(4, ANY, 7).transition(7, ANY, 8);
  automaton.exit_token(3, rule_token("A1", 1, 2)).exit_token(6, rule_token("A2", 2, 2));
  automaton.exit_token(4, rule_token("B1", 3, 2)).exit_token(8, rule_token("B2", 4, 2));
  set_text("ab");
  word(0, 1);
  word(1, 2);
  run();
  EXPECT_EQ(describe(6),
            "B1[0,0) B2[0,1) A1[0,1) B1[0,1) B2[0,2) A2[0,2) A1[1,2) B1[1,2) B2[1,2) A2[1,2) "
            "B1[2,2)");
}

TEST_F(CascadeTest, BrokenAutomataStopTheRecognitionWithTheCheckText) {
  struct Case {
    const char* name;
    void (*build)(RulesFileBuilder*);
    const char* check;
  };
  const std::vector<Case> cases = {
      {"back to a lower state",
       [](RulesFileBuilder* r) {
         AutomatonBuilder a = r->add_automaton();
         a.add_state();
         a.add_state();
         a.transition(0, ANY, 1).transition(1, ANY, 0);
       },
       "p->getMechState() > debug_input_state"},
      {"move out of the automaton",
       [](RulesFileBuilder* r) {
         AutomatonBuilder a = r->add_automaton();
         a.add_state();
         a.transition(0, WORD, 9);
       },
       "destination >= 0 && destination < (int)automaton->states.size()"},
      {"prototype with three positions",
       [](RulesFileBuilder* r) {
         AutomatonBuilder a = r->add_automaton();
         a.exit_token(a.token_path(0, {{WORD, ANY}}), rule_token("wide", 7, 3));
       },
       "symbols->get_features_size() == n_symbols"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rules = RulesFileBuilder(2);
    c.build(&rules);
    set_text("ab");
    word(0, 2);
    try {
      run();
      ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), c.check);
    }
  }
}

TEST_F(CascadeTest, AnAutomatonWithoutStatesMatchesNothing) {
  rules.add_automaton();
  AutomatonBuilder second = rules.add_automaton();
  second.exit_token(second.token_path(0, {{WORD, ANY}}), rule_token("W", 100, 2));
  set_text("ab");
  word(0, 2);
  run();
  EXPECT_EQ(typed("W").size(), 1u);
}

TEST(ExtractionFlowTest, TokenizerShaperCascadeAndFilterYieldTheTopLevelMatches) {
  // Five positions so that the shaper's class (position 4) can be matched: 1 is a number of up
  // to three digits.
  const std::vector<int> number = {WORD, ANY, ANY, ANY, 1};
  const std::vector<int> word_step = {WORD, ANY, ANY, ANY, ANY};
  const std::vector<int> space = {SEP, ANY, ANY, ANY, ANY};
  RulesFileBuilder rules(5);
  AutomatonBuilder numbers = rules.add_automaton();
  numbers.exit_token(numbers.token_path(0, {number}), rule_token("NUM", 10, 5));
  AutomatonBuilder quantities = rules.add_automaton();
  const std::vector<int> num = {10, ANY, ANY, ANY, ANY};
  // Two rules with one id: the shorter match is emitted first and so wins the overlap.
  quantities.exit_token(quantities.token_path(0, {num, space, word_step}), rule_token("QTY", 11, 5));
  quantities.exit_token(quantities.token_path(0, {num, space, word_step, space, word_step}),
                        rule_token("QTY", 11, 5));
  TempDir dir;
  qzu::vrmal::oxa::Automatons_ptr automata = rules.load(dir)->get_transducers();

  qzu::vrmal::oxa::NLPPipeline pipeline;
  pipeline.addModule(std::make_shared<qzu::vrmal::oxa::Tokenizer>());
  pipeline.addModule(std::make_shared<qzu::vrmal::oxa::Shaper>());
  pipeline.addModule(std::make_shared<qzu::vrmal::oxa::GapFiller>());
  pipeline.addModule(std::make_shared<TransducersCascadeModuleAdapter>(automata));
  pipeline.addModule(std::make_shared<qzu::vrmal::oxa::TokensFilter>());

  TokenFactory factory(5);
  auto doc = std::make_shared<TokenDoc>("buy 2 apples and 10 pears or 7");
  pipeline.run(&factory, doc);
  std::vector<std::string> results;
  for (const Token* t : doc->tokens) {
    results.push_back(t->type + ":" + doc->text.substr(t->begin, t->end - t->begin));
  }
  EXPECT_EQ(results, (std::vector<std::string>{"NUM:7", "QTY:2 apples", "QTY:10 pears"}));
}

TEST(TokenSourceTest, RangeAfterFollowsOnlyLaterTokensThatBeginAtTheEnd) {
  TokenFactory factory(1);
  TokenSource source(&factory);
  auto doc = std::make_shared<TokenDoc>("abcd");
  doc->tokens = {factory.make_token(&factory.word_symbols, 2, 4),
                 factory.make_token(&factory.separator_symbols, 2, 2),
                 factory.make_token(&factory.word_symbols, 0, 2),
                 factory.make_token(&factory.filler_symbols, 2, 2),
                 factory.make_token(&factory.word_symbols, 3, 4)};
  source.initial_tokens(&factory, doc);
  source.next_layer();
  // sentinel, [0,0), [0,2), [2,2), [2,2), [2,4), [3,4), [4,4), sentinel
  ASSERT_EQ(source.get_current_layer_tokens(), 9u);
  auto after = [&](int index) {
    std::vector<int> out;
    source.tokens_after(index, &out);
    return out;
  };
  EXPECT_EQ(after(0), (std::vector<int>{1, 2}));  // the beginning sentinel ends at 0
  EXPECT_EQ(after(2), (std::vector<int>{3, 4, 5}));
  EXPECT_EQ(after(3), (std::vector<int>{4, 5}));
  EXPECT_EQ(after(4), (std::vector<int>{5}));
  EXPECT_EQ(after(6), (std::vector<int>{7}));
  EXPECT_EQ(after(7), std::vector<int>{});  // nothing but the end sentinel lies behind
  std::vector<Token*> tokens;
  source.tokens_after(2, &tokens);
  EXPECT_EQ(tokens.size(), 3u);

  // Tokens emitted during a run lie behind the end sentinel and are never reached.
  source.add_token(factory.make_token(&factory.word_symbols, 4, 6));
  EXPECT_EQ(after(7), std::vector<int>{});

  try {
    source.get_token(9);
    ADD_FAILURE();
  } catch (const qzu::vrmal::oxa::InvariantViolation& e) {
    EXPECT_STREQ(e.what(), "index < current_layer_tokens");
  }
  try {
    source.tokens_after(10, &tokens);
    ADD_FAILURE();
  } catch (const qzu::vrmal::oxa::InvariantViolation& e) {
    EXPECT_STREQ(e.what(), "token_index < (long)tokens.size()");
  }
}

TEST(CascadeGrowthTest, WarningIsComposedFromTwoPointOneTimesThePreviousLayer) {
  struct Case {
    size_t layer, previous, size;
    std::string warning;
  };
  const std::vector<Case> cases = {
      {0, 0, 50, ""},
      {1, 10, 20, ""},
      {1, 10, 21, ""},
      {1, 10, 22, "Too many generated tokens by layer 1, previous size: 10 current size: 22ratio: (2.2)"},
      {2, 10, 25, "Too many generated tokens by layer 2, previous size: 10 current size: 25ratio: (2.5)"},
      {3, 3, 7, "Too many generated tokens by layer 3, previous size: 3 current size: 7ratio: (2.33333)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TransducerCascadeRunner::growth_warning(c.layer, c.previous, c.size), c.warning);
  }
}

}  // namespace
