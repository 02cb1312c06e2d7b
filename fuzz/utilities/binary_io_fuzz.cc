// Dictionary-trie records (BinaryIO) read from arbitrary file bytes. The first input byte
// chooses the kinds of the records read one after the other (two bits each: integer, string,
// pair, set); the rest is the file. Every record read whole is written back and must read
// back the same.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <new>
#include <set>
#include <string>
#include <utility>

#include "BinaryIO.h"
#include "fuzz_support.h"

namespace {

using Lumivex::BinaryIO;

nerova_fuzz::InputFile& input() {
  static nerova_fuzz::InputFile file;
  return file;
}

nerova_fuzz::InputFile& copy() {
  static nerova_fuzz::InputFile file;
  return file;
}

// Writes the value with BinaryIO, reads it back and stops the program when it differs.
template <typename Value>
void expect_round_trip(const Value& value) {
  {
    std::ofstream out(copy().path(), std::ios::binary | std::ios::trunc);
    if (BinaryIO::write(out, value) < 0) std::abort();
  }
  std::ifstream in(copy().path(), std::ios::binary);
  Value again{};
  if (BinaryIO::read(in, again) < 0 || again != value) std::abort();
}

template <typename Value>
void read_one(std::ifstream& in, long long size) {
  Value value{};
  long long position;
  try {
    position = BinaryIO::read(in, value);
  } catch (const std::bad_alloc&) {  // a negative string length
    in.setstate(std::ios::failbit);
    return;
  }
  if (position > size) std::abort();
  if (position >= 0) expect_round_trip(value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t kinds = data[0];
  const std::string& path = input().write(data + 1, size - 1);
  std::ifstream in(path, std::ios::binary);
  const long long file_size = static_cast<long long>(size - 1);
  for (int i = 0; i < 64 && in; ++i) {
    switch ((kinds >> (2 * (i % 4))) & 3) {
      case 0: read_one<int>(in, file_size); break;
      case 1: read_one<std::string>(in, file_size); break;
      case 2: read_one<std::pair<std::string, std::string>>(in, file_size); break;
      default: read_one<std::set<std::string>>(in, file_size); break;
    }
    if (BinaryIO::remaining(in) > file_size) std::abort();
  }
  return 0;
}
