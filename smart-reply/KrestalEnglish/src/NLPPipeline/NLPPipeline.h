#ifndef KRESTAL_NLP_PIPELINE_NLP_PIPELINE_H
#define KRESTAL_NLP_PIPELINE_NLP_PIPELINE_H

#include <list>
#include <memory>

#include "NLPPipeline/NLPModule.h"

namespace qzu {
namespace vrmal {
namespace oxa {

// An ordered list of modules, itself a module. Copies share the module objects.
class NLPPipeline : public NLPModule {
 public:
  NLPPipeline() {}
  NLPPipeline(const NLPPipeline& other) : modules_(other.modules_) {}

  // Appends module (shared); no check for null or duplicates.
  void addModule(std::shared_ptr<NLPModule> module);

  // Runs every module in order on the same factory and document. An exception of a module ends
  // the run and reaches the caller; the document keeps what the earlier modules did.
  void run(TokenFactory* factory, TokenDoc_ptr doc) const override;

  size_t size() const { return modules_.size(); }

 private:
  std::list<std::shared_ptr<NLPModule>> modules_;
};

}  // namespace oxa
}  // namespace vrmal
}  // namespace qzu

#endif  // KRESTAL_NLP_PIPELINE_NLP_PIPELINE_H
