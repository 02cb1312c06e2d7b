#ifndef KRESTAL_MODULES_GAP_FILLER_H
#define KRESTAL_MODULES_GAP_FILLER_H

#include <vector>

#include "NLPPipeline/NLPModule.h"

namespace qzu {
namespace vrmal {
namespace oxa {

// Runs just before the cascade, which only walks from a token to tokens that begin where it
// ends. It adds filler tokens so that every token's begin is 0 or the end of some token and
// every token's end is the greatest position or the begin of some token, then sorts the list
// by begin and end. Fillers connect positions; they may lie over text other tokens cover.
class GapFiller : public NLPModule {
 public:
  // One end of a token. Ordered by position; at one position an end comes before a begin.
  struct Boundry {
    Boundry(int pos_, bool is_begin_) : pos(pos_), is_begin(is_begin_) {}
    bool operator<(const Boundry& other) const {
      if (pos != other.pos) return pos < other.pos;
      return !is_begin && other.is_begin;
    }

    int pos;
    bool is_begin;
  };

  // Working state of one run.
  class Runner {
   public:
    Runner(TokenFactory* factory, std::vector<Token*>* tokens);

    // A begin and an end boundary per token.
    void build_boundries();
    // Left to right: a begin after the last end gets a filler from that end.
    void forward_step();
    // Right to left: an end before the next begin gets a filler up to that begin.
    void backword_step();

   private:
    Token* add_filler(int begin, int end);

    TokenFactory* factory_;
    std::vector<Token*>* tokens_;
    std::vector<Boundry> boundries_;
  };

  void run(TokenFactory* factory, TokenDoc_ptr doc) const override;
};

}  // namespace oxa
}  // namespace vrmal
}  // namespace qzu

#endif  // KRESTAL_MODULES_GAP_FILLER_H
