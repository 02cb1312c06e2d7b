// Reader of labelled sparse vectors in the common text layout of linear-model
// tools: one example per line,
//   <label> <number>:<value> <number>:<value> ...
// separated by blanks or TABs. Numbers are decimal integers (any sign), values
// decimal floating-point numbers in the classic "C" notation whatever the
// process locale. Empty lines and lines starting with '#' hold no example.
#ifndef NEROVA_TOOLS_SVM_SPARSE_VECTOR_READER_H
#define NEROVA_TOOLS_SVM_SPARSE_VECTOR_READER_H

#include <istream>
#include <string>
#include <utility>
#include <vector>

namespace svm_tools {

struct SparseExample {
  std::string label;
  std::vector<std::pair<int, float>> features;  // in line order
};

// Parses one line. Returns false with a reason in `error` for a malformed
// line; `example` is then unspecified. `skip` is set for a line without an
// example (empty, blank or a comment).
bool parseSparseLine(const std::string& line, SparseExample& example, bool& skip,
                     std::string& error);

// Reads examples line by line from `in`.
class SparseVectorReader {
 public:
  explicit SparseVectorReader(std::istream& in) : in(in) {}
  // The next example; false at the end of the input or on a malformed line
  // (then error() tells which line and why).
  bool next(SparseExample& example);
  const std::string& error() const { return message; }
  int lineNumber() const { return line; }
  const std::string& lineText() const { return text; }

 private:
  std::istream& in;
  std::string message;
  std::string text;
  int line = 0;
};

}  // namespace svm_tools

#endif  // NEROVA_TOOLS_SVM_SPARSE_VECTOR_READER_H
