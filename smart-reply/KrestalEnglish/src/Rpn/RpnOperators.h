// The operators of the reverse-Polish calculator, and the token fields every result carries.
//
//   "+" "-" "*" "/"  integer arithmetic; the top is the left operand ("3 5 -" gives 2), results
//                    wrap around on 32 bits and are pushed as decimal text
//   "&"              joins two texts with a blank, in push order ("a b &" gives "a b")
//   "RV"             the result of child n, with its token fields
//   "RF"             the entry of a dictionary ("d name RF")
//   "[]" "<<"        a new sequence; append to a sequence ("[] x <<")
//   ">>"             not implemented; always fails
//   "~"              completes the top value's "date" and "time" from the value below
#ifndef KRESTAL_RPN_RPN_OPERATORS_H
#define KRESTAL_RPN_RPN_OPERATORS_H

#include <string>

#include "Rpn/RpnMachine.h"
#include "SemanticExtraction/Var.h"

namespace qzu {
namespace vrmal {
namespace oxa {

class Token;

namespace SemanticExtraction {

// The table every calculator of the system evaluates with; built at library load, never changed.
extern const RpnMachine::OperatorTable RPN_OPERATORS;

namespace Functions {
// "~": pops a (the top) and b, gives a the "date" and "time" it lacks from b, pushes a.
void merge_date(const ICalculator::Context& context, RpnMachine::Stack* stack);
}  // namespace Functions

// Puts "beginIndex", "endIndex" (byte offsets), "raw" (the token's bytes of the text) and
// "__ruleId" (the name of the token's id symbol) into the dictionary `result`, each only where
// the lookup gives the empty value.
void fill_token_fields(Token* token, const std::string& text, const Var_ptr& result);

}  // namespace SemanticExtraction
}  // namespace oxa
}  // namespace vrmal
}  // namespace qzu

#endif  // KRESTAL_RPN_RPN_OPERATORS_H
