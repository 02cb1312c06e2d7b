#ifndef KRESTAL_AUTOMATONS_CASCADE_PAWN_H
#define KRESTAL_AUTOMATONS_CASCADE_PAWN_H

#include <memory>
#include <new>
#include <type_traits>
#include <vector>

#include "Token/Token.h"

namespace qzu {
namespace vrmal {
namespace oxa {

// A walker: one point of one path through the layer. Following previous and collecting the
// non-null consumed tokens gives, in reverse, the tokens of the path.
struct Pawn {
  Pawn() : position(0), state(0), alive(true), previous(nullptr), consumed(nullptr) {}

  int getMechState() const { return state; }
  bool isAlive() const { return alive; }

  int position;      // layer index of the last token consumed (the start index for a start pawn)
  int state;         // automaton state
  bool alive;        // false once the pawn has moved on or failed
  Pawn* previous;    // the pawn this one was made from; not owned
  Token* consumed;   // set on the pawn that survives a whole token step; null otherwise
};

// Pawns are never destroyed one by one: the factory hands out slots of raw storage and frees the
// blocks whole.
static_assert(std::is_trivially_destructible<Pawn>::value, "pawns are released with their block");

// Block pool of pawns (10000 a block). reset makes the next pawn come from the start of the
// first block again; the blocks stay for reuse and are freed with the factory. A block is raw
// storage: a slot is constructed only when a pawn is made in it, so a factory that makes few
// pawns costs little more than its allocation.
class PawnFactory {
 public:
  static const unsigned kBlockSize = 10000;

  PawnFactory();
  PawnFactory(const PawnFactory&) = delete;
  PawnFactory& operator=(const PawnFactory&) = delete;

  // A new pawn: alive, state 0, no previous pawn, no consumed token.
  Pawn* make();
  // A new pawn with all fields of other.
  Pawn* make(const Pawn& other);
  void reset();

 private:
  struct BlockDeleter {
    void operator()(void* block) const { ::operator delete(block); }
  };
  using Block = std::unique_ptr<void, BlockDeleter>;

  static Block new_block();
  void* take_slot();

  std::vector<Block> blocks_;
  unsigned used_;
  unsigned current_;
};

}  // namespace oxa
}  // namespace vrmal
}  // namespace qzu

#endif  // KRESTAL_AUTOMATONS_CASCADE_PAWN_H
