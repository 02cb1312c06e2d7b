#include "AutomatonsCascade/TransducerCascadeRunner.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <sstream>

#include "AutomatonsCascade/DebugLog.h"
#include "Token/InvariantCheck.h"

namespace qzu {
namespace vrmal {
namespace oxa {

const size_t TransducerCascadeRunner::kReservedPawns;

namespace {
// size >= 2.1 * previous, with 2.1 the nearest double and the product kept exact: the double
// 2.1 is m * 2^-51 for a 53-bit integer m, so the test is size * 2^51 >= m * previous.
bool grows_too_fast(size_t previous, size_t size) {
  int exponent = 0;
  const double fraction = std::frexp(2.1, &exponent);  // 2.1 = fraction * 2^exponent
  const unsigned __int128 mantissa =
      static_cast<unsigned __int128>(std::ldexp(fraction, 53));  // 2.1 = mantissa * 2^(exponent-53)
  const int shift = 53 - exponent;
  return (static_cast<unsigned __int128>(size) << shift) >=
         mantissa * static_cast<unsigned __int128>(previous);
}

// The symbols on which a state moves, as NondeterministicAutomatonRunner::consume reads its
// transitions: the first transition of a symbol decides, and its destination -1 means no move.
// A state with a wildcard move moves on everything.
class StateMoves {
 public:
  explicit StateMoves(const Automaton::State& state) : any_(state.wildcard_destination != -1) {
    if (any_) return;
    const std::vector<std::pair<int, int>>& transitions = state.transitions;
    // (symbol, index) pairs sorted: the first of each symbol's run is its first transition.
    std::vector<std::pair<int, size_t>> order;
    order.reserve(transitions.size());
    for (size_t k = 0; k < transitions.size(); ++k) order.emplace_back(transitions[k].first, k);
    std::sort(order.begin(), order.end());
    for (size_t k = 0; k < order.size(); ++k) {
      if (k > 0 && order[k].first == order[k - 1].first) continue;
      if (transitions[order[k].second].second != -1) {
        symbols_.push_back(order[k].first);
        filter_ |= bit(order[k].first);
      }
    }
  }

  // False when a pawn standing in the state dies on the token at once: it moves on none of
  // the symbols of the token's first position. A token without positions is left to the
  // runner. The token is number index of the source's current layer.
  bool may_move(const TokenSource& source, size_t index) const {
    if (any_) return true;
    const TokenSource::FirstSymbols& first = source.first_symbols(index);
    if (first.count < 0) return true;
    if (first.count <= TokenSource::FirstSymbols::kInline) {
      for (int k = 0; k < first.count; ++k) {
        if (moves_on(first.symbols[k])) return true;
      }
      return false;
    }
    for (int symbol : (*source.get_token(index)->symbols())[0]) {
      if (moves_on(symbol)) return true;
    }
    return false;
  }

 private:
  static const size_t kLinearSearch = 16;  // up to this many symbols a scan beats a search

  // One bit per symbol value modulo 64: a symbol whose bit is clear is surely not moved on.
  static uint64_t bit(int symbol) { return uint64_t{1} << (static_cast<unsigned>(symbol) & 63u); }

  bool moves_on(int symbol) const {
    if ((filter_ & bit(symbol)) == 0) return false;
    if (symbols_.size() > kLinearSearch) {
      return std::binary_search(symbols_.begin(), symbols_.end(), symbol);
    }
    for (int moving : symbols_) {
      if (moving == symbol) return true;
    }
    return false;
  }

  bool any_;
  std::vector<int> symbols_;  // sorted
  uint64_t filter_ = 0;       // the bits of symbols_
};

}  // namespace

TransducerCascadeRunner::TransducerCascadeRunner(TokenSource* source_, TokenFactory* factory_)
    : source(source_), factory(factory_), current_pawns(&pawns_a), next_pawns(&pawns_b) {
  pawns_a.reserve(kReservedPawns);
  pawns_b.reserve(kReservedPawns);
}

std::string TransducerCascadeRunner::growth_warning(size_t layer, size_t previous, size_t size) {
  if (previous == 0 || !grows_too_fast(previous, size)) return std::string();
  std::ostringstream text;
  text << "Too many generated tokens by layer " << layer << ", previous size: " << previous
       << " current size: " << size
       << "ratio: (" << static_cast<double>(size) / static_cast<double>(previous) << ")";
  return text.str();
}

void TransducerCascadeRunner::process(const Automatons_ptr& automata, TokenFactory* factory,
                                      TokenSource* source) {
  TransducerCascadeRunner runner(source, factory);
  size_t previous = 0;
  size_t layer = 0;
  for (const std::shared_ptr<Automaton>& automaton : *automata) {
    source->next_layer();
    const size_t size = source->get_tokens().size();
    const std::string warning = growth_warning(layer, previous, size);
    if (!warning.empty()) OXA_DEBUG_LOG(warning);
    runner.transduce(automaton);
    ++layer;
    previous = size;
  }
  if (previous != 0) {
    const std::string warning =
        growth_warning(automata->size(), previous, source->get_tokens().size());
    if (!warning.empty()) OXA_DEBUG_LOG(warning);
  }
}

void TransducerCascadeRunner::transduce(const std::shared_ptr<Automaton>& automaton) {
  // An automaton without states has no start state and matches nothing.
  if (automaton->states.empty()) return;
  pawn_factory.reset();
  NondeterministicAutomatonRunner runner(automaton, factory, &pawn_factory);
  current_pawns = &pawns_a;
  next_pawns = &pawns_b;
  current_pawns->clear();
  next_pawns->clear();

  const size_t layer_size = source->get_current_layer_tokens();
  if (layer_size < 3) return;
  std::vector<int> following;
  // Most tokens start no path: a start pawn that dies on its first token emits nothing and
  // leaves no pawn behind, so those starts are passed over without making one.
  const StateMoves start_moves(automaton->states[0]);
  for (size_t j = 1; j + 1 < layer_size; ++j) {
    if (!start_moves.may_move(*source, j)) continue;
    Pawn* start = pawn_factory.make();
    start->position = static_cast<int>(j);
    pawn_transition(static_cast<int>(j), runner, start);
    std::swap(current_pawns, next_pawns);
    while (!current_pawns->empty()) {
      Pawn* taken = current_pawns->back();
      current_pawns->pop_back();
      following.clear();
      source->tokens_after(taken->position, &following);
      for (int k : following) {
        Pawn* copy = pawn_factory.make(*taken);
        pawn_transition(k, runner, copy);
      }
      if (current_pawns->empty()) std::swap(current_pawns, next_pawns);
    }
    pawn_factory.reset();
    current_pawns->clear();
    next_pawns->clear();
  }
}

void TransducerCascadeRunner::pawn_transition(int index, const AutomatonRunner& runner, Pawn* pawn) {
  const size_t before = next_pawns->size();
  Token* token = source->get_token(static_cast<size_t>(index));
  runner.consume(token, pawn, next_pawns);
  for (size_t k = before; k < next_pawns->size(); ++k) {
    Pawn* survivor = (*next_pawns)[k];
    survivor->position = index;
    for (Token* emitted : get_exit_tokens(runner, survivor)) source->add_token(emitted);
  }
}

std::vector<Token*> get_exit_tokens(const AutomatonRunner& runner, const Pawn* pawn) {
  std::vector<Token*> result;
  const Automaton::State& state =
      runner.get_automaton()->states[static_cast<size_t>(pawn->getMechState())];
  if (state.exit_tokens.empty()) return result;

  std::vector<Token*> children;
  for (const Pawn* p = pawn; p != nullptr; p = p->previous) {
    if (p->consumed != nullptr) children.push_back(p->consumed);
  }
  std::reverse(children.begin(), children.end());
  OXA_CHECK(!children.empty());
  const int begin = children.front()->begin;
  const int end = children.back()->end;

  TokenFactory* factory = runner.get_token_factory();
  const int n_symbols = factory->get_n_symbols();
  result.reserve(state.exit_tokens.size());
  for (const TokenPrototype& prototype : state.exit_tokens) {
    const FeatureSet* symbols = &prototype.symbols;
    OXA_CHECK(symbols->get_features_size() == n_symbols);
    Token* token = factory->make_token(symbols, begin, end);
    token->type = prototype.type;
    token->children = children;
    result.push_back(token);
  }
  return result;
}

}  // namespace oxa
}  // namespace vrmal
}  // namespace qzu
