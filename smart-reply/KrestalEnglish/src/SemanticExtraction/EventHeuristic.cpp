/*
 * Selects event results in three stages. filter walks the results in begin order and chains those
 * of one id symbol whose tokens overlap into ResultsGroups. generate_candidate_list takes each
 * group's winner under better, plus the members that tie with it. selection_order then ranks the
 * candidates before they are cut to max_results. The stages pass pointers into the caller's
 * vector, so that vector must not change size until the final swap.
 */
#include "SemanticExtraction/EventHeuristic.h"

#include <algorithm>
#include <string>
#include <unordered_map>

#include "SemanticExtraction/OxaAssertionError.h"
#include "Token/Token.h"

namespace qzu {
namespace vrmal {
namespace oxa {
namespace SemanticExtraction {

namespace {

std::string not_set_message(const Var_ptr& span) {
  return "beginIndex or endIndex not set for var: " + span->jsonize();
}

// An index of a title, read without a default: an absent one is reported like the other spans'.
int32_t title_index(const Var_ptr& title, const char* key) {
  Var_ptr index = title->get(key);
  if (index->isEmpty) throw OxaAssertionError(not_set_message(title));
  return index->as_int();
}

// Stable insertion sort that stays inside [first, last) whatever `before` answers: `better` is not
// a strict weak ordering, so no scan may rely on a sentinel.
template <typename Before>
void guarded_stable_sort(std::vector<Result*>* items, Before before) {
  for (size_t i = 1; i < items->size(); ++i) {
    Result* moving = (*items)[i];
    size_t j = i;
    // Checking j > 0 first stops the scan at the front whatever before answers, so the size_t
    // index never goes below zero.
    while (j > 0 && before(moving, (*items)[j - 1])) {
      (*items)[j] = (*items)[j - 1];
      --j;
    }
    (*items)[j] = moving;
  }
}

}  // namespace

void EventHeuristic::filter(std::vector<Result>* results) {
  std::vector<Result*> by_begin;
  by_begin.reserve(results->size());
  for (Result& result : *results) by_begin.push_back(&result);
  // Sorting by begin lets grouping test only furthest_end, since no later result begins earlier.
  // The stable sort keeps the input order for equal begins.
  std::stable_sort(by_begin.begin(), by_begin.end(),
                   [](Result* a, Result* b) { return a->token->begin < b->token->begin; });

  std::unordered_map<int32_t, size_t> group_of_symbol;
  std::vector<ResultsGroup> groups;
  for (Result* result : by_begin) {
    const Token* token = result->token;
    auto found = group_of_symbol.find(token->id_symbol());
    // Same symbol, tokens [0,5), [3,8) and [9,12): the first opens a group ending at 5, and the
    // second begins at 3 < 5, joins it and extends the end to 8. The third begins at 9 >= 8, so it
    // opens a new group, and the map now points only at that one. Touching spans such as [0,5) and
    // [5,7) never join, because the test is strict.
    if (found != group_of_symbol.end() && groups[found->second].furthest_end > token->begin) {
      ResultsGroup& group = groups[found->second];
      group.members.push_back(result);
      group.furthest_end = std::max(group.furthest_end, static_cast<int32_t>(token->end));
    } else {
      groups.push_back(ResultsGroup{token->end, {result}});
      group_of_symbol[token->id_symbol()] = groups.size() - 1;
    }
  }

  std::vector<Result*> candidates = generate_candidate_list(groups);
  std::stable_sort(candidates.begin(), candidates.end(), selection_order);
  // Truncating after the sort keeps the highest-ranked candidates; a max_results of 0 keeps none.
  if (candidates.size() > max_results) candidates.resize(max_results);

  // Compares addresses, so it finds the very Result objects gathered above, not equal copies.
  auto kept = [&candidates](const Result* result) {
    return std::find(candidates.begin(), candidates.end(), result) != candidates.end();
  };
  for (Result& result : *results) {
    // Every result is marked, including those about to be removed, before the removal below.
    result.var->put("SelectionHeuristic", Var::mk(kept(&result) ? "SELECTED" : "NOT_SELECTED"));
  }
  std::vector<Result> remaining;
  remaining.reserve(candidates.size());
  for (Result& result : *results) {
    if (kept(&result)) remaining.push_back(result);
  }
  // No pointer gathered above is used after the swap.
  results->swap(remaining);
}

std::vector<Result*> EventHeuristic::generate_candidate_list(
    const std::vector<ResultsGroup>& groups) {
  std::vector<Result*> candidates;
  for (const ResultsGroup& group : groups) {
    std::vector<Result*> sorted = group.members;
    // A tie (better returns null) is not "before", so tied members keep the order in which they
    // joined the group.
    guarded_stable_sort(&sorted, [this](Result* x, Result* y) { return better(x, y) == x; });
    if (sorted.empty()) continue;
    candidates.push_back(sorted.front());
    for (size_t i = 1; i < sorted.size(); ++i) {
      // Each member is compared with the last one pushed. The run ends at the first member that
      // either wins or loses against it.
      if (better(candidates.back(), sorted[i]) != nullptr) break;
      candidates.push_back(sorted[i]);
    }
  }
  return candidates;
}

Result* EventHeuristic::better(Result* a, Result* b) {
  // The longer start wins: a start of [10,20) has length 10 and beats [12,16) with length 4.
  const uint32_t start_a = len(a->var->get({"Event", "duration", "start"}));
  const uint32_t start_b = len(b->var->get({"Event", "duration", "start"}));
  if (start_a > start_b) return a;
  if (start_b > start_a) return b;

  if (Result* smaller_place = get_smaller(a, b, "place")) return smaller_place;

  Var_ptr title_a = a->var->get({"Event", "title"});
  Var_ptr title_b = b->var->get({"Event", "title"});
  if (title_a->isEmpty) return b;
  if (title_b->isEmpty) return a;
  // Overlap is strict: titles [0,5) and [5,9) do not overlap, so better returns null and both
  // results count as ties.
  const bool overlap = title_index(title_a, "endIndex") > title_index(title_b, "beginIndex") &&
                       title_index(title_b, "endIndex") > title_index(title_a, "beginIndex");
  return overlap ? get_smaller(a, b, "title") : nullptr;
}

Result* EventHeuristic::get_smaller(Result* a, Result* b, const char* name) {
  Var_ptr span_a = a->var->get({"Event", name});
  Var_ptr span_b = b->var->get({"Event", name});
  if (span_a->isEmpty && span_b->isEmpty) return nullptr;
  if (span_a->isEmpty) return b;
  if (span_b->isEmpty) return a;
  const uint32_t length_a = len(span_a);
  const uint32_t length_b = len(span_b);
  if (length_a < length_b) return a;
  if (length_a > length_b) return b;
  return nullptr;
}

uint32_t EventHeuristic::len(const Var_ptr& span) {
  const int32_t begin = span->get("beginIndex")->as_int(-1);
  const int32_t end = span->get("endIndex")->as_int(-1);
  if (begin == -1 || end == -1) throw OxaAssertionError(not_set_message(span));
  // Both indices are converted to unsigned before subtracting, so an end before the begin gives a
  // large length: begin 5, end 3 yields 4294967294.
  return static_cast<uint32_t>(end) - static_cast<uint32_t>(begin);
}

int compare_tokens(Token* x, Token* y) {
  // Returns 1 when a < b, so the token with the smaller begin (then end, then symbol) goes first.
  auto order = [](int32_t a, int32_t b) { return a < b ? 1 : (a > b ? -1 : 0); };
  if (int c = order(x->begin, y->begin)) return c;
  if (int c = order(x->end, y->end)) return c;
  if (int c = order(x->id_symbol(), y->id_symbol())) return c;
  // The token with fewer children goes first; only when the counts are equal are the children
  // compared pairwise.
  if (x->children.size() != y->children.size()) {
    return x->children.size() < y->children.size() ? 1 : -1;
  }
  for (size_t i = 0; i < x->children.size(); ++i) {
    if (int c = compare_tokens(x->children[i], y->children[i])) return c;
  }
  return 0;
}

int32_t result_priority(Result* r) { return r->var->get("priority")->as_int(0); }

bool selection_order(Result* a, Result* b) {
  const int32_t priority_a = result_priority(a);
  const int32_t priority_b = result_priority(b);
  // A higher priority goes first: priority 2 precedes an absent priority (read as 0), whatever the
  // tokens' positions.
  if (priority_a != priority_b) return priority_a > priority_b;
  return compare_tokens(a->token, b->token) == 1;
}

}  // namespace SemanticExtraction
}  // namespace oxa
}  // namespace vrmal
}  // namespace qzu
