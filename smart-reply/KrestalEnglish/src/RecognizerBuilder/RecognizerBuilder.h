// Assembles a Recognizer from a rules file: the module pipeline in the order of the add_ calls,
// and the rules' semantic programs.
//
//   RecognizerBuilder builder(rules);
//   builder.add_tokenizer();
//   builder.add_emoticon_annotator();
//   builder.add_cascades();
//   builder.add_semantic_extractors();
//   auto recognizer = builder.build<In, Out>();
#ifndef KRESTAL_RECOGNIZER_BUILDER_RECOGNIZER_BUILDER_H
#define KRESTAL_RECOGNIZER_BUILDER_RECOGNIZER_BUILDER_H

#include <memory>

#include "DataReaders/RulesData.h"
#include "NLPPipeline/NLPPipeline.h"
#include "RecognizerBuilder/Recognizer.h"
#include "Rpn/RpnMachine.h"
#include "Token/InvariantCheck.h"

namespace qzu {
namespace vrmal {
namespace oxa {

class RecognizerBuilder {
 public:
  // Requires the rules' any-symbol to be Token::WILDCARD; throws InvariantViolation
  // "pb_sig.any_symbol() == Token::WILDCARD" otherwise.
  explicit RecognizerBuilder(RulesData_ptr rules);

  void add_tokenizer();
  void add_emoticon_annotator();
  void add_shaper();
  // The plain and regular-expression pattern augmenters, the gap filler, the transducer cascade
  // and the final-token filter, in this order.
  void add_cascades();
  // Takes the rules' programs (replacing earlier ones); without them nothing is interpreted.
  void add_semantic_extractors();

  // Moves the pipeline into a new recognizer; call once.
  template <typename Input, typename Output>
  std::shared_ptr<Recognizer<Input, Output>> build();

 private:
  // The rules' any-symbol, checked; and their number of attribute positions.
  int checked_n_attributes() const;

  RulesData_ptr rules_;
  std::unique_ptr<NLPPipeline> pipeline_;
  SemanticExtraction::RpnMachine::Programs_ptr programs_;
};

template <typename Input, typename Output>
std::shared_ptr<Recognizer<Input, Output>> RecognizerBuilder::build() {
  const int n_attributes = checked_n_attributes();
  OXA_CHECK(pipeline_ != nullptr);
  std::unique_ptr<InnerRecognizer> inner(
      new InnerRecognizer(pipeline_.get(), programs_, n_attributes));
  pipeline_.release();
  return std::make_shared<Recognizer<Input, Output>>(std::move(inner));
}

}  // namespace oxa
}  // namespace vrmal
}  // namespace qzu

#endif  // KRESTAL_RECOGNIZER_BUILDER_RECOGNIZER_BUILDER_H
