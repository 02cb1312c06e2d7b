#ifndef KRESTAL_AUTOMATONS_CASCADE_TRANSDUCERS_CASCADE_MODULE_ADAPTER_H
#define KRESTAL_AUTOMATONS_CASCADE_TRANSDUCERS_CASCADE_MODULE_ADAPTER_H

#include <utility>

#include "AutomatonsCascade/Automaton.h"
#include "NLPPipeline/NLPModule.h"

namespace qzu {
namespace vrmal {
namespace oxa {

// The cascade as a pipeline step. It adds the sentinels and the zero-length beginning and end
// tokens, runs the automata, and leaves in the document the last layer (sorted) followed by the
// tokens the last automaton emitted, in emission order; without automata, the earlier tokens
// followed by the four added ones, unsorted.
class TransducersCascadeModuleAdapter : public NLPModule {
 public:
  explicit TransducersCascadeModuleAdapter(Automatons_ptr automata) : automata_(std::move(automata)) {}

  void run(TokenFactory* factory, TokenDoc_ptr doc) const override;

 private:
  Automatons_ptr automata_;
};

}  // namespace oxa
}  // namespace vrmal
}  // namespace qzu

#endif  // KRESTAL_AUTOMATONS_CASCADE_TRANSDUCERS_CASCADE_MODULE_ADAPTER_H
