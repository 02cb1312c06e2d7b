/*
 * Bump allocator for pawns: take_slot hands out the next slot of the current block and, when it is
 * full, moves on to a kept block or allocates a new one.
 */
#include "AutomatonsCascade/Pawn.h"

namespace qzu {
namespace vrmal {
namespace oxa {

const unsigned PawnFactory::kBlockSize;

PawnFactory::Block PawnFactory::new_block() {
  return Block(::operator new(sizeof(Pawn) * kBlockSize));
}

PawnFactory::PawnFactory() : used_(0), current_(0) { blocks_.push_back(new_block()); }

void* PawnFactory::take_slot() {
  if (used_ == kBlockSize) {
    ++current_;
    if (current_ >= blocks_.size()) blocks_.push_back(new_block());
    used_ = 0;
  }
  return static_cast<Pawn*>(blocks_[current_].get()) + used_++;
}

Pawn* PawnFactory::make() { return new (take_slot()) Pawn(); }

Pawn* PawnFactory::make(const Pawn& other) { return new (take_slot()) Pawn(other); }

// Later make calls reuse slots from block 0, overwriting pawns made before.
void PawnFactory::reset() {
  used_ = 0;
  current_ = 0;
}

}  // namespace oxa
}  // namespace vrmal
}  // namespace qzu
