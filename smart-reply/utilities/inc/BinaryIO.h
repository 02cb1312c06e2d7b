// Records of the dictionary trie's file.
//
//   integer: exactly 10 bytes of decimal text, right-aligned with blanks
//            (printf "%10d"); values from -999999999 to 2147483647 fit
//   string:  an integer byte count L, then L bytes scrambled with the default
//            Encryptor key (scrambling keeps the length)
//   pair:    two string records
//   set:     an integer count, then one string record per element, in order
//
// Every operation returns the stream position after it, or -1 when the stream
// has failed. Lengths and counts read from a file are checked against the
// bytes the stream still holds before anything is allocated or read: a
// record that claims more than is there fails the stream (and yields what was
// there); a negative string length throws std::bad_alloc. Nothing is logged.
#ifndef LUMIVEX_UTILITIES_BINARY_IO_H
#define LUMIVEX_UTILITIES_BINARY_IO_H

#include <fstream>
#include <set>
#include <string>
#include <utility>

namespace Lumivex {

class BinaryIO {
 public:
  static long long read(std::ifstream& in, int& value);
  static long long read(std::ifstream& in, std::string& text);
  static long long read(std::ifstream& in, std::pair<std::string, std::string>& value);
  // Elements are added to what the set already holds.
  static long long read(std::ifstream& in, std::set<std::string>& value);

  // A value that does not fit in 10 characters writes nothing and fails the
  // stream.
  static long long write(std::ofstream& out, int value);
  static long long write(std::ofstream& out, const std::string& text);
  static long long write(std::ofstream& out, const std::pair<std::string, std::string>& value);
  static long long write(std::ofstream& out, const std::set<std::string>& value);

  // Bytes left between the read position and the end of the stream; 0 for a
  // failed stream.
  static long long remaining(std::istream& in);

  static const int kIntegerWidth = 10;
};

}  // namespace Lumivex

#endif  // LUMIVEX_UTILITIES_BINARY_IO_H
