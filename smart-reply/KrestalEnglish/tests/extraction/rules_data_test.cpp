// RulesData: loading rules files made in code, its error texts and the conversions it performs.
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "DataReaders/RulesData.h"
#include "RulesFileBuilder.h"
#include "mech_desc.pb.h"

namespace {

using krestal_fixtures::RulesFileBuilder;
using krestal_fixtures::TempDir;
using krestal_fixtures::rule_token;
using krestal_fixtures::token_template;
using qzu::vrmal::oxa::Automaton;
using qzu::vrmal::oxa::Feature;
using qzu::vrmal::oxa::PatternMappings_ptr;
using qzu::vrmal::oxa::RulesData;
using qzu::vrmal::oxa::RulesData_ptr;

// Returns the runtime_error text, or "no error" if construction succeeds; other exception types
// are not caught here.
std::string load_error(const std::string& path) {
  try {
    RulesData rules(path);
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  return "no error";
}

TEST(RulesDataTest, RoundTripKeepsTheWholeMessageAndSharesIt) {
  TempDir dir;
  RulesFileBuilder builder(3);
  builder.plaintext_pattern("hello", {rule_token("greet", 12, 3)})
      .regexp_pattern("\\d+", {rule_token("num", 13, 3)})
      .extractor(12, "greet", {{{"kind"}, {"hello"}}})
      .symbol_name(12, "id_greet")
      .position_name(0, "id");
  builder.add_automaton().token_path(0, {{-10, -1, -1}});
  // load writes the builder's message to dir and reads it back through RulesData.
  RulesData_ptr rules = builder.load(dir);

  EXPECT_EQ(rules->get_path(), dir.file("rules.pb"));
  // Equal serialized bytes show the loaded message keeps every field of the built one, debug info
  // included.
  EXPECT_EQ(rules->get_rules()->SerializeAsString(), builder.rules().SerializeAsString());
  // Two calls return the same object, so get_rules shares the message.
  EXPECT_EQ(rules->get_rules().get(), rules->get_rules().get());
  EXPECT_EQ(rules->get_rules()->debug_info().symbol_positiion_meaning(0).position_name(), "id");
}

TEST(RulesDataTest, BadFilesFailWithTheirTexts) {
  TempDir dir;
  const std::string missing = dir.file("missing.pb");
  // A path that cannot be opened is the only case with its own text; every other failure below
  // uses the parse message.
  EXPECT_EQ(load_error(missing), "can't open file: " + missing);

  struct Case {
    const char* name;
    std::string content;
  };
  machines::Rules_set_description no_destination;
  RulesFileBuilder partial(3);
  // A transition with a symbol but no destination_state; SerializePartialAsString writes it even
  // though a required field is missing.
  partial.rules().add_automatons()->add_states()->add_transitions()->set_symbol(1);
  const std::vector<Case> cases = {
      {"empty.pb", ""},
      {"garbage.pb", "\xff\xff\xff\xff"},
      {"truncated.pb", RulesFileBuilder(3).serialize().substr(0, 3)},
      {"no-destination.pb", partial.rules().SerializePartialAsString()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.write_file(c.name, c.content);
    EXPECT_EQ(load_error(path), "error while parsing protobuf file: " + path);
  }
  // A directory as path fails with the parse message, not "can't open file".
  EXPECT_EQ(load_error(dir.path()), "error while parsing protobuf file: " + dir.path());
}

// Every recognition allocates the signature's number of attribute lists for each kind of token:
// a number outside 1 to the limit refuses the file at load instead of costing seconds and
// gigabytes on every message.
TEST(RulesDataTest, AttributeCountOutsideTheLimitIsRefused) {
  TempDir dir;
  struct Case {
    int n_attributes;
    bool loads;
  };
  // The message expected below spells the upper bound as 1024, while the cases use
  // RulesData::kMaxAttributes, so the two must change together. -2147483647 - 1 is written that
  // way because the literal 2147483648 does not fit in an int.
  const Case cases[] = {
      {1, true},           {7, true},           {RulesData::kMaxAttributes, true},
      {0, false},          {-1, false},         {RulesData::kMaxAttributes + 1, false},
      {16777216, false},   {2147483646, false}, {-2147483647 - 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n_attributes);
    RulesFileBuilder builder(1);
    // The builder's own n_attributes of 1 is overwritten here before the file is written.
    builder.rules().mutable_signature()->set_n_attributes(c.n_attributes);
    const std::string path = dir.write_file("rules.pb", builder.serialize());
    if (c.loads) {
      EXPECT_EQ(RulesData(path).get_rules()->signature().n_attributes(), c.n_attributes);
    } else {
      EXPECT_EQ(load_error(path), "error while parsing protobuf file: " + path + " (n_attributes " +
                                      std::to_string(c.n_attributes) + " is outside 1 to 1024)");
    }
  }
}

TEST(RulesDataTest, SignatureOnlyFileYieldsNothing) {
  TempDir dir;
  // Each getter returns a collection even when it is empty: all four are dereferenced without a
  // null check.
  RulesData_ptr rules = RulesFileBuilder(7).load(dir);
  EXPECT_TRUE(rules->get_plain_mappings()->empty());
  EXPECT_TRUE(rules->get_regexp_mappings()->empty());
  EXPECT_TRUE(rules->get_transducers()->empty());
  EXPECT_TRUE(rules->get_rpn_programs()->empty());
  EXPECT_FALSE(rules->get_rules()->has_debug_info());
}

TEST(RulesDataTest, TransitionsOnTheAnySymbolBecomeTheWildcardMove) {
  TempDir dir;
  RulesFileBuilder builder(1);
  krestal_fixtures::AutomatonBuilder automaton = builder.add_automaton();
  for (int i = 0; i < 5; ++i) automaton.add_state();
  // State 0 has two wildcard transitions, to 2 and then to 4. The loaded state keeps 4 (the later
  // one) and drops both from transitions.
  automaton.transition(0, 5, 1).transition(0, -1, 2).transition(0, 7, 3).transition(0, -1, 4);
  // A repeated symbol (9 twice) is kept as two pairs, in file order.
  automaton.transition(1, 9, 2).transition(1, 9, 3);
  // A destination of -1 on an ordinary symbol is kept as it is in the pair.
  automaton.transition(2, 6, -1);
  // State 3 has no transition, state 4 only a wildcard one.
  automaton.transition(4, -1, 0);
  // A file whose any-symbol is 5 makes transitions on 5 the wildcard ones.
  RulesFileBuilder other_any(1, 5);
  krestal_fixtures::AutomatonBuilder second = other_any.add_automaton();
  second.add_state();
  second.transition(0, 5, 1).transition(0, -1, 2);

  std::shared_ptr<qzu::vrmal::oxa::Automatons> automata = builder.load(dir)->get_transducers();
  ASSERT_EQ(automata->size(), 1u);
  const std::vector<Automaton::State>& states = (*automata)[0]->states;
  ASSERT_EQ(states.size(), 5u);
  typedef std::vector<std::pair<int, int>> Pairs;
  EXPECT_EQ(states[0].transitions, (Pairs{{5, 1}, {7, 3}}));
  EXPECT_EQ(states[0].wildcard_destination, 4);
  EXPECT_EQ(states[1].transitions, (Pairs{{9, 2}, {9, 3}}));
  // A state with no wildcard transition has wildcard_destination -1.
  EXPECT_EQ(states[1].wildcard_destination, -1);
  EXPECT_EQ(states[2].transitions, (Pairs{{6, -1}}));
  EXPECT_TRUE(states[3].transitions.empty());
  EXPECT_EQ(states[3].wildcard_destination, -1);
  EXPECT_TRUE(states[4].transitions.empty());
  EXPECT_EQ(states[4].wildcard_destination, 0);

  // A second directory is needed because load writes to the same file name, rules.pb, each time.
  TempDir other_dir;
  std::shared_ptr<qzu::vrmal::oxa::Automatons> other_automata =
      other_any.load(other_dir)->get_transducers();
  const Automaton::State& other = (*other_automata)[0]->states[0];
  EXPECT_EQ(other.transitions, (Pairs{{-1, 2}}));
  // Here transitions on 5 become the wildcard move, and the transition on -1 stays an ordinary
  // pair.
  EXPECT_EQ(other.wildcard_destination, 1);
}

TEST(RulesDataTest, AutomataKeepFileOrderAndExitPrototypes) {
  TempDir dir;
  RulesFileBuilder builder(2);
  krestal_fixtures::AutomatonBuilder first = builder.add_automaton();
  // token_path seems to add one state per position: one token of two positions gives 1 + 2 = 3
  // states, and below two such tokens give 1 + 4 = 5.
  const int end = first.token_path(0, {{-10, -1}});
  first.exit_token(end, rule_token("A", 100, 2)).exit_token(end, rule_token("B", 101, 2));
  builder.add_automaton().token_path(0, {{100, -1}, {100, -1}});
  std::shared_ptr<qzu::vrmal::oxa::Automatons> automata = builder.load(dir)->get_transducers();
  ASSERT_EQ(automata->size(), 2u);
  const std::vector<Automaton::State>& states = (*automata)[0]->states;
  ASSERT_EQ(states.size(), 3u);
  ASSERT_EQ(states[2].exit_tokens.size(), 2u);
  EXPECT_EQ(states[2].exit_tokens[0].type, "A");
  EXPECT_EQ(states[2].exit_tokens[1].type, "B");
  // Position 0 of B's prototype keeps its id 101.
  EXPECT_EQ(states[2].exit_tokens[1].symbols[0], Feature({101}));
  EXPECT_EQ((*automata)[1]->states.size(), 5u);
}

TEST(RulesDataTest, PatternsBecomeOnePairPerPatternWithTheirPrototypes) {
  TempDir dir;
  RulesFileBuilder builder(3);
  // The repeated 1 in the first position is kept, as the feature check below shows.
  builder.plaintext_pattern("one", {token_template("T", {{1, 1}, {}, {4}})})
      .plaintext_pattern("two", {})
      .plaintext_pattern("three", {rule_token("x", 5, 3), rule_token("y", 6, 2)})
      .regexp_pattern("a+", {rule_token("r", 7, 3)});
  RulesData_ptr rules = builder.load(dir);

  PatternMappings_ptr plain = rules->get_plain_mappings();
  ASSERT_EQ(plain->size(), 3u);
  EXPECT_EQ((*plain)[0].first, "one");
  EXPECT_EQ((*plain)[1].first, "two");
  EXPECT_EQ((*plain)[2].first, "three");
  const qzu::vrmal::oxa::TokenPrototype& prototype = (*plain)[0].second->at(0);
  EXPECT_EQ(prototype.type, "T");
  EXPECT_EQ(prototype.symbols.features(), (std::vector<Feature>{{1, 1}, {}, {4}}));
  // A pattern with no exit symbols still gets a list, just an empty one.
  ASSERT_NE((*plain)[1].second, nullptr);
  EXPECT_TRUE((*plain)[1].second->empty());
  // Positions are not checked here: the two-position prototype is kept as it is.
  ASSERT_EQ((*plain)[2].second->size(), 2u);
  EXPECT_EQ((*plain)[2].second->at(1).symbols.get_features_size(), 2);

  PatternMappings_ptr regexps = rules->get_regexp_mappings();
  ASSERT_EQ(regexps->size(), 1u);
  EXPECT_EQ((*regexps)[0].first, "a+");
  EXPECT_EQ((*regexps)[0].second->at(0).type, "r");
  // Each call to get_plain_mappings builds new prototype lists, unlike get_rules, which shares one
  // message.
  EXPECT_NE(rules->get_plain_mappings()->at(0).second, (*plain)[0].second);
}

TEST(RulesDataTest, ExtractorsWithOneSymbolJoinIntoOneProgram) {
  TempDir dir;
  RulesFileBuilder builder(3);
  builder.extractor(12, "first", {{{"date", "day"}, {"$1", "int"}}})
      .extractor(13, "empty", {})
      .extractor(12, "second", {{{"kind"}, {"x"}}, {{}, {"a", "b", "concat"}}});
  qzu::vrmal::oxa::SemanticExtraction::RpnMachine::Programs_ptr programs =
      builder.load(dir)->get_rpn_programs();
  // Programs are keyed by for_token: both extractors for 12 go into one program and 13 gets its
  // own. Their type strings are not part of the result checked here.
  ASSERT_EQ(programs->size(), 2u);
  const auto& joined = programs->at(12).mappers;
  // 12's mappers are the first extractor's one followed by the second's two, in file order.
  ASSERT_EQ(joined.size(), 3u);
  EXPECT_EQ(joined[0].first, (std::vector<std::string>{"date", "day"}));
  EXPECT_EQ(joined[0].second, (std::vector<std::string>{"$1", "int"}));
  EXPECT_EQ(joined[1].first, (std::vector<std::string>{"kind"}));
  EXPECT_TRUE(joined[2].first.empty());
  EXPECT_EQ(joined[2].second, (std::vector<std::string>{"a", "b", "concat"}));
  EXPECT_TRUE(programs->at(13).mappers.empty());
}

}  // namespace
