// Hands out the semantic extractor for a group of final tokens of one document. Every group is
// interpreted by the programs of the rules file, whatever its type.
#ifndef KRESTAL_SEMANTIC_EXTRACTION_SEMANTIC_EXTRACTORS_FACTORY_H
#define KRESTAL_SEMANTIC_EXTRACTION_SEMANTIC_EXTRACTORS_FACTORY_H

#include <memory>
#include <string>

#include "Rpn/RpnMachine.h"
#include "SemanticExtraction/ISemanticExtractor.h"
#include "Token/TokenDoc.h"

namespace qzu {
namespace vrmal {
namespace oxa {
namespace SemanticExtraction {

class SemanticExtractorsFactory {
 public:
  // Keeps the programs and the document alive while it exists; the extractors it makes refer to
  // both and must not outlive it.
  SemanticExtractorsFactory(RpnMachine::Programs_ptr programs, TokenDoc_ptr doc);

  // Ignores the type: always a new OnlyRpmSemanticExtractor over `text`.
  std::shared_ptr<ISemanticExtractor> get_extractor(const std::string& type,
                                                    const std::string& text);
  // A new OnlyRpmSemanticExtractor with its own calculator over RPN_OPERATORS; refers to `text`
  // without copying it.
  std::shared_ptr<ISemanticExtractor> create_OnlyRpmSemanticExtractor(const std::string& text);
  // A new EventSemanticExtractor ("Event"), made like create_OnlyRpmSemanticExtractor.
  std::shared_ptr<ISemanticExtractor> create_EventSemanticExtractor(const std::string& text);
  // A new GregorianDateTimeNormalizer ("GregoianDateTime"), made like
  // create_OnlyRpmSemanticExtractor.
  std::shared_ptr<ISemanticExtractor> create_GregorianDateTimeNormalizer(const std::string& text);
  // A new DummySemanticExtractor.
  std::shared_ptr<ISemanticExtractor> create_DummySemanticExtractor(const std::string& text);

  RpnMachine::Programs_ptr programs;
  TokenDoc_ptr doc;
};

}  // namespace SemanticExtraction
}  // namespace oxa
}  // namespace vrmal
}  // namespace qzu

#endif  // KRESTAL_SEMANTIC_EXTRACTION_SEMANTIC_EXTRACTORS_FACTORY_H
