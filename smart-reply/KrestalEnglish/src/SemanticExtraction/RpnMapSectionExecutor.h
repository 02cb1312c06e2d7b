// Evaluates the program of one token and, depth first and before it, the programs of the tokens
// below it, so that each program sees its children's results.
#ifndef KRESTAL_SEMANTIC_EXTRACTION_RPN_MAP_SECTION_EXECUTOR_H
#define KRESTAL_SEMANTIC_EXTRACTION_RPN_MAP_SECTION_EXECUTOR_H

#include <memory>
#include <string>

#include "Rpn/ICalculator.h"
#include "Rpn/RpnMachine.h"
#include "SemanticExtraction/Var.h"

namespace qzu {
namespace vrmal {
namespace oxa {

class Token;

namespace SemanticExtraction {

class RpnMapSectionExecutor {
 public:
  // Refers to `programs` and `text` without owning them.
  RpnMapSectionExecutor(std::shared_ptr<ICalculator> calculator,
                        const RpnMachine::Programs* programs, const std::string* text);
  ~RpnMapSectionExecutor() = default;

  // The value of `token`: a new empty dictionary when its rule has no program; otherwise what
  // its program stores, plus "beginIndex", "endIndex", "raw" and "__ruleId". Never null.
  // Every failure leaves as SemanticExtractorException. `variables` is not read.
  virtual Var_ptr interpret(Token* const& token, const Var_ptr& variables);

  // The same one level down: fills `result` by the token's program (nothing when it has none)
  // and adds "beginIndex" and "endIndex" where they are missing.
  void process_token(Token* token, const Var_ptr& variables, Var_ptr result);

  std::shared_ptr<ICalculator> calculator;
  const RpnMachine::Programs* programs;
  const std::string* text;

 private:
  // Evaluates the children into the context's slots, then the token's program into `result`.
  void evaluate(Token* token, const RpnMachine::Program& program, const Var_ptr& variables,
                const Var_ptr& result);
};

}  // namespace SemanticExtraction
}  // namespace oxa
}  // namespace vrmal
}  // namespace qzu

#endif  // KRESTAL_SEMANTIC_EXTRACTION_RPN_MAP_SECTION_EXECUTOR_H
