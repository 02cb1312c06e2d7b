#include "Modules/GapFiller.h"

#include <algorithm>

#include "Token/InvariantCheck.h"

namespace qzu {
namespace vrmal {
namespace oxa {

GapFiller::Runner::Runner(TokenFactory* factory, std::vector<Token*>* tokens)
    : factory_(factory), tokens_(tokens) {
  boundries_.reserve(static_cast<size_t>(2.2 * static_cast<double>(tokens->size())));
}

Token* GapFiller::Runner::add_filler(int begin, int end) {
  Token* filler = factory_->make_token(&factory_->filler_symbols, begin, end);
  tokens_->push_back(filler);
  return filler;
}

void GapFiller::Runner::build_boundries() {
  for (Token* token : *tokens_) {
    boundries_.push_back(Boundry(token->begin, true));
    boundries_.push_back(Boundry(token->end, false));
  }
}

void GapFiller::Runner::forward_step() {
  std::sort(boundries_.begin(), boundries_.end());
  const size_t n = boundries_.size();
  int prev_end = 0;
  for (size_t i = 0; i < n; ++i) {
    const Boundry b = boundries_[i];  // a copy: the list may grow below
    OXA_CHECK(b.pos >= prev_end);
    if (!b.is_begin) {
      prev_end = b.pos;
    } else if (b.pos > prev_end) {
      add_filler(prev_end, b.pos);
      boundries_.push_back(Boundry(prev_end, true));
      boundries_.push_back(Boundry(b.pos, false));
      prev_end = b.pos;
    }
  }
}

void GapFiller::Runner::backword_step() {
  // The list is the sorted list of the forward step followed by the boundaries of its
  // fillers: those few are sorted and merged in. Equal boundaries are alike in every field,
  // so this gives the list a full sort would.
  const auto sorted_end = std::is_sorted_until(boundries_.begin(), boundries_.end());
  std::sort(sorted_end, boundries_.end());
  std::inplace_merge(boundries_.begin(), sorted_end, boundries_.end());
  const size_t n_boundries = boundries_.size();
  OXA_CHECK(n_boundries > 0);
  int prev_begin = boundries_[n_boundries - 1].pos;
  for (size_t i = n_boundries; i-- > 0;) {
    const Boundry& b = boundries_[i];
    OXA_CHECK(b.pos <= prev_begin);
    if (b.is_begin) {
      prev_begin = b.pos;
    } else if (b.pos < prev_begin) {
      add_filler(b.pos, prev_begin);
      prev_begin = b.pos;
    }
  }
}

void GapFiller::run(TokenFactory* factory, TokenDoc_ptr doc) const {
  const size_t n_toks = doc->tokens.size();
  OXA_CHECK(n_toks > 0);
  Runner runner(factory, &doc->tokens);
  runner.build_boundries();
  runner.forward_step();
  runner.backword_step();
  std::sort(doc->tokens.begin(), doc->tokens.end(), TokenPositionOrder());
}

}  // namespace oxa
}  // namespace vrmal
}  // namespace qzu
