#include "AutomatonsCascade/Pawn.h"

namespace qzu {
namespace vrmal {
namespace oxa {

const unsigned PawnFactory::kBlockSize;

PawnFactory::PawnFactory() : used_(0), current_(0) {
  blocks_.push_back(std::unique_ptr<Pawn[]>(new Pawn[kBlockSize]));
}

Pawn* PawnFactory::take_slot() {
  if (used_ < kBlockSize) return &blocks_[current_][used_++];
  ++current_;
  if (current_ >= blocks_.size()) blocks_.push_back(std::unique_ptr<Pawn[]>(new Pawn[kBlockSize]));
  used_ = 1;
  return &blocks_[current_][0];
}

Pawn* PawnFactory::make() {
  Pawn* pawn = take_slot();
  *pawn = Pawn();
  return pawn;
}

Pawn* PawnFactory::make(const Pawn& other) {
  Pawn* pawn = take_slot();
  *pawn = other;
  return pawn;
}

void PawnFactory::reset() {
  used_ = 0;
  current_ = 0;
}

}  // namespace oxa
}  // namespace vrmal
}  // namespace qzu
