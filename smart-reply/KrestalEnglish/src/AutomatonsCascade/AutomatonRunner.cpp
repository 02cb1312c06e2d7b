/*
 * Steps one automaton's pawns over a token. consume(token) runs one round per attribute position,
 * and each live pawn's symbols go to the runner's symbol move. add_move builds successors, which
 * try_add_todo_pawn may drop. Dead pawns stay in the factory, so survivors' previous chains stay
 * walkable.
 */
#include "AutomatonsCascade/AutomatonRunner.h"

#include "Token/InvariantCheck.h"

namespace qzu {
namespace vrmal {
namespace oxa {

void AutomatonRunner::consume(TokenPtr token, Pawn* pawn, std::vector<Pawn*>* pawns) const {
  pawns->push_back(pawn);
  const size_t i = pawns->size() - 1;
  const int debug_input_state = pawn->getMechState();

  const FeatureSet* symbols = token->symbols();
  const int positions = symbols->get_features_size();
  for (int p = 0; p < positions; ++p) {
    // n is fixed before the round, so pawns appended now wait for the next position; killing each
    // mover afterwards leaves alive only pawns made at the last position.
    const size_t n = pawns->size();
    for (size_t k = i; k < n; ++k) {
      Pawn* current = (*pawns)[k];
      if (!current->isAlive()) continue;
      move_pawn_on_feature_variants(current, (*symbols)[static_cast<unsigned>(p)], pawns);
      (*pawns)[k]->alive = false;
    }
  }

  for (size_t k = i; k < pawns->size(); ++k) {
    Pawn* p = (*pawns)[k];
    if (!p->isAlive()) continue;
    // Each survivor must stand past the state the step began in, since states are numbered upward
    // across a token.
    OXA_CHECK(p->getMechState() > debug_input_state);
    p->consumed = token;
  }

  size_t kept = i;
  for (size_t k = i; k < pawns->size(); ++k) {
    if ((*pawns)[k]->isAlive()) (*pawns)[kept++] = (*pawns)[k];
  }
  pawns->resize(kept);
}

void AutomatonRunner::move_pawn_on_feature_variants(Pawn* in_pawn, const Feature& feature,
                                                    std::vector<Pawn*>* pawns) const {
  OXA_CHECK(in_pawn->isAlive());
  // start is the size before this pawn moves, so duplicates merge only among this pawn's
  // successors; two source pawns reaching one state both stay.
  const unsigned start = static_cast<unsigned>(pawns->size());
  for (int symbol : feature) consume(symbol, in_pawn, start, pawns);
}

void AutomatonRunner::try_add_todo_pawn(std::vector<Pawn*>* pawns, unsigned start,
                                        Pawn* new_pawn) const {
  for (size_t k = start; k < pawns->size(); ++k) {
    if ((*pawns)[k]->getMechState() == new_pawn->getMechState()) return;
  }
  pawns->push_back(new_pawn);
}

void NondeterministicAutomatonRunner::consume(int symbol, const Pawn* pawn, unsigned start,
                                              std::vector<Pawn*>* pawns) const {
  const Automaton::State& state = automaton->states[static_cast<size_t>(pawn->getMechState())];
  for (const std::pair<int, int>& transition : state.transitions) {
    // Only the first transition with the symbol counts: a -1 destination still ends the search, so
    // a later entry with that symbol is never taken; the wildcard move below happens regardless.
    if (transition.first != symbol) continue;
    if (transition.second != -1) add_move(pawn, transition.second, start, pawns);
    break;
  }
  if (state.wildcard_destination != -1) add_move(pawn, state.wildcard_destination, start, pawns);
}

void NondeterministicAutomatonRunner::add_move(const Pawn* pawn, int destination, unsigned start,
                                               std::vector<Pawn*>* pawns) const {
  // A move out of the automaton would make the next step read past its states.
  OXA_CHECK(destination >= 0 && destination < (int)automaton->states.size());
  Pawn* next = pawn_factory->make();
  next->state = destination;
  next->alive = pawn->alive;
  next->previous = const_cast<Pawn*>(pawn);
  next->consumed = nullptr;
  try_add_todo_pawn(pawns, start, next);
}

}  // namespace oxa
}  // namespace vrmal
}  // namespace qzu
