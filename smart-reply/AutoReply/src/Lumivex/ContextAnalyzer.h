#ifndef LUMIVEX_AUTOREPLY_CONTEXT_ANALYZER_H
#define LUMIVEX_AUTOREPLY_CONTEXT_ANALYZER_H

#include <ctime>
#include <functional>
#include <set>
#include <string>

namespace Lumivex {

// Situations a reply scenario may require. Scenario files name them (see convertToContextType);
// only the time-based ones (0 to 23) are ever reported.
enum ContextType : int {
  CONTEXT_UNKNOWN = -1,
  MORNING = 0,
  NOON = 1,
  AFTERNOON = 2,
  EVENING = 3,
  NIGHT = 4,
  MIDNIGHT = 5,
  DAWN = 6,
  OFFICE_HOUR = 7,
  SUNDAY = 8,
  MONDAY = 9,
  TUESDAY = 10,
  WEDNESDAY = 11,
  THURSDAY = 12,
  FRIDAY = 13,
  SATURDAY = 14,
  WEEKDAY = 15,
  WEEKEND = 16,
  NEW_YEAR = 17,
  LUNAR_NEW_YEAR = 18,
  VALENTINE_DAY = 19,
  CHRIST_MAS = 20,
  THANKS_GIVING_US = 21,
  THANKS_GIVING_KR = 22,
  HALLOWEEN = 23,
  SENDER_BIRTHDAY = 24,
  HAS_SCHEDULE = 25,
  HAS_NO_SCHEDULE = 26,
  NO_REPLY_IN_1_HOUR = 27,
  NO_REPLY_IN_1_DAY = 28,
  FIRST_MESSAGE_IN_THREAD = 29,
  NO_MESSAGE_IN_1_HOUR = 30,
  HOME = 31,
  OFFICE = 32,
  SCHOOL = 33,
  SENDER_GROUP_FRIEND = 34,
  SENDER_GROUP_FAMILY = 35,
  SENDER_GROUP_COLLEAGUE = 36,
  SENDER_NOT_IN_CONTACT = 37,
};

// The situation named `name` exactly as scenario files write it ("morning", "christ_mas", ...), or
// CONTEXT_UNKNOWN (-1), which no analysis ever reports.
ContextType convertToContextType(const std::string& name);

// Computes the situations that hold now from the local time of day, day of week and date. Stateless
// apart from its clock, which tests may replace; the default reads the system clock.
class ContextAnalyzer {
 public:
  typedef std::function<std::time_t()> Clock;

  ContextAnalyzer();
  explicit ContextAnalyzer(Clock clock);
  virtual ~ContextAnalyzer() = default;

  // Adds the situations that hold now to `contexts`; removes nothing. `sender` is not read.
  void getActiveContext(const std::string& sender, std::set<ContextType>& contexts) const;

  // Time band of the local hour, and office_hour from 8 to 17.
  void getActiveTimeDayContext(const std::string& sender, std::set<ContextType>& contexts) const;
  // The day's own situation and weekend or weekday.
  void getActiveTimeDayOfWeekContext(const std::string& sender,
                                     std::set<ContextType>& contexts) const;
  // At most one holiday.
  void getActiveTimeDateContext(const std::string& sender, std::set<ContextType>& contexts) const;
  // Schedules, messages, location and contacts: nothing feeds them, so they add nothing.
  void getActiveScheduleContext(const std::string& sender, std::set<ContextType>& contexts) const;
  void getActiveSmsContext(const std::string& sender, std::set<ContextType>& contexts) const;
  void getActiveLocationContext(const std::string& sender, std::set<ContextType>& contexts) const;
  void getActiveContactScheduleContext(const std::string& sender,
                                       std::set<ContextType>& contexts) const;

 private:
  // The clock's time as local broken-down time; all fields 0 (year 1900) when conversion fails.
  std::tm localNow() const;

  Clock clock_;
};

}  // namespace Lumivex

#endif  // LUMIVEX_AUTOREPLY_CONTEXT_ANALYZER_H
