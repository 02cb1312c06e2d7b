// The selection heuristic of the Event extractor: among event results of one rule whose tokens
// overlap, keeps the best, then keeps at most `max_results` of all, by priority and then by
// document position.
//
// An event value is a dictionary whose "Event" entry holds the event's spans, each a dictionary
// with "beginIndex" and "endIndex": "duration" / "start" (required), and optionally "place" and
// "title". Of two overlapping results of one rule the better one has, in this order: the longer
// start; the shorter place (a place beats none); a title (the other has none), and of two
// overlapping titles the shorter one.
#ifndef KRESTAL_SEMANTIC_EXTRACTION_EVENT_HEURISTIC_H
#define KRESTAL_SEMANTIC_EXTRACTION_EVENT_HEURISTIC_H

#include <cstdint>
#include <vector>

#include "SemanticExtraction/ISemanticExtractor.h"
#include "SemanticExtraction/Var.h"

namespace qzu {
namespace vrmal {
namespace oxa {
namespace SemanticExtraction {

class EventHeuristic {
 public:
  // Results of one id symbol whose tokens form a chain, each beginning before the furthest end
  // reached by the ones before it.
  struct ResultsGroup {
    int32_t furthest_end;
    std::vector<Result*> members;  // in the order they joined
  };

  explicit EventHeuristic(uint32_t max_results) : max_results(max_results) {}

  // Groups the results, keeps the best of each group (with the members that tie with it), keeps
  // the first `max_results` of those by selection_order, marks every result's value with
  // "SelectionHeuristic": "SELECTED" or "NOT_SELECTED", and removes the results not kept. The
  // kept results stay in their order. Throws OxaAssertionError for a compared span without
  // "beginIndex" or "endIndex" and VarTypeException for values that are not dictionaries.
  void filter(std::vector<Result>* results);

  // Each group's best member, followed by the run of members that tie with the one before.
  std::vector<Result*> generate_candidate_list(const std::vector<ResultsGroup>& groups);

  // The better of a and b, or null when neither is better.
  Result* better(Result* a, Result* b);

  // Of the spans "Event" / name of a and b, the result with the shorter one; a present span beats
  // an absent one; null when both are absent or of equal length.
  Result* get_smaller(Result* a, Result* b, const char* name);

  // "endIndex" minus "beginIndex" of a span, as an unsigned 32-bit number. Throws OxaAssertionError
  // when either is absent or -1.
  uint32_t len(const Var_ptr& span);

  uint32_t max_results;
};

// 1 when token x goes before y, -1 when y goes before x, 0 when they are equal: by begin, end, id
// symbol, number of children, then the children pairwise.
int compare_tokens(Token* x, Token* y);

// The value's "priority", 0 when absent.
int32_t result_priority(Result* r);

// Whether a goes before b among the candidates: the higher priority first, then compare_tokens.
bool selection_order(Result* a, Result* b);

}  // namespace SemanticExtraction
}  // namespace oxa
}  // namespace vrmal
}  // namespace qzu

#endif  // KRESTAL_SEMANTIC_EXTRACTION_EVENT_HEURISTIC_H
