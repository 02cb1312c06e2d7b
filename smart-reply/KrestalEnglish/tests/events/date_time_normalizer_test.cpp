/*
 * Tests the Gregorian date-time normaliser, both through its free functions and as a semantic
 * extractor. Table-driven cases pass normalize_to_iso_date_string a reference text (year, month,
 * day, hour, minute, second as digits) and a value tree of date and time selectors and offsets,
 * then compare the 14-character result, where an empty result means no date matched. Further tests
 * pin which exception each bad reference or description raises, how apply_time_delta carries, how
 * a period's end is normalised against its start, and how the extractor takes its reference from
 * ref_date or, failing that, from an injected clock whose reads are counted.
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
#include "SemanticExtraction/GregorianDateTimeNormalizer.h"
#include "SemanticExtraction/OxaAssertionError.h"
#include "SemanticExtraction/SemanticExtractorException.h"
#include "ValueTrees.h"

namespace se = qzu::vrmal::oxa::SemanticExtraction;
namespace bg = boost::gregorian;
using events_test::num;
using events_test::str;
using events_test::tree;
using se::GregorianDateTimeNormalizer;
using se::Var;
using se::Var_ptr;

namespace {

// Monday 15 January of the leap year 2024, 09:30:00.
const char kReference[] = "20240115093000";

// Every case calls the static entry point through this wrapper, and the text comes back as
// returned, so the empty string the tables expect is the normaliser's own no-match answer.
std::string normalize(const std::string& reference, const Var_ptr& description) {
  return GregorianDateTimeNormalizer::normalize_to_iso_date_string(reference, description);
}

// One table row: a label streamed on failure so the failing row is named, the reference text, the
// description tree and the expected output.
struct NormalizeCase {
  const char* what;
  const char* reference;
  Var_ptr description;
  const char* expected;
};

// Each selector alone, or d_of_w combined with weekday_of_m or weekday_of_y, picks the first
// matching day on or after the reference day and keeps the reference's 09:30:00. For example,
// d_of_w 2 from Monday 15 January gives Tuesday 16 January, and d_of_m 31 from 10 February skips
// February to reach 31 March. The reference day itself qualifies, as m_of_y 1 and the third Monday
// of the year show. Negative values select from the end as the labels give, and a year before the
// reference or a negative year yields the empty string.
TEST(NormalizeToIsoDateString, CalendarSelectors) {
  const NormalizeCase cases[] = {
      {"no date and no time", kReference, Var::mkd(), "20240115093000"},
      {"not a dictionary entry at all", kReference, Var::make_empty(), "20240115093000"},
      {"Tuesday", kReference, tree({{"date/point/d_of_w", num(2)}}), "20240116093000"},
      {"Sunday counted from the end", kReference, tree({{"date/point/d_of_w", num(-7)}}),
       "20240121093000"},
      {"selector as integer text", kReference, tree({{"date/point/d_of_w", str("2")}}),
       "20240116093000"},
      {"the not-set marker", kReference, tree({{"date/point/d_of_w", num(2147483647)}}),
       "20240115093000"},
      {"31st from 10 February", "20240210093000", tree({{"date/point/d_of_m", num(31)}}),
       "20240331093000"},
      {"day before the last of the month", kReference, tree({{"date/point/d_of_m", num(-1)}}),
       "20240130093000"},
      {"month -1 is November", kReference, tree({{"date/point/m_of_y", num(-1)}}),
       "20241101093000"},
      {"month of the reference", kReference, tree({{"date/point/m_of_y", num(1)}}),
       "20240115093000"},
      {"December", kReference, tree({{"date/point/m_of_y", num(12)}}), "20241201093000"},
      {"last day of the year", kReference, tree({{"date/point/d_of_y", num(-1)}}),
       "20241231093000"},
      {"day 60 of a leap year", kReference, tree({{"date/point/d_of_y", num(60)}}),
       "20240229093000"},
      {"first week of month is days 1 to 6", kReference, tree({{"date/point/w_of_m", num(0)}}),
       "20240201093000"},
      {"week -1 of month is days 21 to 27", kReference, tree({{"date/point/w_of_m", num(-1)}}),
       "20240121093000"},
      {"ISO week 5", kReference, tree({{"date/point/w_of_y", num(5)}}), "20240129093000"},
      {"ISO week -1 is week 51", kReference, tree({{"date/point/w_of_y", num(-1)}}),
       "20241216093000"},
      {"second Wednesday, past in January", kReference,
       tree({{"date/point/d_of_w", num(3)}, {"date/point/weekday_of_m", num(2)}}),
       "20240214093000"},
      {"last Friday of the month", kReference,
       tree({{"date/point/d_of_w", num(5)}, {"date/point/weekday_of_m", num(-1)}}),
       "20240126093000"},
      {"third Monday of the year", kReference,
       tree({{"date/point/d_of_w", num(1)}, {"date/point/weekday_of_y", num(3)}}),
       "20240115093000"},
      {"last Monday of the year", kReference,
       tree({{"date/point/d_of_w", num(1)}, {"date/point/weekday_of_y", num(-1)}}),
       "20241230093000"},
      {"next year", kReference, tree({{"date/point/y", num(2025)}}), "20250101093000"},
      {"a year before the reference", kReference, tree({{"date/point/y", num(2023)}}), ""},
      {"a negative year", kReference, tree({{"date/point/y", num(-1)}}), ""},
      {"next 29 February", "20250115093000",
       tree({{"date/point/m_of_y", num(2)}, {"date/point/d_of_m", num(29)}}), "20280229093000"},
      {"the last day the search reaches", kReference, tree({{"date/point/y", num(2074)}}),
       "20740101093000"},
      {"one day past the search", kReference,
       tree({{"date/point/y", num(2074)}, {"date/point/d_of_m", num(2)}}), ""},
  };
  // All rows share one assertion, so streaming the label is what identifies a failing case.
  for (const NormalizeCase& c : cases) {
    EXPECT_EQ(c.expected, normalize(c.reference, c.description)) << c.what;
  }
}

// Offsets move from the selected date, and a month or year step past a month's end is clamped to
// its last day: 31 or 30 January plus one month is 29 February. A reference already on the last
// day of its month stays at month end, so 28 February 2023 plus a month is 31 March. When days and
// months are both given, days apply first: 30 January plus a day is 31 January, and plus a month
// is 29 February.
TEST(NormalizeToIsoDateString, DateOffsetsAndMonthEnds) {
  const NormalizeCase cases[] = {
      {"one month from 31 January", "20240131093000", tree({{"date/delta/dm", num(1)}}),
       "20240229093000"},
      {"one month from 30 January", "20240130093000", tree({{"date/delta/dm", num(1)}}),
       "20240229093000"},
      {"one month from the last day of a common February", "20230228093000",
       tree({{"date/delta/dm", num(1)}}), "20230331093000"},
      {"one year from a leap day", "20240229093000", tree({{"date/delta/dy", num(1)}}),
       "20250228093000"},
      {"two weeks", kReference, tree({{"date/delta/dw", num(2)}}), "20240129093000"},
      {"one year", kReference, tree({{"date/delta/dy", num(1)}}), "20250115093000"},
      {"back into the year before", kReference, tree({{"date/delta/dd", num(-15)}}),
       "20231231093000"},
      {"months back", kReference, tree({{"date/delta/dm", str("-2")}}), "20231115093000"},
      {"offsets apply to the selected date", kReference,
       tree({{"date/point/d_of_m", num(-1)}, {"date/delta/dd", num(2)}}), "20240201093000"},
      {"days before months", "20240130093000",
       tree({{"date/delta/dd", num(1)}, {"date/delta/dm", num(1)}}), "20240229093000"},
  };
  for (const NormalizeCase& c : cases) {
    EXPECT_EQ(c.expected, normalize(c.reference, c.description)) << c.what;
  }
}

// Time points replace the reference's hour, minute or second, and time deltas are then added with
// carries into the date. A point hour is carried (hour 30 becomes 06:30 the next day), but a point
// minute is printed as given, so 75 and -5 appear verbatim in the output. Points apply before
// deltas: 14:00 plus 12 hours is 02:00 on 16 January, and 23:59:59 plus one second rolls over to
// midnight.
TEST(NormalizeToIsoDateString, TimeOfDayAndItsCarries) {
  const NormalizeCase cases[] = {
      {"hour past midnight carries a day", kReference, tree({{"time/point/hr", num(30)}}),
       "20240116063000"},
      {"minutes back", kReference, tree({{"time/delta/dmin", num(-40)}}), "20240115085000"},
      {"hours back into yesterday", kReference, tree({{"time/delta/dhr", num(-10)}}),
       "20240114233000"},
      {"a minute back in seconds", kReference, tree({{"time/delta/dsec", num(-60)}}),
       "20240115092900"},
      {"a point minute is not carried", kReference, tree({{"time/point/min", num(75)}}),
       "20240115097500"},
      {"point first, then delta", kReference,
       tree({{"time/point/hr", num(14)}, {"time/point/min", num(0)}, {"time/delta/dhr", num(12)}}),
       "20240116020000"},
      {"a second carries through to the next day", kReference,
       tree({{"time/point/hr", num(23)},
             {"time/point/min", num(59)},
             {"time/point/sec", str("59")},
             {"time/delta/dsec", num(1)}}),
       "20240116000000"},
      {"a negative field keeps its sign", kReference, tree({{"time/point/min", num(-5)}}),
       "2024011509-500"},
      {"date and time together", kReference,
       tree(
           {{"date/point/d_of_w", num(5)}, {"time/point/hr", num(19)}, {"time/point/min", num(0)}}),
       "20240119190000"},
  };
  for (const NormalizeCase& c : cases) {
    EXPECT_EQ(c.expected, normalize(c.reference, c.description)) << c.what;
  }
}

// The reference may also be 12 or 13 characters long, with the missing second read as zero or as
// one digit. Characters past the fourteenth are ignored. The last case feeds a leap-day output
// back in as a reference.
TEST(NormalizeToIsoDateString, ReferenceLayout) {
  const NormalizeCase cases[] = {
      {"12 characters: second 0", "202401150930", Var::mkd(), "20240115093000"},
      {"13 characters: one-digit second", "2024011509305", Var::mkd(), "20240115093005"},
      {"characters past 14 are ignored", "20240115093000+0100", Var::mkd(), "20240115093000"},
      {"a normalised text serves as reference", "20240229235959",
       tree({{"time/delta/dsec", num(1)}}), "20240301000000"},
  };
  for (const NormalizeCase& c : cases) {
    EXPECT_EQ(c.expected, normalize(c.reference, c.description)) << c.what;
  }
}

// Runs the normalisation and returns what it raised as (dynamic type check, message).
template <typename Exception>
std::string failure_of(const std::string& reference, const Var_ptr& description) {
  // The requested type is caught first; any other std::exception comes back with an "unexpected
  // exception" prefix, so a wrong type fails the equality check with a readable message.
  try {
    normalize(reference, description);
  } catch (const Exception& e) {
    return e.what();
  } catch (const std::exception& e) {
    return std::string("unexpected exception: ") + e.what();
  }
  return "no failure";
}

// Malformed references throw straight from the date code instead of yielding an empty string. An
// 11-character text is too short, and days or months that cannot exist raise boost's own
// exceptions with boost's messages.
TEST(NormalizeToIsoDateString, BadReferences) {
  // Only the fact that out_of_range is thrown is checked; its message text is not pinned.
  EXPECT_NE("no failure", failure_of<std::out_of_range>("20240115093", Var::mkd()));
  EXPECT_EQ("Day of month is not valid for year",
            failure_of<bg::bad_day_of_month>("20240230093000", Var::mkd()));
  EXPECT_EQ("Day of month is not valid for year",
            failure_of<bg::bad_day_of_month>("20230229093000", Var::mkd()));
  EXPECT_EQ("Day of month value is out of range 1..31",
            failure_of<bg::bad_day_of_month>("20240132093000", Var::mkd()));
  // The day is checked before the month.
  EXPECT_EQ("Day of month value is out of range 1..31",
            failure_of<bg::bad_day_of_month>("20241300093000", Var::mkd()));
  EXPECT_EQ("Month number is out of range 1..12",
            failure_of<bg::bad_month>("20241315093000", Var::mkd()));
  // Year 1399 is below the first year of boost's Gregorian calendar, 1400. The expected text comes
  // from a default-constructed bad_year, so its wording is not copied into the test.
  EXPECT_EQ(bg::bad_year().what(), failure_of<bg::bad_year>("13990115093000", Var::mkd()));
}

// Non-integer text in a selector or an offset raises VarTypeException naming that text. A date
// entry that is text, or a whole description that is text rather than a dictionary, raises it too.
TEST(NormalizeToIsoDateString, BadDescriptionsAndResultsOutsideTheCalendar) {
  EXPECT_EQ(
      "can't convert [high] to int",
      failure_of<se::VarTypeException>(kReference, tree({{"date/point/d_of_w", str("high")}})));
  EXPECT_EQ("can't convert [x] to int",
            failure_of<se::VarTypeException>(kReference, tree({{"time/delta/dhr", str("x")}})));
  EXPECT_EQ("[\"tomorrow\"] is not a dict",
            failure_of<se::VarTypeException>(kReference, tree({{"date", str("tomorrow")}})));
  EXPECT_EQ("[\"noon\"] is not a dict", failure_of<se::VarTypeException>(kReference, str("noon")));

  // Results past 31 December 9999 raise bad_year, whether they come from a day offset, from an
  // hour carry, or from a selector search that runs off the calendar.
  const std::string year_error = bg::bad_year().what();
  EXPECT_EQ(year_error,
            failure_of<bg::bad_year>("99991231000000", tree({{"date/delta/dd", num(1)}})));
  EXPECT_EQ(year_error,
            failure_of<bg::bad_year>("99991231230000", tree({{"time/delta/dhr", num(1)}})));
  // The search walks past the calendar's last day before it gives up.
  EXPECT_EQ(year_error,
            failure_of<bg::bad_year>("99991201000000", tree({{"date/point/y", num(1400)}})));
  // Offsets too large for the calendar fail rather than wrap around: 613566757 weeks are 2^32 + 3
  // days, and 200000000 years overflow a month count.
  EXPECT_EQ(year_error,
            failure_of<bg::bad_year>(kReference, tree({{"date/delta/dw", num(613566757)}})));
  EXPECT_EQ(year_error,
            failure_of<bg::bad_year>(kReference, tree({{"date/delta/dy", num(200000000)}})));
  // A selector that no date matches fails nothing, even with unreadable offsets behind it.
  EXPECT_EQ(
      "", normalize(kReference, tree({{"date/point/y", num(1999)}, {"date/delta/dd", str("x")}})));
}

// apply_time_delta adds delta to field, brings field back into 0 to base-1 and adds the carry to
// next, with floor division so that negative sums borrow. In row four, 30 - 150 = -120, which is
// -2 times 60 with remainder 0, so field becomes 0 and next becomes 5 - 2 = 3. In the last row the
// sum 59 + 2147483647 exceeds int32, yet the expected values are its exact quotient and remainder:
// 35791395 * 60 + 6 = 2147483706.
TEST(ApplyTimeDelta, CarriesRoundTowardMinusInfinity) {
  struct Case {
    int32_t base, delta, field, next, want_field, want_next;
  };
  const Case cases[] = {
      {60, 20, 50, 0, 10, 1},
      {60, -20, 10, 0, 50, -1},
      {60, -60, 0, 0, 0, -1},
      {60, -150, 30, 5, 0, 3},
      {24, 0, 5, 0, 5, 0},
      {24, -29, 5, 0, 0, -1},
      {60, 2147483647, 59, 0, 6, 35791395},  // no overflow on the way
  };
  for (const Case& c : cases) {
    int32_t field = c.field;
    int32_t next = c.next;
    se::apply_time_delta(c.base, c.delta, &field, &next);
    EXPECT_EQ(c.want_field, field) << c.base << " " << c.delta << " " << c.field;
    EXPECT_EQ(c.want_next, next) << c.base << " " << c.delta << " " << c.field;
  }
}

// Variables as the extractor receives them, with the reference text stored under ref_date.
Var_ptr reference_variables() { return tree({{"ref_date", str(kReference)}}); }

// normalize_period rewrites the tree in place and returns the same pointer. Each DateTime
// description is replaced by a normalized text and gains the fields present on the span around it.
// The start, one day after the reference, is 16 January at 09:30. The end's two-hour delta is
// added to that start rather than to the reference, which gives 11:30.
TEST(NormalizePeriod, EndIsNormalisedAgainstTheNormalisedStart) {
  Var_ptr value = tree({{"duration/start/beginIndex", num(0)},
                        {"duration/start/endIndex", num(8)},
                        {"duration/start/raw", str("tomorrow")},
                        {"duration/start/__ruleId", str("[7]")},
                        {"duration/start/DateTime/date/delta/dd", num(1)},
                        {"duration/start/DateTime/beginIndex", num(2)},
                        {"duration/end/beginIndex", num(12)},
                        {"duration/end/DateTime/time/delta/dhr", num(2)}});
  EXPECT_EQ(value, GregorianDateTimeNormalizer::normalize_period(reference_variables(), value));
  // The description's own beginIndex wins over the enclosing span's.
  EXPECT_EQ(
      "{\"__ruleId\":\"[7]\",\"beginIndex\":\"2\",\"endIndex\":\"8\","
      "\"normalized\":\"20240116093000\",\"raw\":\"tomorrow\"}",
      value->get({"duration", "start", "DateTime"})->jsonize());
  EXPECT_EQ("{\"beginIndex\":\"12\",\"normalized\":\"20240116113000\"}",
            value->get({"duration", "end", "DateTime"})->jsonize());

  // Normalising again finds no description and changes nothing.
  const std::string once = value->jsonize();
  GregorianDateTimeNormalizer::normalize_period(reference_variables(), value);
  EXPECT_EQ(once, value->jsonize());
}

// A start whose year 2000 lies before the reference normalises to the empty text, and the end then
// keeps its raw description instead of being normalised. With no start at all, the tree is left
// untouched.
TEST(NormalizePeriod, EndStaysWhenTheStartIsAbsentOrMatchesNothing) {
  Var_ptr unmatched = tree({{"duration/start/DateTime/date/point/y", num(2000)},
                            {"duration/end/DateTime/time/point/hr", num(10)}});
  GregorianDateTimeNormalizer::normalize_period(reference_variables(), unmatched);
  EXPECT_EQ("{\"normalized\":\"\"}", unmatched->get({"duration", "start", "DateTime"})->jsonize());
  EXPECT_EQ("{\"time\":{\"point\":{\"hr\":\"10\"}}}",
            unmatched->get({"duration", "end", "DateTime"})->jsonize());

  Var_ptr end_only = tree({{"duration/end/DateTime/time/point/hr", num(10)}});
  const std::string before = end_only->jsonize();
  GregorianDateTimeNormalizer::normalize_period(reference_variables(), end_only);
  EXPECT_EQ(before, end_only->jsonize());
}

// normalize_date_if_present takes its reference from ref_date, returns the normalized text and
// rewrites the named entry to hold it alongside the entry's other fields.
TEST(NormalizeDateIfPresent, ReferenceFromTheVariables) {
  Var_ptr value = tree({{"DateTime/date/point/d_of_w", num(2)}, {"raw", str("on Tuesday")}});
  EXPECT_EQ("20240116093000",
            se::normalize_date_if_present(reference_variables(), value, {}, "DateTime"));
  EXPECT_EQ("{\"normalized\":\"20240116093000\",\"raw\":\"on Tuesday\"}",
            value->get("DateTime")->jsonize());
  // A normalised entry is not normalised again, whatever the reference.
  EXPECT_EQ("20240116093000",
            se::normalize_date_if_present(tree({{"ref_date", str("20300101000000")}}), value, {},
                                          "DateTime"));
  EXPECT_EQ("{\"normalized\":\"20240116093000\",\"raw\":\"on Tuesday\"}",
            value->get("DateTime")->jsonize());

  // Without a description nothing is read, not even the variables.
  EXPECT_EQ("", se::normalize_date_if_present(nullptr, Var::mkd(), {}, "DateTime"));

  // Each call gets a fresh description holding a time point, so the variables must be read; the
  // failure kind and message show which check tripped.
  auto failure = [](const Var_ptr& variables) -> std::string {
    try {
      se::normalize_date_if_present(variables, tree({{"DateTime/time/point/hr", num(1)}}), {},
                                    "DateTime");
    } catch (const se::OxaAssertionError& e) {
      return std::string("OxaAssertionError: ") + e.what();
    } catch (const se::VarTypeException& e) {
      return std::string("VarTypeException: ") + e.what();
    }
    return "no failure";
  };
  // A null variables pointer and a dictionary without ref_date fail the same way. A ref_date that
  // is itself a dictionary cannot be read as a string, and variables that are text are not a
  // dictionary.
  EXPECT_EQ("OxaAssertionError: variables hold no ref_date", failure(nullptr));
  EXPECT_EQ("OxaAssertionError: variables hold no ref_date", failure(Var::mkd()));
  EXPECT_EQ("VarTypeException: can't convert to string",
            failure(tree({{"ref_date/year", num(2024)}})));
  EXPECT_EQ("VarTypeException: [\"x\"] is not a dict", failure(str("x")));
}

// The normaliser as an extractor, over token values made by programs.
class NormalizerExtractorTest : public ::testing::Test {
 protected:
  // Program ids; each keys the entry in programs_ whose mappers build a token's value.
  enum { kDateTime = 10, kPeriod = 11, kNoPeriod = 12, kBroken = 13 };

  // kDateTime describes Tuesday at 18:00 and kPeriod a start one day out with an end three hours
  // later. kNoPeriod pairs a text duration with a one-week offset, and kBroken's RPN expression
  // cannot convert x to an integer.
  NormalizerExtractorTest()
      : programs_(std::make_shared<se::RpnMachine::Programs>()),
        text_("see you on tuesday at six"),
        clock_reads_(0) {
    program(kDateTime, {"DateTime", "date", "point", "d_of_w"}, {"2"});
    program(kDateTime, {"DateTime", "time", "point", "hr"}, {"18"});
    program(kPeriod, {"duration", "start", "DateTime", "date", "delta", "dd"}, {"1"});
    program(kPeriod, {"duration", "end", "DateTime", "time", "delta", "dhr"}, {"3"});
    program(kNoPeriod, {"duration"}, {"soon"});
    program(kNoPeriod, {"DateTime", "date", "delta", "dw"}, {"1"});
    program(kBroken, {"x"}, {"1", "x", "+"});
  }

  // Each call appends one mapper to the id's list; as the expected trees show, its output path
  // receives the value of its RPN symbols.
  void program(int id, std::vector<std::string> output, std::vector<std::string> symbols) {
    (*programs_)[id].mappers.push_back({std::move(output), std::move(symbols)});
  }

  // Saturday 12 December 2026, 18:05:07.
  GregorianDateTimeNormalizer normalizer() {
    // The clock is injected and counts its reads, so tests can tell whether the reference came
    // from ref_date or from the clock.
    return GregorianDateTimeNormalizer(
        std::make_shared<se::RpnMachine::RpnMachineCalculator>(se::RPN_OPERATORS), programs_.get(),
        text_, [this]() {
          ++clock_reads_;
          return boost::posix_time::ptime(bg::date(2026, 12, 12),
                                          boost::posix_time::time_duration(18, 5, 7));
        });
  }

  events_test::Tokens tokens_;
  se::RpnMachine::Programs_ptr programs_;
  std::string text_;
  int clock_reads_;
};

// A token's begin and end cut raw out of text_: characters 11 to 25 are "tuesday at six". Because
// ref_date is given, the clock is never read, and a call with no tokens returns no results.
TEST_F(NormalizerExtractorTest, NormalisesEachTokensDateTimeOrPeriod) {
  auto date_time = tokens_.make(kDateTime, 11, 25);
  auto period = tokens_.make(kPeriod, 0, 3);
  auto no_period = tokens_.make(kNoPeriod, 4, 7);
  auto results = normalizer().interpret({date_time, period, no_period}, reference_variables());
  ASSERT_EQ(3u, results.size());
  EXPECT_EQ(date_time, results[0].token);
  // The token's own fields are copied into the normalised entry.
  EXPECT_EQ(
      "{\"DateTime\":{\"__ruleId\":\"[10]\",\"beginIndex\":\"11\",\"endIndex\":\"25\","
      "\"normalized\":\"20240116183000\",\"raw\":\"tuesday at six\"},"
      "\"__ruleId\":\"[10]\",\"beginIndex\":\"11\",\"endIndex\":\"25\",\"raw\":\"tuesday at six\"}",
      results[0].var->jsonize());
  EXPECT_EQ("20240116093000",
            results[1].var->get({"duration", "start", "DateTime", "normalized"})->as_string());
  EXPECT_EQ("20240116123000",
            results[1].var->get({"duration", "end", "DateTime", "normalized"})->as_string());
  // "duration" that is no dictionary: the value's own DateTime is normalised instead.
  EXPECT_EQ("soon", results[2].var->get("duration")->as_string());
  EXPECT_EQ("20240122093000", results[2].var->get({"DateTime", "normalized"})->as_string());

  EXPECT_TRUE(normalizer().interpret({}, reference_variables()).empty());
  EXPECT_EQ("GregoianDateTime", normalizer().getType());
  EXPECT_EQ(0, clock_reads_);
}

// Without variables the clock is read once per interpret call rather than once per token, and both
// tokens are normalised against that single reading.
TEST_F(NormalizerExtractorTest, WithoutRefDateTheClockIsTheReference) {
  auto first = tokens_.make(kDateTime, 11, 25);
  auto second = tokens_.make(kDateTime, 11, 25);
  auto results = normalizer().interpret({first, second}, nullptr);
  ASSERT_EQ(2u, results.size());
  // Tuesday after Saturday 12 December 2026; hour from the program, the rest from the clock.
  EXPECT_EQ("20261215180507", results[0].var->get({"DateTime", "normalized"})->as_string());
  EXPECT_EQ("20261215180507", results[1].var->get({"DateTime", "normalized"})->as_string());
  EXPECT_EQ(1, clock_reads_);

  // Other variables are kept for the normalisation, and the caller's are not changed.
  Var_ptr variables = tree({{"user", str("x")}});
  results = normalizer().interpret({first}, variables);
  EXPECT_EQ("20261215180507", results[0].var->get({"DateTime", "normalized"})->as_string());
  EXPECT_EQ("{\"user\":\"x\"}", variables->jsonize());
}

// Execution failures are not wrapped: the executor's exception reaches the caller with expression
// "1 x +", failing position 2 and the token-id trace. Bad ref_date text raises the date code's
// exception as it stands.
TEST_F(NormalizerExtractorTest, FailuresReachTheCallerUnchanged) {
  auto good = tokens_.make(kDateTime, 11, 25);
  auto broken = tokens_.make(kBroken, 0, 3);
  try {
    normalizer().interpret({good, broken}, reference_variables());
    FAIL() << "no failure";
  } catch (const se::SemanticExtractorException& e) {
    // The executor's own exception, with its expression and trace.
    EXPECT_STREQ("can't convert [x] to int", e.what());
    EXPECT_EQ("1 x +", e.expression);
    EXPECT_EQ(2, e.position);
    EXPECT_EQ(std::vector<int32_t>{kBroken}, e.token_trace);
  }
  // "2024" is too short to hold a full reference, and 30 February 2024 does not exist.
  EXPECT_THROW(normalizer().interpret({good}, tree({{"ref_date", str("2024")}})),
               std::out_of_range);
  EXPECT_THROW(normalizer().interpret({good}, tree({{"ref_date", str("20240230000000")}})),
               bg::bad_day_of_month);
}

}  // namespace
