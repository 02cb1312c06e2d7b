#ifndef KRESTAL_MODULES_TOKENS_FILTER_H
#define KRESTAL_MODULES_TOKENS_FILTER_H

#include <unordered_set>
#include <vector>

#include "NLPPipeline/NLPModule.h"

namespace qzu {
namespace vrmal {
namespace oxa {

// Runs last: replaces the token list by the final results, the typed tokens that are not a
// descendant of another typed token, dropping a token that overlaps or touches the last kept
// token with the same id symbol (in list order).
class TokensFilter : public NLPModule {
 public:
  class TokenFilterRunner {
   public:
    TokenFilterRunner(const std::vector<Token*>& input, std::vector<Token*>* output);

    // Puts every descendant of every typed top-level token into the parent set.
    void mark_final_not_toplevel_tokens();
    void mark_has_parent(Token* const& token);
    // Typed tokens without a parent, with the same-id overlap rule.
    void select_final_toplevel_no_overlapping();
    // Typed tokens without a parent, all of them.
    void select_final_toplevel();

   private:
    bool is_final_toplevel(Token* token) const;

    const std::vector<Token*>& input_;
    std::vector<Token*>* output_;
    std::unordered_set<Token*> has_parent_;
  };

  void run(TokenFactory* factory, TokenDoc_ptr doc) const override;
};

}  // namespace oxa
}  // namespace vrmal
}  // namespace qzu

#endif  // KRESTAL_MODULES_TOKENS_FILTER_H
