#ifndef KRESTAL_AUTOMATONS_CASCADE_AUTOMATON_H
#define KRESTAL_AUTOMATONS_CASCADE_AUTOMATON_H

#include <memory>
#include <utility>
#include <vector>

#include "Token/TokenPrototype.h"

namespace qzu {
namespace vrmal {
namespace oxa {

// One transducer of the cascade. State 0 is the start state; a state's number is its index.
// A walker takes one move per attribute position of a token, so one token step passes through
// as many states as the token has positions; the state reached after a whole token is always
// higher-numbered than the state before it.
struct Automaton {
  struct State {
    State() : wildcard_destination(-1) {}

    // Explicit moves (symbol, destination) in rules-file order; destination -1 means no move.
    std::vector<std::pair<int, int>> transitions;
    // Tokens emitted when a walker stands here after a whole token, in rules-file order.
    std::vector<TokenPrototype> exit_tokens;
    // State reached on any symbol; -1 when there is none.
    int wildcard_destination;
  };

  std::vector<State> states;
};

typedef std::shared_ptr<Automaton> Automaton_ptr;
// The cascade: automata in the order they run.
typedef std::vector<std::shared_ptr<Automaton>> Automatons;
typedef std::shared_ptr<Automatons> Automatons_ptr;

}  // namespace oxa
}  // namespace vrmal
}  // namespace qzu

#endif  // KRESTAL_AUTOMATONS_CASCADE_AUTOMATON_H
