/*
 * Provides the two concrete extractors. The RPN one builds a fresh section executor on each call
 * over its own calculator, programs and text, then collects one result per token and stops at the
 * first failure. The dummy one ignores its input.
 */
#include "SemanticExtraction/SemanticExtractors.h"

#include <cassert>
#include <exception>

#include "SemanticExtraction/RpnMapSectionExecutor.h"
#include "SemanticExtraction/SemanticExtractorException.h"

namespace qzu {
namespace vrmal {
namespace oxa {
namespace SemanticExtraction {

OnlyRpmSemanticExtractor::OnlyRpmSemanticExtractor(std::shared_ptr<ICalculator> calculator,
                                                   const RpnMachine::Programs* programs,
                                                   const std::string& text)
    : calculator(std::move(calculator)), programs(programs), text(&text) {}

std::vector<Result> OnlyRpmSemanticExtractor::interpret(const std::vector<Token*>& tokens,
                                                        const Var_ptr& variables) {
  RpnMapSectionExecutor executor(calculator, programs, text);
  std::vector<Result> results;
  // There is one result per token, so the vector is sized once.
  results.reserve(tokens.size());
  for (Token* const& token : tokens) {
    try {
      Var_ptr v = executor.interpret(token, variables);
      // This is checked only in builds where assert is active.
      assert(v != nullptr);
      results.push_back(Result{token, v});
    } catch (const RpnMachine::RpnProgramException& e) {
      throw SemanticExtractorException(e, token);
    } catch (const ICalculator::CalculatorException& e) {
      throw SemanticExtractorException(e.what(), token);
    } catch (const std::exception& e) {
      // The executor's own SemanticExtractorException is a std::exception and reaches this
      // handler, which rebuilds it from its message and this top-level token alone.
      throw SemanticExtractorException(e.what(), token);
    }
  }
  return results;
}

std::string OnlyRpmSemanticExtractor::getType() const { return "OnlyRpn"; }

std::vector<Result> DummySemanticExtractor::interpret(const std::vector<Token*>& /*tokens*/,
                                                      const Var_ptr& /*variables*/) {
  return std::vector<Result>();
}

std::string DummySemanticExtractor::getType() const { return "Dummy"; }

}  // namespace SemanticExtraction
}  // namespace oxa
}  // namespace vrmal
}  // namespace qzu
