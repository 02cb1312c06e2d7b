/*
 * Works out time-based situations from a replaceable clock, and maps the names used in scenario
 * files to ContextType values. getActiveContext calls each helper in turn, and they all add to one
 * set. Each time helper converts the clock itself, so the clock is read once per helper.
 * Fixed-date holidays come from rules in code, and two holidays come from per-year tables.
 */
#include "Lumivex/ContextAnalyzer.h"

#include <cstring>
#include <map>

namespace Lumivex {

namespace {

// Each name's position is its enum value, so the order must match ContextType exactly: index 0
// "morning" is MORNING and index 37 "sender_not_in_contact" is SENDER_NOT_IN_CONTACT.
const char* const kContextNames[] = {
    "morning",        "noon",         "afternoon",          "evening",
    "night",          "midnight",     "dawn",               "office_hour",
    "sunday",         "monday",       "tuesday",            "wednesday",
    "thursday",       "friday",       "saturday",           "weekday",
    "weekend",        "new_year",     "lunar_new_year",     "valentine_day",
    "christ_mas",     "thanks_giving_us", "thanks_giving_kr", "halloween",
    "sender_birthday", "has_schedule", "has_no_schedule",   "no_reply_in_1_hour",
    "no_reply_in_1_day", "first_message_in_thread", "no_message_in_1_hour", "home",
    "office",         "school",       "sender_group_friend", "sender_group_family",
    "sender_group_colleague", "sender_not_in_contact",
};

// Zero-based day of the year of each holiday, from 2015 on.
const int kFirstTableYear = 2015;
// 23 entries cover the years 2015 to 2037.
const int kThanksGivingKr[] = {270, 259, 277, 267, 256, 275, 254, 253, 272, 261, 279, 268,
                               258, 277, 265, 255, 274, 263, 251, 270, 259, 278, 267};
// 29 entries cover the years 2015 to 2043.
const int kLunarNewYear[] = {49, 38, 27, 46, 35, 24, 42, 31, 21, 40, 28, 47, 37, 26, 43,
                             33, 22, 40, 30, 49, 38, 27, 45, 34, 23, 42, 31, 21, 40};

template <size_t N>
bool inWindow(const int (&table)[N], int index, int day) {
  if (index < 0 || index >= static_cast<int>(N)) return false;
  // The window runs from two days before the table day to one day after it, so a table value of
  // 100 matches days 98 to 101. An index outside the table matches nothing.
  return day >= table[index] - 2 && day <= table[index] + 1;
}

}  // namespace

ContextType convertToContextType(const std::string& name) {
  // Built once, on the first call. If a name appeared twice, emplace would keep its first index.
  static const std::map<std::string, ContextType> byName = [] {
    std::map<std::string, ContextType> m;
    for (size_t i = 0; i < sizeof(kContextNames) / sizeof(kContextNames[0]); ++i) {
      m.emplace(kContextNames[i], static_cast<ContextType>(i));
    }
    return m;
  }();
  auto found = byName.find(name);
  return found == byName.end() ? CONTEXT_UNKNOWN : found->second;
}

ContextAnalyzer::ContextAnalyzer() : clock_([] { return std::time(nullptr); }) {}

ContextAnalyzer::ContextAnalyzer(Clock clock) : clock_(std::move(clock)) {}

std::tm ContextAnalyzer::localNow() const {
  std::time_t now = clock_();
  std::tm local;
  if (localtime_r(&now, &local) == nullptr) {
    std::memset(&local, 0, sizeof(local));
  }
  return local;
}

void ContextAnalyzer::getActiveContext(const std::string& sender,
                                       std::set<ContextType>& contexts) const {
  getActiveTimeDayContext(sender, contexts);
  getActiveTimeDayOfWeekContext(sender, contexts);
  getActiveTimeDateContext(sender, contexts);
  getActiveScheduleContext(sender, contexts);
  getActiveSmsContext(sender, contexts);
  getActiveLocationContext(sender, contexts);
  getActiveContactScheduleContext(sender, contexts);
}

void ContextAnalyzer::getActiveTimeDayContext(const std::string&,
                                              std::set<ContextType>& contexts) const {
  const int hour = localNow().tm_hour;
  // The hours are banded by upper bound: 0 and 1 are midnight, 2 to 5 dawn, 6 to 9 morning, 10 and
  // 11 noon, 12 to 16 afternoon, 17 to 20 evening, and 21 and 22 night.
  if (hour <= 1) {
    contexts.insert(MIDNIGHT);
  } else if (hour <= 5) {
    contexts.insert(DAWN);
  } else if (hour <= 9) {
    contexts.insert(MORNING);
  } else if (hour <= 11) {
    contexts.insert(NOON);
  } else if (hour <= 16) {
    contexts.insert(AFTERNOON);
  } else if (hour <= 20) {
    contexts.insert(EVENING);
  } else if (hour <= 22) {
    contexts.insert(NIGHT);
  }  // hour 23 belongs to no band
  if (hour >= 8 && hour <= 17) contexts.insert(OFFICE_HOUR);
}

void ContextAnalyzer::getActiveTimeDayOfWeekContext(const std::string&,
                                                    std::set<ContextType>& contexts) const {
  const int day = localNow().tm_wday;
  // tm_wday 0 is Sunday, so adding SUNDAY (8) gives the day's value: Wednesday, tm_wday 3, becomes
  // 11, WEDNESDAY.
  contexts.insert(static_cast<ContextType>(day + SUNDAY));
  contexts.insert(day == 0 || day == 6 ? WEEKEND : WEEKDAY);
}

void ContextAnalyzer::getActiveTimeDateContext(const std::string&,
                                               std::set<ContextType>& contexts) const {
  const std::tm now = localNow();
  const int month = now.tm_mon;  // 0 is January
  const int day = now.tm_mday;
  // Fixed dates are checked before the tables, and each match returns at once. tm_mon counts from
  // 0, so 11 is December, 1 is February, 9 is October and 10 is November.
  if (now.tm_yday == 0) {
    contexts.insert(NEW_YEAR);
    return;
  }
  if (month == 11) {
    if (day == 31) {
      contexts.insert(NEW_YEAR);
      return;
    }
    if (day == 24 || day == 25) {
      contexts.insert(CHRIST_MAS);
      return;
    }
  } else if (month == 1 && day == 14) {
    contexts.insert(VALENTINE_DAY);
    return;
  } else if (month == 9 && day == 31) {
    contexts.insert(HALLOWEEN);
    return;
  } else if (month == 10 && now.tm_wday == 4 && day >= 22 && day <= 28) {
    contexts.insert(THANKS_GIVING_US);
    return;
  }
  // tm_year counts from 1900, so the year 2020 gives 120 + 1900 - 2015 = 5.
  const int index = now.tm_year + 1900 - kFirstTableYear;
  // The Korean table is checked first, so on a day inside both windows only THANKS_GIVING_KR is
  // added.
  if (inWindow(kThanksGivingKr, index, now.tm_yday)) {
    contexts.insert(THANKS_GIVING_KR);
  } else if (inWindow(kLunarNewYear, index, now.tm_yday)) {
    contexts.insert(LUNAR_NEW_YEAR);
  }
}

void ContextAnalyzer::getActiveScheduleContext(const std::string&, std::set<ContextType>&) const {}

void ContextAnalyzer::getActiveSmsContext(const std::string&, std::set<ContextType>&) const {}

void ContextAnalyzer::getActiveLocationContext(const std::string&, std::set<ContextType>&) const {}

void ContextAnalyzer::getActiveContactScheduleContext(const std::string&,
                                                      std::set<ContextType>&) const {}

}  // namespace Lumivex
