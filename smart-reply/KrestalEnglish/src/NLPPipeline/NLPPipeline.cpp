/*
 * Keeps shared module pointers in insertion order and runs them one after another, so each module
 * sees the tokens its predecessors left.
 */
#include "NLPPipeline/NLPPipeline.h"

#include <utility>

namespace qzu {
namespace vrmal {
namespace oxa {

void NLPPipeline::addModule(std::shared_ptr<NLPModule> module) { modules_.push_back(std::move(module)); }

void NLPPipeline::run(TokenFactory* factory, TokenDoc_ptr doc) const {
  for (std::shared_ptr<NLPModule> module : modules_) module->run(factory, doc);
}

}  // namespace oxa
}  // namespace vrmal
}  // namespace qzu
