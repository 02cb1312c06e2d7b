/*
 * Wraps the cascade for one document: each call builds its own token source on the stack, so no
 * lattice or pawn state carries over between documents.
 */
#include "AutomatonsCascade/TransducersCascadeModuleAdapter.h"

#include "AutomatonsCascade/TokenSource.h"
#include "AutomatonsCascade/TransducerCascadeRunner.h"

namespace qzu {
namespace vrmal {
namespace oxa {

void TransducersCascadeModuleAdapter::run(TokenFactory* factory, TokenDoc_ptr doc) const {
  TokenSource source(factory);
  source.initial_tokens(factory, doc);
  TransducerCascadeRunner::process(automata_, factory, &source);
  doc->tokens = source.get_tokens();
}

}  // namespace oxa
}  // namespace vrmal
}  // namespace qzu
