/*
 * Reads and writes integers, strings, string pairs and string sets as records on file streams. An
 * integer is a fixed-width decimal text of kIntegerWidth characters. A string is an integer length
 * record followed by that many bytes, scrambled by one shared default Encryptor on write and
 * unscrambled on read. Pairs and sets are built from these records: a pair is its first string
 * then its second, and a set is a count then its elements. Every read and write returns the stream
 * position after the record, or -1 once the stream has failed, so callers can chain calls and
 * check once at the end.
 */
#include "BinaryIO.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "Encryptor.h"

namespace Lumivex {

namespace {


long long positionAfter(std::ifstream& in) {
  return in.fail() ? -1 : static_cast<long long>(in.tellg());
}

long long positionAfter(std::ofstream& out) {
  return out.fail() ? -1 : static_cast<long long>(out.tellp());
}

const Utilities::Encryptor& encryptor() {
  static const Utilities::Encryptor defaultEncryptor;
  return defaultEncryptor;
}

}  // namespace

// Counts the bytes between the read position and the end of the stream, then seeks back so the
// caller's position is unchanged. It returns 0 on a failed stream or an unknown position.
long long BinaryIO::remaining(std::istream& in) {
  if (in.fail()) return 0;
  const std::streampos here = in.tellg();
  if (here < 0) return 0;
  in.seekg(0, std::ios::end);
  const std::streampos end = in.tellg();
  in.seekg(here);
  if (end < here) return 0;
  return static_cast<long long>(end - here);
}

long long BinaryIO::read(std::ifstream& in, int& value) {
  // The extra zeroed byte ends the text for strtol. Leading blanks are skipped, and a record with
  // no digits yields 0.
  char digits[kIntegerWidth + 1] = {0};
  in.read(digits, kIntegerWidth);
  value = static_cast<int>(std::strtol(digits, nullptr, 10));
  return positionAfter(in);
}

long long BinaryIO::read(std::ifstream& in, std::string& text) {
  int length = 0;
  read(in, length);
  if (length < 0) throw std::bad_alloc();  // a corrupt length: nothing to allocate
  long long available = remaining(in);
  const bool complete = length <= available;
  // A length longer than what is left is cut to the rest of the stream. For example, a length of 5
  // with 3 bytes left reads 3 bytes and then sets failbit.
  const size_t count = static_cast<size_t>(complete ? length : available);

  std::vector<char> scrambled(count + 1, '\0');
  in.read(scrambled.data(), static_cast<std::streamsize>(count));
  if (!complete) in.setstate(std::ios::failbit);
  const size_t got = static_cast<size_t>(in.gcount());
  // decrypt returns a heap array that the unique_ptr owns and frees.
  std::unique_ptr<char[]> plain(encryptor().decrypt(scrambled.data(), static_cast<unsigned>(got)));
  text.assign(plain.get());  // up to the first zero byte
  return positionAfter(in);
}

long long BinaryIO::read(std::ifstream& in, std::pair<std::string, std::string>& value) {
  read(in, value.first);
  return read(in, value.second);
}

long long BinaryIO::read(std::ifstream& in, std::set<std::string>& value) {
  int count = 0;
  read(in, count);
  // Every element takes at least one integer record.
  if (count < 0 || static_cast<long long>(count) * kIntegerWidth > remaining(in)) {
    in.setstate(std::ios::failbit);
    return -1;
  }
  for (int i = 0; i < count && !in.fail(); ++i) {
    std::string element;
    read(in, element);
    // Elements read after a failure are dropped, and duplicate elements collapse into one.
    if (!in.fail()) value.insert(element);
  }
  return positionAfter(in);
}

long long BinaryIO::write(std::ofstream& out, int value) {
  char digits[32];
  const int written = std::snprintf(digits, sizeof digits, "%10d", value);
  // A value whose text is not exactly kIntegerWidth characters long sets failbit and writes no
  // bytes.
  if (written != kIntegerWidth) {
    out.setstate(std::ios::failbit);
    return -1;
  }
  out.write(digits, kIntegerWidth);
  return positionAfter(out);
}

long long BinaryIO::write(std::ofstream& out, const std::string& text) {
  // The length must fit in the int length record.
  if (text.size() > 2147483647u) {
    out.setstate(std::ios::failbit);
    return -1;
  }
  write(out, static_cast<int>(text.size()));
  std::unique_ptr<char[]> scrambled(
      encryptor().encrypt(text.data(), static_cast<unsigned>(text.size())));
  out.write(scrambled.get(), static_cast<std::streamsize>(text.size()));
  return positionAfter(out);
}

long long BinaryIO::write(std::ofstream& out, const std::pair<std::string, std::string>& value) {
  write(out, value.first);
  return write(out, value.second);
}

long long BinaryIO::write(std::ofstream& out, const std::set<std::string>& value) {
  write(out, static_cast<int>(value.size()));
  // Elements are written in the set's sorted order.
  for (const std::string& element : value) write(out, element);
  return positionAfter(out);
}

}  // namespace Lumivex
