// The training data file read from arbitrary bytes in both forms.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "TrainDataLoader.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // One static file is rewritten with each input.
  static nerova_fuzz::InputFile file;
  file.write(data, size);
  std::vector<std::vector<std::string>> rows;
  std::vector<std::pair<std::string, std::string>> pairs;
  // Both loader forms must accept any bytes; a false return aborts.
  if (!Lumivex::TrainDataLoader::load(file.path(), rows)) std::abort();
  if (!Lumivex::TrainDataLoader::load(file.path(), pairs)) std::abort();
  // The pair form may never yield more entries than the row form.
  if (pairs.size() > rows.size()) std::abort();
  for (const auto& row : rows) {
    // Every field must have been split at tabs and newlines, so none may still contain either.
    for (const std::string& field : row) {
      if (field.find('\t') != std::string::npos || field.find('\n') != std::string::npos) {
        std::abort();
      }
    }
  }
  return 0;
}
