// Scrambled data files read from arbitrary bytes: the whole-file unscrambler and the
// line-by-line resource loader, scrambled and plain. Scrambling what was unscrambled must
// give the file back (bytes 255 and 0 scramble alike, so 255 comes back as 0).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Encryptor.h"
#include "forget_log.h"
#include "fuzz_support.h"
#include "StringUtil.h"

namespace {

using Lumivex::Utilities::Encryptor;
using Lumivex::Utilities::FileContent;
using Lumivex::Utilities::StringUtil;

nerova_fuzz::InputFile& input() {
  static nerova_fuzz::InputFile file;
  return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  nerova_fuzz::ForgetLogAtEnd forget_log;
  const std::string& path = input().write(data, size);
  const Encryptor encryptor;

  FileContent content = encryptor.decryptFile(path);
  if (!content.buffer || content.size != size || content.buffer.get()[size] != '\0') std::abort();
  std::unique_ptr<char[]> again(encryptor.encrypt(content.buffer.get(), content.size));
  for (size_t i = 0; i < size; ++i) {
    const uint8_t expected = data[i] == 255 ? 0 : data[i];
    if (static_cast<uint8_t>(again[i]) != expected) std::abort();
  }

  for (bool encrypted : {true, false}) {
    std::vector<std::string> lines;
    if (!StringUtil::load(path, lines, encrypted)) std::abort();
    for (const std::string& line : lines) {
      if (line.find('\n') != std::string::npos) std::abort();
    }
  }
  return 0;
}
