/*
 * Tests the event extractor, which runs RPN programs for each token, keeps a selection of the
 * resulting events and normalises each kept event's duration start and end. Programs keyed by
 * token id write Event.duration paths, and kEvent's start is copied from its first child's span
 * through RV. The clock is injected and counted, so tests can see when it stands in for a missing
 * ref_date. Further tests cover which values are rejected as events and with what message, how
 * selection and normalisation failures surface, and the factory that builds both extractors over
 * the same programs.
 */
#include <gtest/gtest.h>

#include <boost/date_time/gregorian/gregorian.hpp>
#include <boost/date_time/posix_time/posix_time.hpp>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "Rpn/RpnMachine.h"
#include "Rpn/RpnOperators.h"
#include "SemanticExtraction/EventSemanticExtractor.h"
#include "SemanticExtraction/OxaAssertionError.h"
#include "SemanticExtraction/SemanticExtractorException.h"
#include "SemanticExtraction/SemanticExtractorsFactory.h"
#include "Token/DetachedToken.h"
#include "Token/TokenDoc.h"
#include "ValueTrees.h"

namespace oxa = qzu::vrmal::oxa;
namespace se = qzu::vrmal::oxa::SemanticExtraction;
using events_test::num;
using events_test::str;
using events_test::tree;
using se::EventSemanticExtractor;
using se::Var;
using se::Var_ptr;

namespace {

enum {
  kEvent = 200,       // start span from child 0, on the Friday after the reference, two hours long
  kOtherEvent = 201,  // the same, with priority 1
  kNotAnEvent = 210,  // stores only "x"
  kEndlessStart = 211,  // a start span without endIndex
  kBroken = 212,        // a program that fails
  kUnsetStart = 213,    // a start span with endIndex -1
  kSpan = 300,          // no program: read with RV it gives its token fields
  kNoProgram = 999,
};

class EventExtractorTest : public ::testing::Test {
 protected:
  // The document text fixes every raw field: characters 9 to 15 are "friday" and 16 to 23 are "at
  // noon".
  EventExtractorTest()
      : programs_(std::make_shared<se::RpnMachine::Programs>()),
        doc_(std::make_shared<oxa::TokenDoc>("lunch on friday at noon in the cafe, then dinner")),
        clock_reads_(0) {
    for (int id : {kEvent, kOtherEvent}) {
      program(id, {"Event", "duration", "start"}, {"0", "RV"});
      program(id, {"Event", "duration", "start", "DateTime", "date", "point", "d_of_w"}, {"5"});
      program(id, {"Event", "duration", "end", "DateTime", "time", "delta", "dhr"}, {"2"});
    }
    program(kOtherEvent, {"priority"}, {"1"});
    program(kNotAnEvent, {"x"}, {"1"});
    program(kEndlessStart, {"Event", "duration", "start", "beginIndex"}, {"1"});
    program(kBroken, {"x"}, {"1", "x", "+"});
    program(kUnsetStart, {"Event", "duration", "start", "beginIndex"}, {"3"});
    program(kUnsetStart, {"Event", "duration", "start", "endIndex"}, {"-1"});
  }

  void program(int id, std::vector<std::string> output, std::vector<std::string> symbols) {
    (*programs_)[id].mappers.push_back({std::move(output), std::move(symbols)});
  }

  // An event token over [begin, end) whose start span is [start_begin, start_end).
  oxa::Token* event(int id, int begin, int end, int start_begin, int start_end) {
    return tokens_.make(id, begin, end, {tokens_.make(kSpan, start_begin, start_end)});
  }

  // Saturday 12 December 2026, 18:05:07.
  EventSemanticExtractor extractor() {
    return EventSemanticExtractor(
        std::make_shared<se::RpnMachine::RpnMachineCalculator>(se::RPN_OPERATORS), programs_.get(),
        doc_->text, [this]() {
          ++clock_reads_;
          return boost::posix_time::ptime(boost::gregorian::date(2026, 12, 12),
                                          boost::posix_time::time_duration(18, 5, 7));
        });
  }

  static Var_ptr reference() { return tree({{"ref_date", str("20240115093000")}}); }

  // The thrown exception comes back by copy. If nothing is thrown, the test is marked failed and
  // an exception with a null token is returned, so later ASSERT_NE checks on the token stop the
  // test.
  se::SemanticExtractorException failure(const std::vector<oxa::Token*>& tokens,
                                         const Var_ptr& variables) {
    try {
      extractor().interpret(tokens, variables);
    } catch (const se::SemanticExtractorException& e) {
      return e;
    }
    ADD_FAILURE() << "no failure";
    return se::SemanticExtractorException("", nullptr);
  }

  events_test::Tokens tokens_;
  se::RpnMachine::Programs_ptr programs_;
  oxa::TokenDoc_ptr doc_;
  int clock_reads_;
};

// Of the overlapping tokens shorter (5 to 10) and longer (8 to 12), only longer is kept; other, at
// 36 to 48, overlaps neither. Each kept result is marked SELECTED, and the start's raw "friday"
// comes from its span child at 9 to 15.
TEST_F(EventExtractorTest, KeepsTheBestEventsAndNormalisesTheirPeriods) {
  auto shorter = event(kEvent, 5, 10, 6, 10);
  auto longer = event(kEvent, 8, 12, 9, 15);
  auto other = event(kOtherEvent, 36, 48, 42, 48);
  auto results = extractor().interpret({shorter, longer, other}, reference());

  ASSERT_EQ(2u, results.size());
  EXPECT_EQ(longer, results[0].token);
  EXPECT_EQ(other, results[1].token);
  for (const se::Result& r : results) {
    EXPECT_EQ("SELECTED", r.var->get("SelectionHeuristic")->as_string());
  }
  // The start is normalised against the reference (the Friday after Monday 15 January 2024) and
  // takes its span's fields; the end is normalised against the start.
  Var_ptr period = results[0].var->get({"Event", "duration"});
  EXPECT_EQ(
      "{\"__ruleId\":\"[300]\",\"beginIndex\":\"9\",\"endIndex\":\"15\","
      "\"normalized\":\"20240119093000\",\"raw\":\"friday\"}",
      period->get({"start", "DateTime"})->jsonize());
  EXPECT_EQ("{\"normalized\":\"20240119113000\"}", period->get({"end", "DateTime"})->jsonize());
  EXPECT_EQ(
      "20240119093000",
      results[1].var->get({"Event", "duration", "start", "DateTime", "normalized"})->as_string());
  EXPECT_EQ(0, clock_reads_);

  // With no tokens there is nothing to normalise, so the clock stays unread even without
  // variables.
  EXPECT_TRUE(extractor().interpret({}, nullptr).empty());
  EXPECT_EQ(0, clock_reads_);
  EXPECT_EQ("Event", extractor().getType());
}

// Four events that do not overlap: three are kept and returned in text order. The one dropped is
// the last, which lacks the priority field that tokens[2] carries.
TEST_F(EventExtractorTest, KeepsAtMostThreeByPriorityThenPosition) {
  std::vector<oxa::Token*> tokens = {event(kEvent, 0, 5, 0, 5), event(kEvent, 6, 10, 6, 10),
                                     event(kOtherEvent, 11, 15, 11, 15),
                                     event(kEvent, 16, 20, 16, 20)};
  auto results = extractor().interpret(tokens, reference());
  ASSERT_EQ(3u, results.size());
  EXPECT_EQ(tokens[0], results[0].token);
  EXPECT_EQ(tokens[1], results[1].token);
  EXPECT_EQ(tokens[2], results[2].token);
  for (const se::Result& r : results) {
    EXPECT_FALSE(r.var->get({"Event", "duration", "start", "DateTime", "normalized"})->isEmpty);
  }
}

// Variables without ref_date make the clock the reference, and it is read once for both events.
TEST_F(EventExtractorTest, WithoutRefDateTheClockIsTheReference) {
  auto results = extractor().interpret({event(kEvent, 0, 5, 0, 5), event(kEvent, 6, 10, 6, 10)},
                                       tree({{"user", str("x")}}));
  ASSERT_EQ(2u, results.size());
  // The Friday after Saturday 12 December 2026, at the clock's time of day.
  for (const se::Result& r : results) {
    EXPECT_EQ("20261218180507",
              r.var->get({"Event", "duration", "start", "DateTime", "normalized"})->as_string());
  }
  EXPECT_EQ(1, clock_reads_);
}

// Each bad value makes the whole call fail, even though a good event comes first. kNoProgram
// yields an empty value with no top-level beginIndex, kNotAnEvent lacks the Event path,
// kEndlessStart lacks the start's endIndex, and kBroken fails in its RPN program.
TEST_F(EventExtractorTest, ValuesThatAreNoEvents) {
  struct Case {
    int id;
    const char* message_start;
    const char* message_end;
  };
  const Case cases[] = {
      {kNoProgram, "var: {} \n", "required field beginIndex does not exists in variable"},
      {kNotAnEvent, "var: {\"__ruleId\":\"[210]\",\"beginIndex\":\"0\",",
       "\"x\":\"1\"} \nrequired path Event.duration.start.beginIndex does not exists in variable"},
      {kEndlessStart, "var: {\"Event\":{\"duration\":{\"start\":{\"beginIndex\":\"1\"}}},",
       " \nrequired path Event.duration.start.endIndex does not exists in variable"},
      {kBroken, "can't convert [x] to int", "can't convert [x] to int"},
  };
  for (const Case& c : cases) {
    auto good = event(kEvent, 0, 5, 0, 5);
    auto bad = tokens_.make(c.id, 0, 5);
    se::SemanticExtractorException e = failure({good, bad}, reference());
    const std::string message = e.what();
    // find at 0 and rfind at size minus suffix length check only the start and end of the message,
    // because the JSON in between lists token fields.
    EXPECT_EQ(0u, message.find(c.message_start)) << message;
    EXPECT_EQ(message.size() - std::string(c.message_end).size(), message.rfind(c.message_end))
        << message;
    // Only the message is carried over, with a copy of the failing token.
    EXPECT_EQ("", e.expression) << message;
    EXPECT_EQ(0, e.position) << message;
    EXPECT_TRUE(e.token_trace.empty()) << message;
    ASSERT_NE(nullptr, e.token) << message;
    EXPECT_EQ(c.id, e.token->id_symbol()) << message;
  }
}

// assert_event_var_correct needs the top-level beginIndex plus the start's beginIndex and
// endIndex. A missing path raises a runtime_error that is not an OxaAssertionError, and a
// non-dictionary on the path raises VarTypeException.
TEST_F(EventExtractorTest, AssertEventVarCorrect) {
  // The top-level endIndex is not required.
  EXPECT_NO_THROW(se::assert_event_var_correct(tree({{"beginIndex", num(0)},
                                                     {"Event/duration/start/beginIndex", num(0)},
                                                     {"Event/duration/start/endIndex", num(4)}})));
  try {
    se::assert_event_var_correct(tree({{"beginIndex", num(0)}}));
    FAIL() << "no failure";
  } catch (const se::OxaAssertionError&) {
    FAIL() << "a plain runtime error is expected";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(
        "var: {\"beginIndex\":\"0\"} \nrequired path Event.duration.start.beginIndex does not "
        "exists in variable",
        e.what());
  }
  EXPECT_THROW(se::assert_event_var_correct(tree({{"beginIndex", num(0)}, {"Event", str("x")}})),
               se::VarTypeException);
}

// Two overlapping kUnsetStart tokens, whose start endIndex is -1, make the selection step throw
// OxaAssertionError.
TEST_F(EventExtractorTest, HeuristicAndNormalisationFailures) {
  // The heuristic's own failure passes unwrapped.
  EXPECT_THROW(extractor().interpret(
                   {tokens_.make(kUnsetStart, 0, 5), tokens_.make(kUnsetStart, 2, 6)}, reference()),
               se::OxaAssertionError);

  // A normalisation failure names the kept result's token.
  auto kept = event(kEvent, 0, 5, 0, 5);
  // 30 February 2024 does not exist. The message gains the "Error while normalization" prefix, and
  // the exception carries a copy of kept's token with its begin.
  se::SemanticExtractorException e = failure({kept}, tree({{"ref_date", str("20240230000000")}}));
  EXPECT_STREQ("Error while normalization: Day of month is not valid for year", e.what());
  ASSERT_NE(nullptr, e.token);
  EXPECT_EQ(kEvent, e.token->id_symbol());
  EXPECT_EQ(0, e.token->begin);

  EXPECT_STREQ("Error while normalization: [\"not a dictionary\"] is not a dict",
               failure({kept}, str("not a dictionary")).what());
}

// Each create call builds a new extractor, while get_extractor returns the RPN-only extractor for
// either type text.
TEST_F(EventExtractorTest, FactoryHandsOutEachExtractor) {
  se::SemanticExtractorsFactory factory(programs_, doc_);
  auto event_extractor = factory.create_EventSemanticExtractor(doc_->text);
  auto normalizer = factory.create_GregorianDateTimeNormalizer(doc_->text);
  EXPECT_EQ("Event", event_extractor->getType());
  EXPECT_EQ("GregoianDateTime", normalizer->getType());
  EXPECT_NE(event_extractor, factory.create_EventSemanticExtractor(doc_->text));
  // Selection by type text stays with the RPN-based extractor for every type.
  EXPECT_EQ("OnlyRpn", factory.get_extractor("Event", doc_->text)->getType());
  EXPECT_EQ("OnlyRpn", factory.get_extractor("GregoianDateTime", doc_->text)->getType());

  // Both run the factory's programs over the document text.
  auto shorter = event(kEvent, 5, 10, 6, 10);
  auto longer = event(kEvent, 8, 12, 9, 15);
  auto events = event_extractor->interpret({shorter, longer}, reference());
  ASSERT_EQ(1u, events.size());
  EXPECT_EQ(longer, events[0].token);
  EXPECT_EQ("friday", events[0].var->get({"Event", "duration", "start", "raw"})->as_string());

  // The normalizer was created before this mapper was added, yet it runs it. Hour 12 on the
  // reference day, with the reference's minutes, gives 12:30.
  program(kNotAnEvent, {"DateTime", "time", "point", "hr"}, {"12"});
  auto dates = normalizer->interpret({tokens_.make(kNotAnEvent, 16, 23)}, reference());
  ASSERT_EQ(1u, dates.size());
  EXPECT_EQ(
      "{\"__ruleId\":\"[210]\",\"beginIndex\":\"16\",\"endIndex\":\"23\","
      "\"normalized\":\"20240115123000\",\"raw\":\"at noon\"}",
      dates[0].var->get("DateTime")->jsonize());
}

}  // namespace
