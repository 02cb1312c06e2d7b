// Formatted reading from a stdio stream in the classic "C" notation, whatever
// the process locale: words, decimal integers and floating-point numbers, each
// preceded by any amount of white space (blank, TAB, LF, VT, FF, CR), in the
// manner of fscanf's "%Ns", "%d" and "%lf", and the "%g" rendering of a number.
// The model and feature index files go through these, so a host running in a
// locale with a decimal comma reads and writes the same files.
#ifndef LUMIVEX_TEXT_SCANNER_H
#define LUMIVEX_TEXT_SCANNER_H

#include <cstdio>
#include <string>

namespace Lumivex {
namespace Internal {

class TextScanner {
 public:
  explicit TextScanner(FILE* file) : file(file) {}

  // The next word of at most `maxLength` bytes; a longer word is left in the
  // stream for the next read. False at the end of the stream.
  bool readWord(std::string& word, size_t maxLength);
  // An optional sign and decimal digits fitting an int. The first byte that
  // does not belong to the number stays in the stream.
  bool readInt(int& value);
  // A decimal (or "inf"/"nan") number; the whole run of number characters
  // must form it.
  bool readDouble(double& value);
  bool readFloat(float& value);
  // True when only white space is left.
  bool atEnd() { return !skipSpace(); }
  // True when the next byte is `c` (consumed); otherwise it stays.
  bool expect(char c);
  // Bytes left between the current position and the end of a regular file, or
  // -1 when unknown.
  long long remainingBytes() const;

 private:
  bool skipSpace();
  bool readNumberText(std::string& text);

  FILE* file;
};

// `value` as "%g" writes it in the "C" locale (6 significant digits).
std::string formatGeneral(double value);

}  // namespace Internal
}  // namespace Lumivex

#endif  // LUMIVEX_TEXT_SCANNER_H
