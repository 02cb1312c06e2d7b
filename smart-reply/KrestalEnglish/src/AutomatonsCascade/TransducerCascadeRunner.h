#ifndef KRESTAL_AUTOMATONS_CASCADE_TRANSDUCER_CASCADE_RUNNER_H
#define KRESTAL_AUTOMATONS_CASCADE_TRANSDUCER_CASCADE_RUNNER_H

#include <memory>
#include <string>
#include <vector>

#include "AutomatonsCascade/Automaton.h"
#include "AutomatonsCascade/AutomatonRunner.h"
#include "AutomatonsCascade/Pawn.h"
#include "AutomatonsCascade/TokenSource.h"

namespace qzu {
namespace vrmal {
namespace oxa {

// Runs the automata one after the other over the growing lattice. Each automaton reads the
// layer of every token that exists when it starts, walks every path from every start token at
// once and emits, at each state with exit tokens, new tokens over the tokens it consumed. It
// keeps every match: no longest-match preference and no overlap removal.
class TransducerCascadeRunner {
 public:
  static const size_t kReservedPawns = 5120;

  TransducerCascadeRunner(TokenSource* source, TokenFactory* factory);
  TransducerCascadeRunner(const TransducerCascadeRunner&) = delete;
  TransducerCascadeRunner& operator=(const TransducerCascadeRunner&) = delete;

  // Runs all automata over source, in order.
  static void process(const Automatons_ptr& automata, TokenFactory* factory, TokenSource* source);

  // Runs one automaton over the current layer.
  void transduce(const std::shared_ptr<Automaton>& automaton);

  // Moves pawn over token number index of the layer and emits the exit tokens of the survivors.
  void pawn_transition(int index, const AutomatonRunner& runner, Pawn* pawn);

  // The warning composed when a layer has at least 2.1 times the tokens of the previous one;
  // empty when it has not (or when previous is 0).
  static std::string growth_warning(size_t layer, size_t previous, size_t size);

 private:
  TokenSource* source;
  TokenFactory* factory;
  std::vector<Pawn*> pawns_a;
  std::vector<Pawn*> pawns_b;
  std::vector<Pawn*>* current_pawns;
  std::vector<Pawn*>* next_pawns;
  // The pawn pool of every automaton of the run, reset before each: its first block (10000
  // pawns) is made once per run rather than once per automaton.
  PawnFactory pawn_factory;
};

// The tokens that pawn's state emits: one per exit prototype, over the span of the pawn's path,
// with the path's tokens as children. Throws InvariantViolation for a prototype whose number of
// positions differs from the factory's.
std::vector<Token*> get_exit_tokens(const AutomatonRunner& runner, const Pawn* pawn);

}  // namespace oxa
}  // namespace vrmal
}  // namespace qzu

#endif  // KRESTAL_AUTOMATONS_CASCADE_TRANSDUCER_CASCADE_RUNNER_H
