#include "Lumivex/ContextAnalyzer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <limits>

namespace Lumivex {
namespace {

// Local time is UTC for these tests, so a calendar date maps to one instant.
class ContextAnalyzerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    setenv("TZ", "UTC", 1);
    tzset();
  }

  static std::time_t at(int year, int month, int day, int hour, int minute) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    return timegm(&t);
  }

  static std::set<ContextType> contexts(std::time_t now) {
    ContextAnalyzer analyzer([now] { return now; });
    std::set<ContextType> out;
    analyzer.getActiveContext("anyone", out);
    return out;
  }

  static std::set<ContextType> part(std::time_t now, int which) {
    ContextAnalyzer analyzer([now] { return now; });
    std::set<ContextType> out;
    if (which == 0) analyzer.getActiveTimeDayContext("", out);
    if (which == 1) analyzer.getActiveTimeDayOfWeekContext("", out);
    if (which == 2) analyzer.getActiveTimeDateContext("", out);
    return out;
  }
};

TEST_F(ContextAnalyzerTest, TimeBands) {
  // 2026-12-08 is a Tuesday.
  struct Case {
    int hour, minute;
    std::set<ContextType> expected;
  };
  const Case cases[] = {
      {0, 0, {MIDNIGHT}},           {1, 59, {MIDNIGHT}},
      {2, 0, {DAWN}},               {5, 59, {DAWN}},
      {6, 0, {MORNING}},            {7, 59, {MORNING}},
      {8, 30, {MORNING, OFFICE_HOUR}}, {10, 0, {NOON, OFFICE_HOUR}},
      {12, 0, {AFTERNOON, OFFICE_HOUR}}, {16, 59, {AFTERNOON, OFFICE_HOUR}},
      {17, 59, {EVENING, OFFICE_HOUR}}, {18, 0, {EVENING}},
      {20, 59, {EVENING}},          {21, 0, {NIGHT}},
      {22, 59, {NIGHT}},            {23, 15, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.expected, part(at(2026, 12, 8, c.hour, c.minute), 0)) << c.hour << ":" << c.minute;
  }
  EXPECT_EQ((std::set<ContextType>{MORNING, OFFICE_HOUR, TUESDAY, WEEKDAY}),
            contexts(at(2026, 12, 8, 8, 30)));
}

TEST_F(ContextAnalyzerTest, DaysOfWeek) {
  // 2026-12-06 is a Sunday.
  const ContextType days[] = {SUNDAY, MONDAY, TUESDAY, WEDNESDAY, THURSDAY, FRIDAY, SATURDAY};
  for (int i = 0; i < 7; ++i) {
    std::set<ContextType> expected{days[i], (i == 0 || i == 6) ? WEEKEND : WEEKDAY};
    EXPECT_EQ(expected, part(at(2026, 12, 6 + i, 12, 0), 1)) << i;
  }
}

TEST_F(ContextAnalyzerTest, Holidays) {
  struct Case {
    int year, month, day;
    std::set<ContextType> expected;
  };
  const Case cases[] = {
      {2026, 1, 1, {NEW_YEAR}},
      {2026, 12, 31, {NEW_YEAR}},
      {2026, 12, 24, {CHRIST_MAS}},
      {2026, 12, 25, {CHRIST_MAS}},
      {2026, 12, 23, {}},
      {2027, 2, 14, {VALENTINE_DAY}},
      {2026, 10, 31, {HALLOWEEN}},
      {2015, 11, 26, {THANKS_GIVING_US}},  // a Thursday from the 22nd on
      {2015, 11, 19, {}},                  // a Thursday before the 22nd
      {2015, 11, 27, {}},                  // a Friday in the window
      // 2015: Korean thanksgiving on day 270 (window 268..271), lunar new year on day 49 (47..50).
      {2015, 9, 25, {}},                   // day 267
      {2015, 9, 26, {THANKS_GIVING_KR}},   // day 268
      {2015, 9, 29, {THANKS_GIVING_KR}},   // day 271
      {2015, 9, 30, {}},                   // day 272
      {2015, 2, 16, {}},                   // day 46
      {2015, 2, 17, {LUNAR_NEW_YEAR}},     // day 47
      {2015, 2, 20, {LUNAR_NEW_YEAR}},     // day 50
      {2015, 2, 21, {}},                   // day 51
      // 2040 is past the thanksgiving table: only the lunar new year window (40..43) applies.
      {2040, 2, 10, {LUNAR_NEW_YEAR}},     // day 40
      {2040, 2, 13, {LUNAR_NEW_YEAR}},     // day 43
      {2040, 2, 14, {VALENTINE_DAY}},
      // Outside both tables.
      {2044, 2, 10, {}},
      {2014, 2, 19, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.expected, part(at(c.year, c.month, c.day, 12, 0), 2))
        << c.year << "-" << c.month << "-" << c.day;
  }
}

TEST_F(ContextAnalyzerTest, UnconvertibleTimeReadsAsAllZero) {
  // Local time conversion fails for this instant: hour 0, Sunday, day of year 0 of 1900.
  const std::time_t never = std::numeric_limits<std::time_t>::max();
  EXPECT_EQ((std::set<ContextType>{MIDNIGHT, SUNDAY, WEEKEND, NEW_YEAR}), contexts(never));
}

TEST_F(ContextAnalyzerTest, Names) {
  EXPECT_EQ(MORNING, convertToContextType("morning"));
  EXPECT_EQ(CHRIST_MAS, convertToContextType("christ_mas"));
  EXPECT_EQ(SENDER_NOT_IN_CONTACT, convertToContextType("sender_not_in_contact"));
  EXPECT_EQ(THANKS_GIVING_KR, convertToContextType("thanks_giving_kr"));
  EXPECT_EQ(CONTEXT_UNKNOWN, convertToContextType("Morning"));
  EXPECT_EQ(CONTEXT_UNKNOWN, convertToContextType(""));
}

}  // namespace
}  // namespace Lumivex
