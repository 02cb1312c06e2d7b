#include <string>

#include "Rpn/RpnOperators.h"
#include "Token/Token.h"
#include "Token/TokenPrinter.h"

namespace qzu {
namespace vrmal {
namespace oxa {
namespace SemanticExtraction {

void fill_token_fields(Token* token, const std::string& text, const Var_ptr& result) {
  if (result->get("beginIndex")->isEmpty) result->put("beginIndex", Var::mk(token->begin));
  if (result->get("endIndex")->isEmpty) result->put("endIndex", Var::mk(token->end));
  if (result->get("raw")->isEmpty) {
    // substr throws std::out_of_range for a begin past the end of the text (or a negative one).
    result->put("raw", Var::mk(text.substr(static_cast<size_t>(static_cast<int64_t>(token->begin)),
                                           static_cast<size_t>(static_cast<int64_t>(token->end) -
                                                               token->begin))));
  }
  if (result->get("__ruleId")->isEmpty) {
    result->put("__ruleId", Var::mk(TokenPrinter::token_to_id_str(token)));
  }
}

}  // namespace SemanticExtraction
}  // namespace oxa
}  // namespace vrmal
}  // namespace qzu
