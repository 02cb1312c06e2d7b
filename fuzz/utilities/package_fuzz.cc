// Package files (named, scrambled entries) read from arbitrary bytes. A package that loads
// must list entries that lie within the file.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "forget_log.h"
#include "fuzz_support.h"
#include "Packer.h"

namespace {

nerova_fuzz::InputFile& input() {
  static nerova_fuzz::InputFile file;
  return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  nerova_fuzz::ForgetLogAtEnd forget_log;
  Lumivex::Utilities::Packer packer;
  if (!packer.load(input().write(data, size))) return 0;
  size_t total = 0;
  for (const auto& entry : packer.all()) {
    const Lumivex::Utilities::FileContent& content = entry.second;
    if (!content.buffer || content.buffer.get()[content.size] != '\0') std::abort();
    if (packer.read(entry.first).buffer != content.buffer) std::abort();
    total += entry.first.size() + content.size;
  }
  if (total > size) std::abort();
  return 0;
}
