#ifndef KRESTAL_NLP_PIPELINE_NLP_MODULE_H
#define KRESTAL_NLP_PIPELINE_NLP_MODULE_H

#include "Token/TokenDoc.h"
#include "Token/TokenFactory.h"

namespace qzu {
namespace vrmal {
namespace oxa {

// One step of the analysis of a document: it adds tokens, adds symbols to tokens or replaces the
// token list. Modules keep no state between documents; everything of one text lives in the
// document and in the recognition's factory.
class NLPModule {
 public:
  virtual ~NLPModule() {}
  virtual void run(TokenFactory* factory, TokenDoc_ptr doc) const = 0;
};

}  // namespace oxa
}  // namespace vrmal
}  // namespace qzu

#endif  // KRESTAL_NLP_PIPELINE_NLP_MODULE_H
