/*
 * Picks the final tokens in two passes over the same list. First, every descendant of a typed
 * token that is not yet marked goes into has_parent_. Then the typed, unmarked tokens are kept in
 * list order. Per id symbol, a token whose begin is at or before the end of the last kept token of
 * that id is skipped.
 */
#include "Modules/TokensFilter.h"

#include <unordered_map>

namespace qzu {
namespace vrmal {
namespace oxa {

TokensFilter::TokenFilterRunner::TokenFilterRunner(const std::vector<Token*>& input,
                                                   std::vector<Token*>* output)
    : input_(input), output_(output) {}

bool TokensFilter::TokenFilterRunner::is_final_toplevel(Token* token) const {
  return !token->type.empty() && has_parent_.count(token) == 0;
}

void TokensFilter::TokenFilterRunner::mark_final_not_toplevel_tokens() {
  for (Token* token : input_) {
    if (is_final_toplevel(token)) mark_has_parent(token);
  }
}

void TokensFilter::TokenFilterRunner::mark_has_parent(Token* const& token) {
  for (Token* child : token->children) {
    has_parent_.insert(child);
    // Recursion covers grandchildren too; a child reached through two parents is simply inserted
    // again.
    mark_has_parent(child);
  }
}

void TokensFilter::TokenFilterRunner::select_final_toplevel_no_overlapping() {
  std::unordered_map<int, int> last_end_by_id;
  for (Token* token : input_) {
    if (!is_final_toplevel(token)) continue;
    const int id = token->id_symbol();
    std::unordered_map<int, int>::iterator it = last_end_by_id.find(id);
    // Example with one id: after 0-5 is kept, 5-8 is dropped because 5 >= 5, but 6-8 is kept.
    if (it != last_end_by_id.end() && it->second >= token->begin) continue;
    last_end_by_id[id] = token->end;
    output_->push_back(token);
  }
}

void TokensFilter::TokenFilterRunner::select_final_toplevel() {
  for (Token* token : input_) {
    if (is_final_toplevel(token)) output_->push_back(token);
  }
}

void TokensFilter::run(TokenFactory*, TokenDoc_ptr doc) const {
  std::vector<Token*> output;
  TokenFilterRunner runner(doc->tokens, &output);
  runner.mark_final_not_toplevel_tokens();
  runner.select_final_toplevel_no_overlapping();
  // The document receives the filtered list; the unfiltered pointers go away with the local
  // vector.
  doc->tokens.swap(output);
}

}  // namespace oxa
}  // namespace vrmal
}  // namespace qzu
