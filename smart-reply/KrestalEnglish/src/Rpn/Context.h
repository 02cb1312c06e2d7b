// What the evaluation of one token's program sees: the document text, the outside variables, the
// token's children and, slot by slot, the results already computed for those children.
#ifndef KRESTAL_RPN_CONTEXT_H
#define KRESTAL_RPN_CONTEXT_H

#include <string>
#include <vector>

#include "Rpn/ICalculator.h"
#include "SemanticExtraction/Var.h"

namespace qzu {
namespace vrmal {
namespace oxa {

class Token;

namespace SemanticExtraction {

class Context : public ICalculator::Context {
 public:
  // Keeps references to `text` and `children`, which must outlive the context; every slot of
  // child_results starts null.
  Context(const std::string& text, const Var_ptr& variables, const std::vector<Token*>& children)
      : text(text), variables(variables), children(children), child_results(children.size()) {}
  ~Context() override = default;

  const std::string& text;
  Var_ptr variables;
  const std::vector<Token*>& children;
  std::vector<Var_ptr> child_results;
};

}  // namespace SemanticExtraction
}  // namespace oxa
}  // namespace vrmal
}  // namespace qzu

#endif  // KRESTAL_RPN_CONTEXT_H
