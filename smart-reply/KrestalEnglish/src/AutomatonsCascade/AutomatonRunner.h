#ifndef KRESTAL_AUTOMATONS_CASCADE_AUTOMATON_RUNNER_H
#define KRESTAL_AUTOMATONS_CASCADE_AUTOMATON_RUNNER_H

#include <memory>
#include <utility>
#include <vector>

#include "AutomatonsCascade/Automaton.h"
#include "AutomatonsCascade/Pawn.h"
#include "Token/TokenFactory.h"

namespace qzu {
namespace vrmal {
namespace oxa {

// Moves pawns of one automaton over tokens. A token step takes one symbol move per attribute
// position: after it, exactly the pawns that passed one symbol at every position survive.
class AutomatonRunner {
 public:
  AutomatonRunner(std::shared_ptr<Automaton> automaton, TokenFactory* token_factory,
                  PawnFactory* pawn_factory)
      : automaton(std::move(automaton)), token_factory(token_factory), pawn_factory(pawn_factory) {}

  // One symbol move of pawn; new pawns are offered to try_add_todo_pawn with start.
  virtual void consume(int symbol, const Pawn* pawn, unsigned start,
                       std::vector<Pawn*>* pawns) const = 0;
  virtual ~AutomatonRunner() {}

  // One token step: appends pawn to pawns, moves it over every position of token and leaves
  // the surviving pawns (their consumed set to token) at the end of pawns.
  void consume(TokenPtr token, Pawn* pawn, std::vector<Pawn*>* pawns) const;
  // Moves pawn over each symbol of feature, in order.
  void move_pawn_on_feature_variants(Pawn* pawn, const Feature& feature,
                                     std::vector<Pawn*>* pawns) const;
  // Appends new_pawn unless a pawn at index start or later already stands in its state.
  void try_add_todo_pawn(std::vector<Pawn*>* pawns, unsigned start, Pawn* new_pawn) const;

  const std::shared_ptr<Automaton>& get_automaton() const { return automaton; }
  TokenFactory* get_token_factory() const { return token_factory; }

 protected:
  std::shared_ptr<Automaton> automaton;
  TokenFactory* token_factory;
  PawnFactory* pawn_factory;
};

// Follows every matching move: the first explicit transition on the symbol, and the state's
// wildcard move, which is tried for every symbol.
class NondeterministicAutomatonRunner : public AutomatonRunner {
 public:
  using AutomatonRunner::AutomatonRunner;
  using AutomatonRunner::consume;

  void consume(int symbol, const Pawn* pawn, unsigned start,
               std::vector<Pawn*>* pawns) const override;

 private:
  void add_move(const Pawn* pawn, int destination, unsigned start, std::vector<Pawn*>* pawns) const;
};

}  // namespace oxa
}  // namespace vrmal
}  // namespace qzu

#endif  // KRESTAL_AUTOMATONS_CASCADE_AUTOMATON_RUNNER_H
