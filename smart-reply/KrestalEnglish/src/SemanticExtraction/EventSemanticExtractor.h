// The semantic extractor of type "Event": runs each token's program, checks that the value is an
// event with a located start ("Event" / "duration" / "start" with "beginIndex" and "endIndex"),
// keeps at most three events by the selection heuristic (marking every value "SELECTED" or
// "NOT_SELECTED" under "SelectionHeuristic"), and normalises the start and end "DateTime" of the
// kept events against the variables' "ref_date" (or, when the caller gives none, the clock's local
// time).
#ifndef KRESTAL_SEMANTIC_EXTRACTION_EVENT_SEMANTIC_EXTRACTOR_H
#define KRESTAL_SEMANTIC_EXTRACTION_EVENT_SEMANTIC_EXTRACTOR_H

#include <memory>
#include <string>
#include <vector>

#include "Rpn/ICalculator.h"
#include "Rpn/RpnMachine.h"
#include "SemanticExtraction/GregorianDateTimeNormalizer.h"
#include "SemanticExtraction/ISemanticExtractor.h"
#include "SemanticExtraction/Var.h"

namespace qzu {
namespace vrmal {
namespace oxa {
namespace SemanticExtraction {

class EventSemanticExtractor final : public ISemanticExtractor {
 public:
  // Refers to `programs` and `text` without owning them; both must outlive the extractor.
  EventSemanticExtractor(std::shared_ptr<ICalculator> calculator,
                         const RpnMachine::Programs* programs, const std::string& text,
                         LocalClock clock = system_local_clock());
  ~EventSemanticExtractor() = default;

  // The kept event results, in token order. A token whose program fails or whose value is no
  // event ends the call with a SemanticExtractorException for that token; a failed normalisation
  // with one whose message begins "Error while normalization: ". The heuristic's own failures
  // (OxaAssertionError, VarTypeException) pass unchanged.
  std::vector<Result> interpret(const std::vector<Token*>& tokens,
                                const Var_ptr& variables) override;
  // "Event".
  std::string getType() const override;

  // Normalises the period of the value's "Event" against the variables' "ref_date". The token is
  // not used.
  void process_token(Token* token, const Var_ptr& variables, Var_ptr& value);

  std::shared_ptr<ICalculator> calculator;
  const RpnMachine::Programs* programs;
  const std::string* text;

 private:
  LocalClock clock_;
};

// Throws std::runtime_error unless the value has "beginIndex" and "Event" / "duration" / "start"
// with "beginIndex" and "endIndex"; the message holds the value's JSON text form.
void assert_event_var_correct(Var_ptr value);

}  // namespace SemanticExtraction
}  // namespace oxa
}  // namespace vrmal
}  // namespace qzu

#endif  // KRESTAL_SEMANTIC_EXTRACTION_EVENT_SEMANTIC_EXTRACTOR_H
