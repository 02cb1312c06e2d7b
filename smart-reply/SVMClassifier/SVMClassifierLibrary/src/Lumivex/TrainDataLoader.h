// Reads a training data file: one labelled example per line, the category
// label, a TAB, the text (further TAB-separated fields are allowed). Lines are
// cut at line feeds (a final line feed adds no empty line), a UTF-8 byte order
// mark at the start of any line is removed, and each line is cut at TABs with
// StringUtil::split. Nothing is logged.
#ifndef LUMIVEX_TRAIN_DATA_LOADER_H
#define LUMIVEX_TRAIN_DATA_LOADER_H

#include <string>
#include <utility>
#include <vector>

namespace Lumivex {

class TrainDataLoader {
 public:
  // Appends one row of fields per line (an empty line gives an empty row).
  // False, appending nothing, when the file cannot be opened.
  static bool load(const std::string& path, std::vector<std::vector<std::string>>& rows);
  // Appends (label, text without trailing white space) per line. Lines without
  // a second field (no TAB, nothing after it, or empty) are skipped. False,
  // appending nothing, when the file cannot be opened.
  static bool load(const std::string& path,
                   std::vector<std::pair<std::string, std::string>>& pairs);
};

}  // namespace Lumivex

#endif  // LUMIVEX_TRAIN_DATA_LOADER_H
