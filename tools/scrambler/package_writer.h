// Writes package files that the engine's Packer reads: a sequence of records
// (4-byte name length, scrambled name, 8-byte content length, scrambled
// content; integers little-endian), each field scrambled on its own.
#ifndef NEROVA_TOOLS_SCRAMBLER_PACKAGE_WRITER_H
#define NEROVA_TOOLS_SCRAMBLER_PACKAGE_WRITER_H

#include <fstream>
#include <string>

#include "Encryptor.h"

namespace scrambler {

class PackageWriter {
 public:
  // Creates (or truncates) the package at `path`.
  PackageWriter(const std::string& path, Lumivex::Utilities::Encryptor encryptor);

  bool isOpen() const { return out_.is_open(); }

  // Appends one entry. False when the name is empty or holds a zero byte, when
  // the content is too large for the format, or when writing fails.
  bool add(const std::string& name, const std::string& content);

  // Flushes and closes; false when any write failed.
  bool close();

 private:
  void writeScrambled(const std::string& bytes);

  std::ofstream out_;
  Lumivex::Utilities::Encryptor encryptor_;
};

}  // namespace scrambler

#endif  // NEROVA_TOOLS_SCRAMBLER_PACKAGE_WRITER_H
