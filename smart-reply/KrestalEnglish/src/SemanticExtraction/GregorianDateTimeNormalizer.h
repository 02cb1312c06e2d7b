// The Gregorian date-time normaliser: turns a date-time description, as a rule's program states it
// (calendar selectors such as "the last Friday of the month", offsets such as "two weeks on", a
// time of day), into an absolute date-time text YYYYMMDDhhmmss relative to a reference date-time.
//
// A description is a dictionary stored under "DateTime"; every entry is optional:
//
//   "date" / "point" / <selector>   required value of one of PERIOD_SELECTORS; a negative value
//                                   counts from the end ("d_of_m" -1: the day before the last)
//   "date" / "delta" / "dd" "dw" "dm" "dy"     days, weeks, months, years to add
//   "time" / "point" / "hr" "min" "sec"        time of day (the reference's when absent)
//   "time" / "delta" / "dsec" "dmin" "dhr"     seconds, minutes, hours to add
//
// The first date from the reference date on (at most 18250 days) on which every selector matches
// is taken, the offsets are applied, and the text is written. Normalising replaces the description
// by a dictionary holding "normalized" (the text, empty when no date matched) and the "beginIndex",
// "endIndex", "raw" and "__ruleId" of the description or, failing those, of the dictionary that
// held it; normalising that entry again leaves it as it is.
//
// The reference is the "ref_date" entry of the variables, in the same YYYYMMDDhhmmss layout (at
// least 12 characters). The extractor uses its clock, the local time of day, when the caller gives
// no "ref_date"; the static operations require it.
//
// Calendar arithmetic is boost::gregorian's: years 1400 to 9999, ISO 8601 week numbers, weekdays
// numbered from 0 (Sunday), and month arithmetic that maps the last day of a month to the last day
// of the target month.
#ifndef KRESTAL_SEMANTIC_EXTRACTION_GREGORIAN_DATE_TIME_NORMALIZER_H
#define KRESTAL_SEMANTIC_EXTRACTION_GREGORIAN_DATE_TIME_NORMALIZER_H

#include <boost/date_time/posix_time/ptime.hpp>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Rpn/ICalculator.h"
#include "Rpn/RpnMachine.h"
#include "SemanticExtraction/ISemanticExtractor.h"
#include "SemanticExtraction/Var.h"

namespace qzu {
namespace vrmal {
namespace oxa {
namespace SemanticExtraction {

// The selector names, in the order in which a candidate date is tested: "y", "m_of_y", "w_of_y",
// "d_of_y", "w_of_m", "d_of_m", "d_of_w", "weekday_of_m", "weekday_of_y".
extern const std::vector<std::string> PERIOD_SELECTORS;

// The local date and time of day that a normalisation refers to when the caller names none.
typedef std::function<boost::posix_time::ptime()> LocalClock;

// The machine's local time, to the second.
LocalClock system_local_clock();

// `variables` itself when it holds "ref_date" (or is not a dictionary at all, which the lookup of
// "ref_date" then reports); otherwise a new dictionary with the same entries plus "ref_date", the
// clock's time in the reference layout. A null `variables` counts as a dictionary without entries.
Var_ptr with_reference_date(const Var_ptr& variables, const LocalClock& clock);

class GregorianDateTimeNormalizer final : public ISemanticExtractor {
 public:
  // Refers to `programs` and `text` without owning them; both must outlive the extractor.
  GregorianDateTimeNormalizer(std::shared_ptr<ICalculator> calculator,
                              const RpnMachine::Programs* programs, const std::string& text,
                              LocalClock clock = system_local_clock());
  ~GregorianDateTimeNormalizer() = default;

  // One result per token, in order: the token's value by its program, with its period
  // ("duration" / "start" and "end") or else its own "DateTime" normalised in place. Every failure
  // reaches the caller unchanged, and then no results are returned.
  std::vector<Result> interpret(const std::vector<Token*>& tokens,
                                const Var_ptr& variables) override;
  // "GregoianDateTime".
  std::string getType() const override;

  // Normalises "duration" / "start" / "DateTime" against the variables' "ref_date", then
  // "duration" / "end" / "DateTime" against the normalised start; the end is left as it is when
  // the start is absent or matched no date. Returns `value`.
  static Var_ptr normalize_period(const Var_ptr& variables, const Var_ptr& value);

  // The date-time text that `description` names relative to `reference`, or the empty text when no
  // date within 18250 days from the reference matches its selectors. Changes nothing. Throws
  // std::out_of_range for a reference shorter than 12 characters, the boost::gregorian exceptions
  // for a reference that is no valid date or a result outside the calendar's years, and
  // VarTypeException for entries that are not integers.
  static std::string normalize_to_iso_date_string(std::string reference, Var_ptr description);

  std::shared_ptr<ICalculator> calculator;
  const RpnMachine::Programs* programs;
  const std::string* text;

 private:
  LocalClock clock_;
};

// Normalises the description under `key` of the dictionary at `path` in `value` (an empty path is
// `value` itself) against the variables' "ref_date", replacing it by its normalised entry. Returns
// the normalised text, or the empty text when there is no description. An entry normalised before
// is left as it is, and its text returned.
std::string normalize_date_if_present(const Var_ptr& variables, const Var_ptr& value,
                                      const std::vector<std::string>& path, const std::string& key);

// Adds `delta` to `*field`, brings it into 0 to base - 1 and carries the difference into `*next`,
// rounding toward minus infinity: base 60, field 10, delta -20 gives field 50 and *next - 1.
void apply_time_delta(int32_t base, int32_t delta, int32_t* field, int32_t* next);

}  // namespace SemanticExtraction
}  // namespace oxa
}  // namespace vrmal
}  // namespace qzu

#endif  // KRESTAL_SEMANTIC_EXTRACTION_GREGORIAN_DATE_TIME_NORMALIZER_H
