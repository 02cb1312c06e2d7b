// Seeds of binary_io_fuzz: record sequences written by BinaryIO, each behind the kinds byte
// that reads them in order.
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <utility>

#include "BinaryIO.h"
#include "fuzz_support.h"

namespace {

using Lumivex::BinaryIO;

// Reads the whole file as raw bytes; a file that cannot be opened gives an empty string.
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

int main(int argc, char** argv) {
  nerova_fuzz::SeedFolder seeds(argc, argv);
  // One scratch file serves every seed; each block truncates it before writing.
  nerova_fuzz::InputFile scratch;
  // Kinds: two bits per record, lowest first (0 integer, 1 string, 2 pair, 3 set).
  const unsigned char kIntStringPairSet = 0 | 1 << 2 | 2 << 4 | 3 << 6;
  {
    // The stream closes at the end of its block, so the writes reach the file before slurp reads
    // it back.
    std::ofstream out(scratch.path(), std::ios::binary | std::ios::trunc);
    BinaryIO::write(out, 42);
    BinaryIO::write(out, std::string("h\xC3\xA9llo world"));
    BinaryIO::write(out, std::make_pair(std::string("key"), std::string("value")));
    BinaryIO::write(out, std::set<std::string>{"a", "bb", "ccc"});
  }
  // The kinds byte is 0 | 4 | 32 | 192 = 228; the fuzzer takes two bits at a time from the lowest,
  // so it reads integer, string, pair, set in that order.
  seeds.add("int-string-pair-set", std::string(1, char(kIntStringPairSet)) + slurp(scratch.path()));
  {
    std::ofstream out(scratch.path(), std::ios::binary | std::ios::trunc);
    // -999999999 is the smallest integer the fuzzer still writes back; empty strings, a 300-byte
    // string and an empty set follow.
    BinaryIO::write(out, -999999999);
    BinaryIO::write(out, std::string());
    BinaryIO::write(out, std::make_pair(std::string(), std::string(300, 'x')));
    BinaryIO::write(out, std::set<std::string>());
  }
  seeds.add("edges", std::string(1, char(kIntStringPairSet)) + slurp(scratch.path()));
  {
    std::ofstream out(scratch.path(), std::ios::binary | std::ios::trunc);
    for (int i = 0; i < 4; ++i) BinaryIO::write(out, std::set<std::string>{"x", "y" + std::to_string(i)});
  }
  // Byte 0xFF makes every two-bit kind 3, so all four records are read as sets.
  seeds.add("sets", std::string(1, char(0xFF)) + slurp(scratch.path()));
  return 0;
}
