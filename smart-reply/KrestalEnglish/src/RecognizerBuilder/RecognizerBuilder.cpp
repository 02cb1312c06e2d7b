/*
 * Assembles the module pipeline of a recognizer from a rules file. Each add_ method appends
 * modules to the NLPPipeline in call order, taking patterns, transducers and programs from the
 * RulesData. build then hands the pipeline to an InnerRecognizer.
 */
#include "RecognizerBuilder/RecognizerBuilder.h"

#include "AutomatonsCascade/TransducersCascadeModuleAdapter.h"
#include "Modules/EmoticonAnnotator.h"
#include "Modules/GapFiller.h"
#include "Modules/PlainPatternTokenAugmenter.h"
#include "Modules/RegexpPatternAugmenter.h"
#include "Modules/TokensFilter.h"
#include "NLPPipeline/Shaper.h"
#include "NLPPipeline/Tokenizer.h"
#include "Token/Token.h"
#include "mech_desc.pb.h"

namespace qzu {
namespace vrmal {
namespace oxa {

RecognizerBuilder::RecognizerBuilder(RulesData_ptr rules)
    : rules_(std::move(rules)), pipeline_(new NLPPipeline()) {
  // The count is discarded here; the call is made so that rules with the wrong any-symbol fail at
  // construction. build reads the count again.
  checked_n_attributes();
}

int RecognizerBuilder::checked_n_attributes() const {
  const machines::Signature pb_sig(rules_->get_rules()->signature());
  OXA_CHECK(pb_sig.any_symbol() == Token::WILDCARD);
  return pb_sig.n_attributes();
}

void RecognizerBuilder::add_tokenizer() { pipeline_->addModule(std::make_shared<Tokenizer>()); }

void RecognizerBuilder::add_emoticon_annotator() {
  pipeline_->addModule(std::make_shared<EmoticonAnnotator>());
}

void RecognizerBuilder::add_shaper() { pipeline_->addModule(std::make_shared<Shaper>()); }

void RecognizerBuilder::add_cascades() {
  // Modules are appended in call order, so this sequence decides which module's tokens each later
  // module receives.
  pipeline_->addModule(
      PlainPatternTokenAugmenter::from_plaintext_patterns(rules_->get_plain_mappings()));
  pipeline_->addModule(RegexpPatternAugmenter::from_regexp_patterns(rules_->get_regexp_mappings()));
  pipeline_->addModule(std::make_shared<GapFiller>());
  pipeline_->addModule(std::make_shared<TransducersCascadeModuleAdapter>(rules_->get_transducers()));
  pipeline_->addModule(std::make_shared<TokensFilter>());
}

// The programs pointer is shared with every recognizer built afterwards, not copied.
void RecognizerBuilder::add_semantic_extractors() { programs_ = rules_->get_rpn_programs(); }

}  // namespace oxa
}  // namespace vrmal
}  // namespace qzu
