#ifndef KRESTAL_NLP_PIPELINE_POS_TAGGER_H
#define KRESTAL_NLP_PIPELINE_POS_TAGGER_H

#include <memory>
#include <utility>

#include "NLPPipeline/NLPModule.h"

namespace qzu {
namespace vrmal {
namespace oxa {

// Base of a part-of-speech tagging module over a token factory; it leaves run to the tagger.
class POSTagger : public NLPModule {
 public:
  explicit POSTagger(std::shared_ptr<TokenFactory> factory) : factory_(std::move(factory)) {}

 protected:
  std::shared_ptr<TokenFactory> factory_;
};

}  // namespace oxa
}  // namespace vrmal
}  // namespace qzu

#endif  // KRESTAL_NLP_PIPELINE_POS_TAGGER_H
