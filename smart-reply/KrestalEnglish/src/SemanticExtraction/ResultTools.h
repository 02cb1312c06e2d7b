// Text forms of semantic values and extraction results, for outside callers.
#ifndef KRESTAL_SEMANTIC_EXTRACTION_RESULT_TOOLS_H
#define KRESTAL_SEMANTIC_EXTRACTION_RESULT_TOOLS_H

#include <string>
#include <vector>

#include "SemanticExtraction/ISemanticExtractor.h"
#include "SemanticExtraction/Var.h"

namespace qzu {
namespace vrmal {
namespace oxa {

class ResultTools {
 public:
  // The value's JSON text form, complete.
  static std::string variables_to_json(const SemanticExtraction::Var_ptr& value);
  // "[\n", each value's JSON text form on a line of its own with ",\n" lines between them,
  // "]\n"; the text ends at its first NUL byte.
  static std::string variables_vec_to_json(const std::vector<SemanticExtraction::Var_ptr>& values);
  // The same list form over the results' values.
  static std::string results_to_json(const std::vector<SemanticExtraction::Result>& results);
  // "Y:M:D:h:m:s: | dw:" with every field zero-filled to two characters and "--" (no colon)
  // for a missing one, e.g. "17:03:14:09:---- | 01:".
  static std::string variables_to_time_str(SemanticExtraction::Var_ptr value);
};

}  // namespace oxa
}  // namespace vrmal
}  // namespace qzu

#endif  // KRESTAL_SEMANTIC_EXTRACTION_RESULT_TOOLS_H
