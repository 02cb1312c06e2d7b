/*
 * Runs three passes in order. First each token's program runs through RpnMapSectionExecutor, and
 * assert_event_var_correct checks the value. Then EventHeuristic filters the results. Last, each
 * kept value's "Event" is normalised through GregorianDateTimeNormalizer::normalize_period.
 * Failures in the first and third passes are rethrown tied to their token; the filter's pass
 * through.
 */
#include "SemanticExtraction/EventSemanticExtractor.h"

#include <exception>
#include <stdexcept>

#include "SemanticExtraction/EventHeuristic.h"
#include "SemanticExtraction/OxaAssertionError.h"
#include "SemanticExtraction/RpnMapSectionExecutor.h"
#include "SemanticExtraction/SemanticExtractorException.h"

namespace qzu {
namespace vrmal {
namespace oxa {
namespace SemanticExtraction {

namespace {

// The heuristic keeps this many events of one call.
const uint32_t kMaxEvents = 3;

void require(bool present, const Var_ptr& value, const std::string& what) {
  if (!present) throw std::runtime_error("var: " + value->jsonize() + " \nrequired " + what);
}

}  // namespace

void assert_event_var_correct(Var_ptr value) {
  require(!value->get("beginIndex")->isEmpty, value,
          "field beginIndex does not exists in variable");
  Var_ptr start = value->get({"Event", "duration", "start"});
  require(!start->get("beginIndex")->isEmpty, value,
          "path Event.duration.start.beginIndex does not exists in variable");
  require(!start->get("endIndex")->isEmpty, value,
          "path Event.duration.start.endIndex does not exists in variable");
}

EventSemanticExtractor::EventSemanticExtractor(std::shared_ptr<ICalculator> calculator,
                                               const RpnMachine::Programs* programs,
                                               const std::string& text, LocalClock clock)
    : calculator(std::move(calculator)),
      programs(programs),
      text(&text),
      clock_(std::move(clock)) {}

std::vector<Result> EventSemanticExtractor::interpret(const std::vector<Token*>& tokens,
                                                      const Var_ptr& variables) {
  // A new executor is built for each call, sharing the calculator, programs and text pointer.
  RpnMapSectionExecutor executor(calculator, programs, text);
  std::vector<Result> results;
  results.reserve(tokens.size());
  for (Token* const& token : tokens) {
    try {
      Var_ptr value = executor.interpret(token, variables);
      if (value == nullptr) throw OxaAssertionError("var != nullptr");
      // This check runs inside the try, so its std::runtime_error reaches the last handler and is
      // reported with this token.
      assert_event_var_correct(value);
      results.push_back(Result{token, value});
    } catch (const RpnMachine::RpnProgramException& e) {
      throw SemanticExtractorException(e, token);
    } catch (const ICalculator::CalculatorException& e) {
      throw SemanticExtractorException(e.what(), token);
    } catch (const std::exception& e) {
      throw SemanticExtractorException(e.what(), token);
    }
  }

  // Filtering comes before normalisation, so only kept events are normalised. It sits outside any
  // try, so its exceptions are not wrapped.
  EventHeuristic heuristic(kMaxEvents);
  heuristic.filter(&results);

  Var_ptr reference;  // read from the clock once, for every kept event
  for (Result& result : results) {
    try {
      // The reference is read lazily inside the try. No clock read happens when nothing survives
      // the filter, and a failure reading it is reported with the first kept token.
      if (reference == nullptr) reference = with_reference_date(variables, clock_);
      process_token(result.token, reference, result.var);
    } catch (const std::exception& e) {
      throw SemanticExtractorException(std::string("Error while normalization: ") + e.what(),
                                       result.token);
    }
  }

  if (results.size() > kMaxEvents) throw OxaAssertionError("fiter returns too many elements");
  return results;
}

std::string EventSemanticExtractor::getType() const { return "Event"; }

void EventSemanticExtractor::process_token(Token* /*token*/, const Var_ptr& variables,
                                           Var_ptr& value) {
  // Normalises the "Event" sub-dictionary in place; `value` itself is not reassigned.
  GregorianDateTimeNormalizer::normalize_period(variables, value->get("Event"));
}

}  // namespace SemanticExtraction
}  // namespace oxa
}  // namespace vrmal
}  // namespace qzu
