#include "TrainDataLoader.h"

#include <fstream>

#include "StringUtil.h"

namespace Lumivex {
namespace {

using Utilities::StringUtil;

// Calls `take` with the fields of every line of the file; false when the file
// cannot be opened.
template <typename Take>
bool forEachLine(const std::string& path, Take take) {
  std::ifstream in(path, std::ios::in | std::ios::binary);
  if (!in.is_open()) return false;
  std::string line;
  while (std::getline(in, line, '\n')) {
    StringUtil::removeUtf8Bom(line);
    std::vector<std::string> fields;
    StringUtil::split(line, '\t', fields);
    take(fields);
  }
  return true;
}

}  // namespace

bool TrainDataLoader::load(const std::string& path, std::vector<std::vector<std::string>>& rows) {
  return forEachLine(path, [&rows](std::vector<std::string>& fields) {
    rows.push_back(std::move(fields));
  });
}

bool TrainDataLoader::load(const std::string& path,
                           std::vector<std::pair<std::string, std::string>>& pairs) {
  return forEachLine(path, [&pairs](std::vector<std::string>& fields) {
    if (fields.size() < 2) return;  // no text on this line
    pairs.emplace_back(fields[0], StringUtil::rtrim(fields[1]));
  });
}

}  // namespace Lumivex
