#include "SemanticExtraction/GregorianDateTimeNormalizer.h"

#include <boost/date_time/gregorian/gregorian.hpp>
#include <boost/date_time/posix_time/posix_time.hpp>
#include <cstdlib>
#include <iomanip>
#include <sstream>

#include "SemanticExtraction/OxaAssertionError.h"
#include "SemanticExtraction/RpnMapSectionExecutor.h"

namespace qzu {
namespace vrmal {
namespace oxa {
namespace SemanticExtraction {

const std::vector<std::string> PERIOD_SELECTORS = {"y",      "m_of_y",       "w_of_y",
                                                   "d_of_y", "w_of_m",       "d_of_m",
                                                   "d_of_w", "weekday_of_m", "weekday_of_y"};

namespace {

using boost::gregorian::date;

// A selector that holds this value is not set.
const int32_t kNotSet = 2147483647;
// The reference date and the days after it that a description may name: about fifty years.
const int kSearchDays = 18250;

enum Selector {
  kY,
  kMonthOfYear,
  kWeekOfYear,
  kDayOfYear,
  kWeekOfMonth,
  kDayOfMonth,
  kDayOfWeek,
  kWeekdayOfMonth,
  kWeekdayOfYear
};

const char* const kTokenFields[] = {"beginIndex", "endIndex", "raw", "__ruleId"};

// The decimal number at the start of text[pos, pos + n): leading blanks and a sign allowed, 0 when
// there are no digits. Throws std::out_of_range when pos is past the end of the text.
int field_at(const std::string& text, size_t pos, size_t n) {
  return static_cast<int>(std::strtol(text.substr(pos, n).c_str(), nullptr, 10));
}

// The date n days from d. The day count is checked first, so that no offset wraps around the
// calendar's day numbers: a result outside the calendar's years fails as boost's own would.
date add_days(const date& d, int64_t n) {
  static const int64_t first = date(boost::gregorian::min_date_time).day_number();
  static const int64_t last = date(boost::gregorian::max_date_time).day_number();
  const int64_t target = static_cast<int64_t>(d.day_number()) + n;
  if (target < first || target > last) throw boost::gregorian::bad_year();
  return d + boost::gregorian::days(static_cast<long>(n));
}

// The date n months from d by boost's month arithmetic (the last day of a month goes to the last
// day of the target month), checked like add_days.
date add_months(const date& d, int64_t n) {
  const int64_t span = 12 * 10000;
  if (n < -span || n > span) throw boost::gregorian::bad_year();
  return d + boost::gregorian::months(static_cast<int>(n));
}

int day_of_week(const date& d) { return d.day_of_week().as_number(); }

void check_whole_weeks(long distance) {
  if (distance % 7 != 0) {
    throw OxaAssertionError("period since first day of week in month, should be multiplayer of ");
  }
}

// 1 when d is the first day of `month` (in d's year) that falls on `weekday`, 2 for the second.
int32_t weekday_ordinal_from_month_start(const date& d, int weekday, int month) {
  const date first_of_month(d.year(), month, 1);
  const date first =
      first_of_month + boost::gregorian::days((weekday - day_of_week(first_of_month) + 7) % 7);
  const long distance = (d - first).days();
  check_whole_weeks(distance);
  return static_cast<int32_t>(distance / 7 + 1);
}

// 1 when d is the last day of `month` (in d's year) that falls on `weekday`, 2 for the one before.
int32_t weekday_ordinal_from_month_end(const date& d, int weekday, int month) {
  const date last_of_month = date(d.year(), month, 1).end_of_month();
  const date last =
      last_of_month - boost::gregorian::days((day_of_week(last_of_month) - weekday + 7) % 7);
  const long distance = (last - d).days();
  check_whole_weeks(distance);
  return static_cast<int32_t>(distance / 7 + 1);
}

// Whether candidate d has the value `wanted` for the selector; a negative `wanted` is compared with
// the value counted from the end.
bool selector_matches(int selector, int32_t wanted, const date& d) {
  const bool from_end = wanted < 0;
  int32_t value = 0;
  switch (selector) {
    case kY:
      if (from_end) return false;
      value = d.year();
      break;
    case kMonthOfYear:
      value = d.month() - (from_end ? 12 : 0);
      break;
    case kWeekOfYear:
      value = d.week_number() - (from_end ? 52 : 0);
      break;
    case kDayOfYear: {
      const int days_in_year =
          boost::gregorian::gregorian_calendar::is_leap_year(d.year()) ? 366 : 365;
      value = d.day_of_year() - (from_end ? days_in_year + 1 : 0);
      break;
    }
    case kWeekOfMonth:
      value = d.day() / 7 - (from_end ? 4 : 0);
      break;
    case kDayOfMonth:
      value = d.day() - (from_end ? static_cast<int>(d.end_of_month().day()) : 0);
      break;
    case kDayOfWeek:
      value = day_of_week(d) - (from_end ? 7 : 0);
      break;
    case kWeekdayOfMonth:
      value = from_end ? -weekday_ordinal_from_month_end(d, day_of_week(d), d.month())
                       : weekday_ordinal_from_month_start(d, day_of_week(d), d.month());
      break;
    case kWeekdayOfYear:
      value = from_end ? -weekday_ordinal_from_month_end(d, day_of_week(d), 12)
                       : weekday_ordinal_from_month_start(d, day_of_week(d), 1);
      break;
    default:
      return false;
  }
  return value == wanted;
}

bool all_selectors_match(const std::vector<int32_t>& wanted, const date& d) {
  for (size_t i = 0; i < wanted.size(); ++i) {
    if (wanted[i] == kNotSet) continue;
    if (!selector_matches(static_cast<int>(i), wanted[i], d)) return false;
  }
  return true;
}

// Year with at least 4 digits, every other field with at least 2, padded on the left with "0".
std::string format_date_time(const date& d, int32_t hour, int32_t minute, int32_t second) {
  std::ostringstream out;
  out << std::setfill('0') << std::setw(4) << static_cast<int>(d.year()) << std::setw(2)
      << static_cast<int>(d.month()) << std::setw(2) << static_cast<int>(d.day()) << std::setw(2)
      << hour << std::setw(2) << minute << std::setw(2) << second;
  return out.str();
}

}  // namespace

LocalClock system_local_clock() {
  return []() { return boost::posix_time::second_clock::local_time(); };
}

Var_ptr with_reference_date(const Var_ptr& variables, const LocalClock& clock) {
  Var_ptr completed = Var::mkd();
  if (variables != nullptr) {
    Var::map_ptr entries = variables->as_map();
    if (entries == nullptr) {
      if (!variables->isEmpty) return variables;
    } else {
      if (!variables->get("ref_date")->isEmpty) return variables;
      for (const auto& entry : *entries) completed->put(entry.first, entry.second);
    }
  }
  const boost::posix_time::ptime now = clock();
  const boost::posix_time::time_duration time = now.time_of_day();
  completed->put("ref_date", Var::mk(format_date_time(now.date(), time.hours(), time.minutes(),
                                                      time.seconds())));
  return completed;
}

void apply_time_delta(int32_t base, int32_t delta, int32_t* field, int32_t* next) {
  if (base <= 0) throw OxaAssertionError("base > 0");
  // 64 bits: a field near the 32-bit bounds plus a large delta must not overflow.
  const int64_t value = static_cast<int64_t>(*field) + delta;
  int64_t carry = value / base;
  if (value % base != 0 && value < 0) --carry;
  *field = static_cast<int32_t>(value - carry * base);
  *next = static_cast<int32_t>(static_cast<int64_t>(*next) + carry);
}

GregorianDateTimeNormalizer::GregorianDateTimeNormalizer(std::shared_ptr<ICalculator> calculator,
                                                         const RpnMachine::Programs* programs,
                                                         const std::string& text, LocalClock clock)
    : calculator(std::move(calculator)),
      programs(programs),
      text(&text),
      clock_(std::move(clock)) {}

std::vector<Result> GregorianDateTimeNormalizer::interpret(const std::vector<Token*>& tokens,
                                                           const Var_ptr& variables) {
  RpnMapSectionExecutor executor(calculator, programs, text);
  std::vector<Result> results;
  results.reserve(tokens.size());
  Var_ptr reference;  // read from the clock once, at the first token
  for (Token* const& token : tokens) {
    Var_ptr value = executor.interpret(token, variables);
    if (value == nullptr) throw OxaAssertionError("normalized != nullptr");
    if (reference == nullptr) reference = with_reference_date(variables, clock_);
    if (value->get("duration")->as_map() != nullptr) {
      normalize_period(reference, value);
    } else {
      normalize_date_if_present(reference, value, std::vector<std::string>(), "DateTime");
    }
    results.push_back(Result{token, value});
  }
  return results;
}

std::string GregorianDateTimeNormalizer::getType() const { return "GregoianDateTime"; }

Var_ptr GregorianDateTimeNormalizer::normalize_period(const Var_ptr& variables,
                                                      const Var_ptr& value) {
  const std::string start =
      normalize_date_if_present(variables, value, {"duration", "start"}, "DateTime");
  if (!start.empty()) {
    Var_ptr start_reference = Var::mkd();
    start_reference->put("ref_date", Var::mk(start));
    normalize_date_if_present(start_reference, value, {"duration", "end"}, "DateTime");
  }
  return value;
}

std::string GregorianDateTimeNormalizer::normalize_to_iso_date_string(std::string reference,
                                                                      Var_ptr description) {
  const int year = field_at(reference, 0, 4);
  const int month = field_at(reference, 4, 2);
  const int day = field_at(reference, 6, 2);
  int32_t hour = field_at(reference, 8, 2);
  int32_t minute = field_at(reference, 10, 2);
  int32_t second = field_at(reference, 12, 2);

  // Each range is checked by constructing its field, in this order; then the date itself.
  const boost::gregorian::greg_day checked_day(static_cast<unsigned short>(day));
  const boost::gregorian::greg_month checked_month(static_cast<unsigned short>(month));
  const boost::gregorian::greg_year checked_year(static_cast<unsigned short>(year));
  date candidate(checked_year, checked_month, checked_day);

  std::vector<int32_t> wanted;
  wanted.reserve(PERIOD_SELECTORS.size());
  for (const std::string& name : PERIOD_SELECTORS) {
    wanted.push_back(description->get({"date", "point", name})->as_int(kNotSet));
  }

  bool matched = false;
  for (int tries = 0; tries < kSearchDays; ++tries) {
    if (tries > 0) candidate = add_days(candidate, 1);
    if (all_selectors_match(wanted, candidate)) {
      matched = true;
      break;
    }
  }
  if (!matched) return std::string();

  Var_ptr date_delta = description->get({"date", "delta"});
  candidate = add_days(candidate, date_delta->get("dd")->as_int(0));
  candidate = add_days(candidate, static_cast<int64_t>(date_delta->get("dw")->as_int(0)) * 7);
  candidate = add_months(candidate, date_delta->get("dm")->as_int(0));
  candidate = add_months(candidate, static_cast<int64_t>(date_delta->get("dy")->as_int(0)) * 12);

  Var_ptr time = description->get("time");
  if (!time->isEmpty) {
    Var_ptr point = time->get("point");
    if (!point->isEmpty) {
      hour = point->get("hr")->as_int(hour);
      minute = point->get("min")->as_int(minute);
      second = point->get("sec")->as_int(second);
      if (hour > 23) {
        candidate = add_days(candidate, hour / 24);
        hour %= 24;
      }
    }
    Var_ptr time_delta = time->get("delta");
    if (!time_delta->isEmpty) {
      int32_t day_carry = 0;
      apply_time_delta(60, time_delta->get("dsec")->as_int(0), &second, &minute);
      apply_time_delta(60, time_delta->get("dmin")->as_int(0), &minute, &hour);
      apply_time_delta(24, time_delta->get("dhr")->as_int(0), &hour, &day_carry);
      candidate = add_days(candidate, day_carry);
    }
  }
  return format_date_time(candidate, hour, minute, second);
}

std::string normalize_date_if_present(const Var_ptr& variables, const Var_ptr& value,
                                      const std::vector<std::string>& path,
                                      const std::string& key) {
  Var_ptr parent = value->get(path);
  Var_ptr item = parent->get(key);
  if (item->isEmpty) return std::string();
  // An entry normalised before is no description: normalising it again would replace its text by
  // the bare reference.
  if (item->as_map() != nullptr) {
    Var_ptr earlier = item->get("normalized");
    if (!earlier->isEmpty) return earlier->as_string();
  }

  Var_ptr normalized = Var::mkd();
  Var_ptr reference = variables != nullptr ? variables->get("ref_date") : Var::make_empty();
  if (reference->isEmpty) throw OxaAssertionError("variables hold no ref_date");
  const std::string text =
      GregorianDateTimeNormalizer::normalize_to_iso_date_string(reference->as_string(), item);
  normalized->put("normalized", Var::mk(text));
  for (const char* field : kTokenFields) copy_not_empty(field, parent, normalized);
  for (const char* field : kTokenFields) copy_not_empty(field, item, normalized);
  parent->put(key, normalized);
  return text;
}

}  // namespace SemanticExtraction
}  // namespace oxa
}  // namespace vrmal
}  // namespace qzu
