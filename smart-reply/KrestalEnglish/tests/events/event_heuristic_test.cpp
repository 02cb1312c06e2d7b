/*
 * Tests the event selection heuristic: how `better` picks one of two results by their event
 * values, how span lengths are measured, how `compare_tokens` orders token trees, and how `filter`
 * groups, ranks, marks and prunes results. Event values are trees built by event_value from a
 * small Event description. Optional parts of an event are added only when set. Each table row
 * carries its own name as the failure message.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SemanticExtraction/EventHeuristic.h"
#include "SemanticExtraction/OxaAssertionError.h"
#include "ValueTrees.h"

namespace oxa = qzu::vrmal::oxa;
namespace se = qzu::vrmal::oxa::SemanticExtraction;
using events_test::num;
using events_test::str;
using events_test::tree;
using se::EventHeuristic;
using se::Result;
using se::Var;
using se::Var_ptr;

namespace {

// What an event value holds beyond its start span 0..start: an optional place 0..place, an
// optional title [title_begin, title_end), an optional priority (a text, as programs store it).
struct Event {
  // Length of the start span; every event value has one, and the top-level beginIndex is always 0.
  int start;
  int place = -1;
  // Both title fields stay -1 unless with_title sets them; event_value checks only title_begin to
  // decide whether a title exists.
  int title_begin = -1;
  int title_end = -1;
  const char* priority = nullptr;
};

Event with_place(int start, int place) {
  Event e{start};
  e.place = place;
  return e;
}

Event with_title(int start, int begin, int end) {
  Event e{start};
  e.title_begin = begin;
  e.title_end = end;
  return e;
}

Event with_priority(const char* priority) {
  // Start 4 is the same start the other rows mostly use, so only the priority tells these results
  // apart.
  Event e{4};
  e.priority = priority;
  return e;
}

// A place or title that isn't set becomes an absent key in the tree, not an empty span, which is
// what makes "a place beats none" differ from a comparison of lengths.
Var_ptr event_value(const Event& e) {
  Var_ptr value = tree({{"beginIndex", num(0)},
                        {"Event/duration/start/beginIndex", num(0)},
                        {"Event/duration/start/endIndex", num(e.start)}});
  if (e.place >= 0) {
    value->put({"Event", "place"}, tree({{"beginIndex", num(0)}, {"endIndex", num(e.place)}}));
  }
  if (e.title_begin >= 0) {
    value->put({"Event", "title"},
               tree({{"beginIndex", num(e.title_begin)}, {"endIndex", num(e.title_end)}}));
  }
  // Priorities are stored as text; filter reads them as numbers, so a text like "high" raises
  // VarTypeException there.
  if (e.priority != nullptr) value->put("priority", str(e.priority));
  return value;
}

// Rules traced by the rows: a longer start wins, then a shorter place, a place beats none, then
// titles. When a has no title, b is answered even if b lacks one too. Two titles decide only when
// they overlap, where the shorter wins; equal lengths, disjoint or merely touching titles tie and
// give null.
TEST(EventHeuristicBetter, ComparesStartThenPlaceThenTitle) {
  enum Winner { kA, kB, kNone };
  struct Case {
    const char* what;
    Event a, b;
    Winner winner;
  };
  const Case cases[] = {
      {"longer start", Event{6}, Event{4}, kA},
      {"longer start second", Event{4}, Event{6}, kB},
      {"longer start beats a shorter place", with_place(6, 9), with_place(4, 1), kA},
      {"shorter place", with_place(4, 3), with_place(4, 5), kA},
      {"shorter place second", with_place(4, 5), with_place(4, 3), kB},
      {"a place beats none", Event{4}, with_place(4, 5), kB},
      {"a place beats none, first", with_place(4, 5), Event{4}, kA},
      {"a title beats none", with_title(4, 0, 4), Event{4}, kA},
      {"no title answers the second", Event{4}, Event{4}, kB},
      {"no title answers the second, even with one", Event{4}, with_title(4, 0, 4), kB},
      {"equal places fall through to titles", with_place(4, 3), with_place(4, 3), kB},
      {"shorter of overlapping titles", with_title(4, 0, 2), with_title(4, 1, 7), kA},
      {"shorter of overlapping titles second", with_title(4, 1, 7), with_title(4, 0, 2), kB},
      {"overlapping titles of equal length tie", with_title(4, 0, 3), with_title(4, 1, 4), kNone},
      {"titles apart tie", with_title(4, 0, 4), with_title(4, 6, 9), kNone},
      {"touching titles do not overlap", with_title(4, 0, 4), with_title(4, 4, 9), kNone},
  };
  // 3 is the max_results the filter cases default to; these rows only call better.
  EventHeuristic heuristic(3);
  // Tokens stay null because better reads only the event values.
  oxa::Token* no_token = nullptr;
  for (const Case& c : cases) {
    Result a{no_token, event_value(c.a)};
    Result b{no_token, event_value(c.b)};
    // kNone maps to null, the value better returns for a tie.
    Result* expected = c.winner == kA ? &a : (c.winner == kB ? &b : nullptr);
    EXPECT_EQ(expected, heuristic.better(&a, &b)) << c.what;
  }
}

TEST(EventHeuristicBetter, SpanLengthsAreUnsigned) {
  EventHeuristic heuristic(3);
  // An end before the begin is a very long span.
  Result backwards{nullptr, tree({{"Event/duration/start/beginIndex", num(10)},
                                  {"Event/duration/start/endIndex", num(5)}})};
  Result plain{nullptr, event_value(Event{100})};
  // The backwards start measures 5 - 10 as unsigned, 4294967291, which is longer than 100, so it
  // wins.
  EXPECT_EQ(&backwards, heuristic.better(&backwards, &plain));

  struct Case {
    Var_ptr span;
    uint32_t length;
  };
  // Rows traced: 7 - 3 = 4; indexes given as text count as their numbers; 3 - 7 wraps to 2^32 - 4
  // = 4294967292; a negative begin is subtracted as it is, 3 - (-5) = 8.
  const Case cases[] = {
      {tree({{"beginIndex", num(3)}, {"endIndex", num(7)}}), 4u},
      {tree({{"beginIndex", str("3")}, {"endIndex", str("7")}}), 4u},
      {tree({{"beginIndex", num(7)}, {"endIndex", num(3)}}), 4294967292u},
      {tree({{"beginIndex", num(-5)}, {"endIndex", num(3)}}), 8u},
  };
  for (const Case& c : cases) EXPECT_EQ(c.length, heuristic.len(c.span)) << c.span;
}

TEST(EventHeuristicBetter, SpansWithoutIndexes) {
  EventHeuristic heuristic(3);
  // Returns the OxaAssertionError text thrown by better, or "no failure" when better returns;
  // other exceptions are not caught.
  auto failure = [&heuristic](Var_ptr a_value, Var_ptr b_value) -> std::string {
    Result a{nullptr, a_value};
    Result b{nullptr, b_value};
    try {
      heuristic.better(&a, &b);
    } catch (const se::OxaAssertionError& e) {
      return e.what();
    }
    return "no failure";
  };
  // An endIndex of -1 counts as not set; the message prints the span with its indexes turned into
  // strings.
  Var_ptr unset_end = tree(
      {{"Event/duration/start/beginIndex", num(3)}, {"Event/duration/start/endIndex", num(-1)}});
  EXPECT_EQ("beginIndex or endIndex not set for var: {\"beginIndex\":\"3\",\"endIndex\":\"-1\"}",
            failure(event_value(Event{4}), unset_end));

  Var_ptr placeless = event_value(Event{4});
  placeless->put({"Event", "place"}, tree({{"beginIndex", num(2)}}));
  EXPECT_EQ("beginIndex or endIndex not set for var: {\"beginIndex\":\"2\"}",
            failure(event_value(with_place(4, 3)), placeless));

  Var_ptr endless_title = event_value(Event{4});
  endless_title->put({"Event", "title"}, tree({{"beginIndex", num(1)}}));
  EXPECT_EQ("beginIndex or endIndex not set for var: {\"beginIndex\":\"1\"}",
            failure(event_value(with_title(4, 0, 5)), endless_title));

  // A missing place on one side is no failure: the present one wins without being measured.
  EXPECT_EQ("no failure", failure(event_value(Event{4}), placeless));
}

// compare_tokens gives 1 when x sorts first, -1 when y does, 0 for equal trees. It compares begin,
// then end, then id symbol, then the children: fewer first, otherwise the first differing pair
// (leaf_1 begins after leaf_0, so -1).
TEST(CompareTokens, OrdersByPositionsSymbolAndChildren) {
  events_test::Tokens tokens;
  auto leaf_0 = tokens.make(5, 0, 2);
  auto leaf_1 = tokens.make(5, 1, 2);
  struct Case {
    const char* what;
    oxa::Token *x, *y;
    int expected;
  };
  const Case cases[] = {
      {"earlier begin", tokens.make(1, 0, 9), tokens.make(1, 1, 5), 1},
      {"later begin", tokens.make(1, 1, 5), tokens.make(1, 0, 9), -1},
      {"earlier end", tokens.make(1, 0, 5), tokens.make(1, 0, 6), 1},
      {"smaller id symbol", tokens.make(10, 0, 5), tokens.make(11, 0, 5), 1},
      {"larger id symbol", tokens.make(11, 0, 5), tokens.make(10, 0, 5), -1},
      {"fewer children", tokens.make(1, 0, 5), tokens.make(1, 0, 5, {leaf_0}), 1},
      {"first differing child", tokens.make(1, 0, 5, {leaf_0, leaf_1}),
       tokens.make(1, 0, 5, {leaf_0, leaf_0}), -1},
      {"equal trees", tokens.make(1, 0, 5, {leaf_0}), tokens.make(1, 0, 5, {leaf_0}), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(c.expected, se::compare_tokens(c.x, c.y)) << c.what;
}

// One result of a filter case: the token's id symbol and positions, and its event.
struct Input {
  // id is the token's id symbol; only results with the same id can compete in filter.
  int id, begin, end;
  Event event;
};

struct FilterCase {
  const char* what;
  std::vector<Input> inputs;
  std::string marks;  // per input, in input order: S selected, N not selected
  unsigned max_results = 3;
};

TEST(EventHeuristicFilter, GroupsSelectsMarksAndRemoves) {
  // Within a group of one id whose spans chain by overlap, results beaten by another are not
  // selected. The rest are ranked by priority, highest first, ties by document position, and at
  // most max_results are selected. Cycle row: first beats second (overlapping titles, 2 < 6),
  // third beats second (3 < 6), first and third are disjoint and tie, so S N S.
  const std::vector<FilterCase> cases = {
      {"overlapping results of one rule: the longer start",
       {{1, 5, 10, Event{4}}, {1, 8, 12, Event{6}}},
       "NS"},
      {"a begin at the furthest end starts a new group",
       {{1, 0, 5, Event{4}}, {1, 5, 9, Event{6}}},
       "SS"},
      {"a chain is one group although its ends do not overlap",
       {{1, 0, 5, Event{2}}, {1, 4, 8, Event{3}}, {1, 7, 10, Event{4}}},
       "NNS"},
      {"different rules never compete", {{1, 0, 5, Event{4}}, {2, 0, 5, Event{6}}}, "SS"},
      {"a later result of another rule does not break a group",
       {{1, 0, 6, Event{4}}, {2, 2, 3, Event{4}}, {1, 4, 8, Event{6}}},
       "NSS"},
      {"no preference: the earlier in begin order is kept",
       {{1, 3, 8, Event{4}}, {1, 0, 6, Event{4}}},
       "NS"},
      {"a title beats none", {{1, 0, 6, Event{4}}, {1, 3, 8, with_title(4, 3, 5)}}, "NS"},
      {"titles apart tie: both are candidates",
       {{1, 0, 6, with_title(4, 0, 4)}, {1, 3, 8, with_title(4, 6, 9)}},
       "SS"},
      {"the shorter place", {{1, 0, 6, with_place(4, 5)}, {1, 3, 8, with_place(4, 3)}}, "NS"},
      {"priorities 1, 5, none, 5, 2",
       {{1, 0, 2, with_priority("1")},
        {1, 3, 5, with_priority("5")},
        {1, 6, 8, Event{4}},
        {1, 9, 11, with_priority("5")},
        {1, 12, 14, with_priority("2")}},
       "NSNSS"},
      {"a priority text counts as its number",
       {{1, 0, 2, Event{4}},
        {1, 3, 5, Event{4}},
        {1, 6, 8, Event{4}},
        {1, 9, 11, with_priority("7")}},
       "SSNS"},
      {"equal priorities: by document position",
       {{1, 9, 11, Event{4}}, {1, 6, 8, Event{4}}, {3, 0, 2, Event{4}}, {2, 0, 2, Event{4}}},
       "NSSS"},
      {"a cycle of preferences stays inside its group",
       {{1, 0, 9, with_title(4, 0, 2)},
        {1, 1, 9, with_title(4, 1, 7)},
        {1, 2, 9, with_title(4, 6, 9)}},
       "SNS"},
      {"at most max_results", {{1, 0, 2, Event{4}}, {2, 0, 2, Event{4}}}, "SN", 1},
  };
  for (const FilterCase& c : cases) {
    events_test::Tokens tokens;
    std::vector<Result> results;
    for (const Input& in : c.inputs) {
      results.push_back(Result{tokens.make(in.id, in.begin, in.end), event_value(in.event)});
    }
    // Copied before filter runs; the copies share their vars, so the marks filter writes can be
    // read through all.
    const std::vector<Result> all = results;
    EventHeuristic(c.max_results).filter(&results);

    std::string marks;
    std::vector<Result> kept;
    for (const Result& r : all) {
      // A result filter left unmarked reads as "" and shows as "?".
      const std::string mark = r.var->get("SelectionHeuristic")->as_string("");
      marks += mark == "SELECTED" ? "S" : (mark == "NOT_SELECTED" ? "N" : "?");
      if (mark == "SELECTED") kept.push_back(r);
    }
    EXPECT_EQ(c.marks, marks) << c.what;
    // The kept results, in their input order.
    ASSERT_EQ(kept.size(), results.size()) << c.what;
    for (size_t i = 0; i < kept.size(); ++i) {
      EXPECT_EQ(kept[i].token, results[i].token) << c.what;
      EXPECT_EQ(kept[i].var, results[i].var) << c.what;
    }
  }
}

TEST(EventHeuristicFilter, EmptyAndFailures) {
  std::vector<Result> none;
  // An empty input must come back empty, with nothing to group or rank.
  EventHeuristic(3).filter(&none);
  EXPECT_TRUE(none.empty());

  events_test::Tokens tokens;
  Var_ptr unset_end = tree(
      {{"Event/duration/start/beginIndex", num(3)}, {"Event/duration/start/endIndex", num(-1)}});
  // Alone in its group, an unmeasurable start is never measured.
  std::vector<Result> alone = {{tokens.make(1, 0, 5), unset_end}};
  EventHeuristic(3).filter(&alone);
  EXPECT_EQ(1u, alone.size());

  std::vector<Result> compared = {{tokens.make(1, 0, 5), unset_end},
                                  {tokens.make(1, 2, 6), event_value(Event{4})}};
  // A second, overlapping result of the same id forces a comparison of starts, and the unset end
  // throws.
  EXPECT_THROW(EventHeuristic(3).filter(&compared), se::OxaAssertionError);

  // The two results don't overlap, so "high" fails only when the priorities are ranked.
  std::vector<Result> bad_priority = {{tokens.make(1, 0, 2), event_value(with_priority("high"))},
                                      {tokens.make(1, 3, 5), event_value(Event{4})}};
  try {
    EventHeuristic(3).filter(&bad_priority);
    FAIL() << "no failure";
  } catch (const se::VarTypeException& e) {
    EXPECT_STREQ("can't convert [high] to int", e.what());
  }
}

}  // namespace
