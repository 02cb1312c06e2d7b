/*
 * Builds the extraction failure from a plain message, from a program failure or from another such
 * exception, and prints it in readable form. Each exception owns its DetachedToken and deletes it
 * when destroyed, which is why a copy builds a token of its own and assignment is withheld.
 */
#include "SemanticExtraction/SemanticExtractorException.h"

#include <sstream>

#include "Token/DetachedToken.h"
#include "Token/TokenPrinter.h"

namespace qzu {
namespace vrmal {
namespace oxa {
namespace SemanticExtraction {

SemanticExtractorException::SemanticExtractorException(const std::string& message,
                                                       Token* const& token)
    : std::runtime_error(message),
      token(token != nullptr ? new DetachedToken(token) : nullptr),
      position(0) {}

SemanticExtractorException::SemanticExtractorException(
    const RpnMachine::RpnProgramException& failure, Token* const& token)
    : std::runtime_error(failure.what()),
      token(new DetachedToken(token)),
      expression(failure.expression),
      position(failure.position),
      token_trace{token->id_symbol()} {}

SemanticExtractorException::SemanticExtractorException(const SemanticExtractorException& other)
    : std::runtime_error(other),
      token(other.token != nullptr ? new DetachedToken(*other.token) : nullptr),
      expression(other.expression),
      position(other.position),
      token_trace(other.token_trace) {}

SemanticExtractorException::~SemanticExtractorException() { delete token; }

std::string to_string(const SemanticExtractorException& e) {
  std::ostringstream out;
  if (e.token != nullptr) {
    Token* token = e.token;
    out << "Token:\n" << TokenPrinter::token_trace_to_str(token) << "\n";
  }
  out << "Normalizer error: \n" << e.what();
  // Position is 0 unless a program failure set it, so the message-only form also prints ", at
  // position: 0".
  if (e.position >= 0) out << ", at position: " << e.position;
  // The expression line is written even when the expression is empty.
  out << "\nexpression: " << e.expression;
  // The trace is innermost first, so the last line names the outermost token.
  for (int32_t symbol : e.token_trace) {
    out << "\n\tat token: " << TokenPrinter::token_id_to_id_str(symbol) << "\n";
  }
  return out.str();
}

}  // namespace SemanticExtraction
}  // namespace oxa
}  // namespace vrmal
}  // namespace qzu
