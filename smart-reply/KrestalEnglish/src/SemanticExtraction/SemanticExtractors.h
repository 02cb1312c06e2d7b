// The extractors the factory hands out: OnlyRpmSemanticExtractor runs the rules' programs over
// every token of a group; DummySemanticExtractor returns nothing.
#ifndef KRESTAL_SEMANTIC_EXTRACTION_SEMANTIC_EXTRACTORS_H
#define KRESTAL_SEMANTIC_EXTRACTION_SEMANTIC_EXTRACTORS_H

#include <memory>
#include <string>
#include <vector>

#include "Rpn/ICalculator.h"
#include "Rpn/RpnMachine.h"
#include "SemanticExtraction/ISemanticExtractor.h"

namespace qzu {
namespace vrmal {
namespace oxa {
namespace SemanticExtraction {

class OnlyRpmSemanticExtractor final : public ISemanticExtractor {
 public:
  // Refers to `programs` and `text` without owning them; both must outlive the extractor.
  OnlyRpmSemanticExtractor(std::shared_ptr<ICalculator> calculator,
                           const RpnMachine::Programs* programs, const std::string& text);
  ~OnlyRpmSemanticExtractor() = default;

  // One result per token, in order. A failure for any token gives no results: it leaves as a
  // SemanticExtractorException with the failure's message and a copy of that token.
  std::vector<Result> interpret(const std::vector<Token*>& tokens,
                                const Var_ptr& variables) override;
  // "OnlyRpn".
  std::string getType() const override;

  std::shared_ptr<ICalculator> calculator;
  const RpnMachine::Programs* programs;
  const std::string* text;
};

class DummySemanticExtractor final : public ISemanticExtractor {
 public:
  ~DummySemanticExtractor() = default;
  // Always empty.
  std::vector<Result> interpret(const std::vector<Token*>& tokens,
                                const Var_ptr& variables) override;
  // "Dummy".
  std::string getType() const override;
};

}  // namespace SemanticExtraction
}  // namespace oxa
}  // namespace vrmal
}  // namespace qzu

#endif  // KRESTAL_SEMANTIC_EXTRACTION_SEMANTIC_EXTRACTORS_H
