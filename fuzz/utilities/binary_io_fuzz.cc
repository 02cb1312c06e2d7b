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
#include <vector>

#include "BinaryIO.h"
#include "forget_log.h"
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

// The records read whole, in order, one list per kind.
struct Records {
  std::vector<int> kinds;
  std::vector<int> integers;
  std::vector<std::string> strings;
  std::vector<std::pair<std::string, std::string>> pairs;
  std::vector<std::set<std::string>> sets;

  std::vector<int>& of(int*) { return integers; }
  std::vector<std::string>& of(std::string*) { return strings; }
  std::vector<std::pair<std::string, std::string>>& of(std::pair<std::string, std::string>*) {
    return pairs;
  }
  std::vector<std::set<std::string>>& of(std::set<std::string>*) { return sets; }
};

template <typename Value>
bool fits_in_record(const Value&) {
  return true;
}
bool fits_in_record(int value) { return value >= -999999999; }

template <typename Value>
void read_one(std::ifstream& in, long long size, int kind, Records* records) {
  Value value{};
  long long position;
  try {
    position = BinaryIO::read(in, value);
  } catch (const std::bad_alloc&) {  // a negative string length
    in.setstate(std::ios::failbit);
    return;
  }
  if (position > size) std::abort();
  if (position < 0) return;
  // Ten digits above the int range read as a wrapped value; one below -999999999 then has no
  // ten-character form and is not written back.
  if (!fits_in_record(value)) return;
  records->kinds.push_back(kind);
  records->of(static_cast<Value*>(nullptr)).push_back(value);
}

template <typename Value>
void write_next(std::ofstream& out, Records* records, size_t* index) {
  auto& list = records->of(static_cast<Value*>(nullptr));
  if (BinaryIO::write(out, list[(*index)++]) < 0) std::abort();
}

template <typename Value>
void expect_next(std::ifstream& in, Records* records, size_t* index) {
  auto& list = records->of(static_cast<Value*>(nullptr));
  Value again{};
  if (BinaryIO::read(in, again) < 0 || again != list[(*index)++]) std::abort();
}

// Writes every record read whole with BinaryIO, reads them back and stops the program when one
// differs.
void expect_round_trip(Records* records) {
  size_t written[4] = {0, 0, 0, 0};
  {
    std::ofstream out(copy().path(), std::ios::binary | std::ios::trunc);
    for (int kind : records->kinds) {
      switch (kind) {
        case 0: write_next<int>(out, records, &written[0]); break;
        case 1: write_next<std::string>(out, records, &written[1]); break;
        case 2: write_next<std::pair<std::string, std::string>>(out, records, &written[2]); break;
        default: write_next<std::set<std::string>>(out, records, &written[3]); break;
      }
    }
  }
  size_t read[4] = {0, 0, 0, 0};
  std::ifstream in(copy().path(), std::ios::binary);
  for (int kind : records->kinds) {
    switch (kind) {
      case 0: expect_next<int>(in, records, &read[0]); break;
      case 1: expect_next<std::string>(in, records, &read[1]); break;
      case 2: expect_next<std::pair<std::string, std::string>>(in, records, &read[2]); break;
      default: expect_next<std::set<std::string>>(in, records, &read[3]); break;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  nerova_fuzz::ForgetLogAtEnd forget_log;
  if (size == 0) return 0;
  const uint8_t kinds = data[0];
  const std::string& path = input().write(data + 1, size - 1);
  std::ifstream in(path, std::ios::binary);
  const long long file_size = static_cast<long long>(size - 1);
  Records records;
  for (int i = 0; i < 64 && in; ++i) {
    const int kind = (kinds >> (2 * (i % 4))) & 3;
    switch (kind) {
      case 0: read_one<int>(in, file_size, kind, &records); break;
      case 1: read_one<std::string>(in, file_size, kind, &records); break;
      case 2: read_one<std::pair<std::string, std::string>>(in, file_size, kind, &records); break;
      default: read_one<std::set<std::string>>(in, file_size, kind, &records); break;
    }
    if (BinaryIO::remaining(in) > file_size) std::abort();
  }
  expect_round_trip(&records);
  return 0;
}
