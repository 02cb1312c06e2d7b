/*
 * Builds extractors over the factory's programs and a caller's text. Each create call makes a new
 * RPN calculator over RPN_OPERATORS, so the extractors share the programs but never a calculator.
 * Each extractor gets a raw pointer to the programs, which the factory keeps owning, and a
 * reference to the caller's text.
 */
#include "SemanticExtraction/SemanticExtractorsFactory.h"

#include "Rpn/RpnOperators.h"
#include "SemanticExtraction/EventSemanticExtractor.h"
#include "SemanticExtraction/GregorianDateTimeNormalizer.h"
#include "SemanticExtraction/SemanticExtractors.h"

namespace qzu {
namespace vrmal {
namespace oxa {
namespace SemanticExtraction {

SemanticExtractorsFactory::SemanticExtractorsFactory(RpnMachine::Programs_ptr programs,
                                                     TokenDoc_ptr doc)
    : programs(std::move(programs)), doc(std::move(doc)) {}

std::shared_ptr<ISemanticExtractor> SemanticExtractorsFactory::get_extractor(
    const std::string& /*type*/, const std::string& text) {
  return create_OnlyRpmSemanticExtractor(text);
}

std::shared_ptr<ISemanticExtractor> SemanticExtractorsFactory::create_OnlyRpmSemanticExtractor(
    const std::string& text) {
  auto calculator = std::make_shared<RpnMachine::RpnMachineCalculator>(RPN_OPERATORS);
  return std::make_shared<OnlyRpmSemanticExtractor>(calculator, programs.get(), text);
}

std::shared_ptr<ISemanticExtractor> SemanticExtractorsFactory::create_EventSemanticExtractor(
    const std::string& text) {
  auto calculator = std::make_shared<RpnMachine::RpnMachineCalculator>(RPN_OPERATORS);
  return std::make_shared<EventSemanticExtractor>(calculator, programs.get(), text);
}

std::shared_ptr<ISemanticExtractor> SemanticExtractorsFactory::create_GregorianDateTimeNormalizer(
    const std::string& text) {
  auto calculator = std::make_shared<RpnMachine::RpnMachineCalculator>(RPN_OPERATORS);
  return std::make_shared<GregorianDateTimeNormalizer>(calculator, programs.get(), text);
}

std::shared_ptr<ISemanticExtractor> SemanticExtractorsFactory::create_DummySemanticExtractor(
    const std::string& /*text*/) {
  // The dummy needs neither a calculator nor the programs, so the text is dropped.
  return std::make_shared<DummySemanticExtractor>();
}

}  // namespace SemanticExtraction
}  // namespace oxa
}  // namespace vrmal
}  // namespace qzu
