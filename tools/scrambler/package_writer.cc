/*
 * Writes package records to an output stream. add() checks the name and the sizes, then writes a
 * 4-byte name length, the scrambled name, an 8-byte content length and the scrambled content. The
 * lengths are the plain sizes, written low byte first by a local helper. close() reports whether
 * any write on the stream failed.
 */
#include "package_writer.h"

#include <cstdint>
#include <memory>

namespace scrambler {

namespace {

// Writes the low `width` bytes of `value`, least significant first; 5 with width 4 gives 05 00 00
// 00.
void writeLittleEndian(std::ofstream& out, uint64_t value, int width) {
  for (int i = 0; i < width; ++i) out.put(static_cast<char>((value >> (8 * i)) & 0xFF));
}

}  // namespace

PackageWriter::PackageWriter(const std::string& path, Lumivex::Utilities::Encryptor encryptor)
    : out_(path, std::ios::binary | std::ios::trunc), encryptor_(std::move(encryptor)) {}

void PackageWriter::writeScrambled(const std::string& bytes) {
  std::unique_ptr<char[]> scrambled(
      encryptor_.encrypt(bytes.data(), static_cast<unsigned>(bytes.size())));
  out_.write(scrambled.get(), static_cast<std::streamsize>(bytes.size()));
}

bool PackageWriter::add(const std::string& name, const std::string& content) {
  if (name.empty() || name.find('\0') != std::string::npos) return false;
  if (name.size() > UINT32_MAX || content.size() > UINT32_MAX) return false;
  writeLittleEndian(out_, name.size(), 4);
  writeScrambled(name);
  writeLittleEndian(out_, content.size(), 8);
  writeScrambled(content);
  return out_.good();
}

bool PackageWriter::close() {
  out_.close();
  return !out_.fail();
}

}  // namespace scrambler
