/*
 * Turns a token tree into value dictionaries by running each rule's program only after those of
 * the token's children, each child into a fresh dictionary held in the parent's context. A
 * top-level call makes one variables dictionary that every program under that token shares. Every
 * failure on the way down is wrapped, and each level it crosses appends its token's id symbol.
 */
#include "SemanticExtraction/RpnMapSectionExecutor.h"

#include <exception>

#include "Rpn/Context.h"
#include "Rpn/RpnOperators.h"
#include "SemanticExtraction/SemanticExtractorException.h"
#include "Token/Token.h"

namespace qzu {
namespace vrmal {
namespace oxa {
namespace SemanticExtraction {

namespace {

// Runs `step` for `token`, turning every failure into a SemanticExtractorException that names
// the tokens it passed through.
template <typename Step>
auto guarded(Token* token, Step step) -> decltype(step()) {
  try {
    return step();
  } catch (const SemanticExtractorException& e) {
    SemanticExtractorException outer(e);
    outer.token_trace.push_back(token->id_symbol());
    throw outer;
  } catch (const RpnMachine::RpnProgramException& e) {
    throw SemanticExtractorException(e, token);
  } catch (const std::exception& e) {
    throw SemanticExtractorException(std::string("while building final result: ") + e.what(),
                                     token);
  }
}

}  // namespace

RpnMapSectionExecutor::RpnMapSectionExecutor(std::shared_ptr<ICalculator> calculator,
                                             const RpnMachine::Programs* programs,
                                             const std::string* text)
    : calculator(std::move(calculator)), programs(programs), text(text) {}

void RpnMapSectionExecutor::evaluate(Token* token, const RpnMachine::Program& program,
                                     const Var_ptr& variables, const Var_ptr& result) {
  Context context(*text, variables, token->children);
  for (size_t i = 0; i < token->children.size(); ++i) {
    // Each child gets a fresh dictionary, so a child whose rule has no program leaves an empty
    // dictionary in its slot.
    context.child_results[i] = Var::mkd();
    process_token(token->children[i], variables, context.child_results[i]);
  }
  calculator->run(context, *text, program, result);
}

Var_ptr RpnMapSectionExecutor::interpret(Token* const& token, const Var_ptr& /*variables*/) {
  Token* current = token;
  return guarded(current, [&]() -> Var_ptr {
    auto program = programs->find(current->id_symbol());
    // With no program the result is an empty dictionary, without the token fields.
    if (program == programs->end()) return Var::mkd();
    Var_ptr own_variables = Var::mkd();
    Var_ptr result = Var::mkd();
    evaluate(current, program->second, own_variables, result);
    fill_token_fields(current, *text, result);
    return result;
  });
}

void RpnMapSectionExecutor::process_token(Token* token, const Var_ptr& variables, Var_ptr result) {
  guarded(token, [&]() {
    auto program = programs->find(token->id_symbol());
    if (program == programs->end()) return;
    evaluate(token, program->second, variables, result);
    // Values the program set win: a program that stores beginIndex 3 keeps it even when the token
    // begins at 5.
    if (result->get("beginIndex")->isEmpty) result->put("beginIndex", Var::mk(token->begin));
    if (result->get("endIndex")->isEmpty) result->put("endIndex", Var::mk(token->end));
  });
}

}  // namespace SemanticExtraction
}  // namespace oxa
}  // namespace vrmal
}  // namespace qzu
