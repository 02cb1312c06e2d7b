// Reader of package files: several named, scrambled entries in one file.
//
// Package format (integers little-endian), a sequence of records up to the end
// of the file:
//   4 bytes  N: length of the scrambled name
//   N bytes  name, scrambled with the default key
//   8 bytes  L: length of the scrambled content (the low 32 bits are used)
//   L bytes  content, scrambled with the default key
// Each scrambled field is scrambled on its own (its key position starts at 0).
#ifndef LUMIVEX_UTILITIES_PACKER_H
#define LUMIVEX_UTILITIES_PACKER_H

#include <fstream>
#include <map>
#include <string>

#include "Encryptor.h"

namespace Lumivex {
namespace Utilities {

class Packer {
 public:
  // A copy of the process-wide default Encryptor (built on first use).
  static Encryptor getEncryptor();

  // Reads a package into the entry map; a later record with the same name
  // replaces an earlier one. A file that cannot be opened logs
  // "Source file package not exist: <path>" and gives false. A record cut
  // short by the end of the file, or whose lengths exceed what the file
  // holds, logs an error and gives false. On false the map is unchanged.
  bool load(const std::string& path);

  // A copy (sharing the array) of the named entry, or an empty content.
  FileContent read(const std::string& name) const;

  // A copy of every entry (sharing the arrays), ordered by name.
  std::map<std::string, FileContent> all() const;

  // Writing packages is not part of the engine: both do nothing and give false.
  bool pack(std::ofstream& out, const std::string& name, const std::string& path,
            const std::string& prefix);
  bool pack(const std::string& source, const std::string& target);

 private:
  std::map<std::string, FileContent> entries;
};

}  // namespace Utilities
}  // namespace Lumivex

#endif  // LUMIVEX_UTILITIES_PACKER_H
