/*
 * Loads a package file of named records into an in-memory map. Each record is a 4-byte
 * little-endian name length and the scrambled name, followed by an 8-byte length field and the
 * scrambled content. Every field is unscrambled by decrypt on the shared default-key Encryptor.
 * load collects all records into a local map and swaps it into entries only when the whole file
 * parses. read and all then serve lookups from entries.
 */
#include "Packer.h"

#include <cstdint>
#include <vector>

#include "LumivexLog.h"

namespace Lumivex {
namespace Utilities {

namespace {

// A function-local static built on first use, with the default key.
const Encryptor& defaultEncryptor() {
  static const Encryptor encryptor;
  return encryptor;
}

// Reads exactly `count` bytes; false when the stream cannot supply them.
bool readExactly(std::ifstream& in, char* data, uint64_t count) {
  in.read(data, static_cast<std::streamsize>(count));
  return static_cast<uint64_t>(in.gcount()) == count;
}

// bytes[0] is the least significant byte. Example: {0x10, 0x02, 0x00, 0x00} with width 4 gives
// 0x0210, which is 528.
uint64_t littleEndian(const unsigned char* bytes, int width) {
  uint64_t value = 0;
  for (int i = width - 1; i >= 0; --i) value = (value << 8) | bytes[i];
  return value;
}

// Reads one scrambled field of `length` bytes and unscrambles it. The caller
// has checked that the file holds that many bytes.
bool readField(std::ifstream& in, uint32_t length, FileContent& out) {
  std::vector<char> scrambled(length);
  if (!readExactly(in, scrambled.data(), length)) return false;
  // decrypt returns a new zero-terminated buffer of length + 1 bytes, which FileContent takes
  // over.
  out.assign(Packer::getEncryptor().decrypt(scrambled.data(), length), length);
  return true;
}

}  // namespace

Encryptor Packer::getEncryptor() { return defaultEncryptor(); }

bool Packer::load(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in.is_open()) {
    lumivex_print_log(LogError, __FILE__, "Source file package not exist: %s", path.c_str());
    return false;
  }
  in.seekg(0, std::ios::end);
  const std::streamoff fileSize = in.tellg();
  in.seekg(0, std::ios::beg);
  if (fileSize < 0) {
    lumivex_print_log(LogError, __FILE__, "Package file is malformed: %s", path.c_str());
    return false;
  }
  // Bytes between the current read position and the end of the file. This is 0 when tellg fails,
  // so any length check against it fails too.
  auto remaining = [&]() -> uint64_t {
    const std::streamoff at = in.tellg();
    return at < 0 || at > fileSize ? 0 : static_cast<uint64_t>(fileSize - at);
  };

  std::map<std::string, FileContent> loaded;
  for (;;) {
    unsigned char header[8];
    in.read(reinterpret_cast<char*>(header), 4);
    // Zero bytes at a record boundary is the only clean end; a partial header of 1 to 3 bytes is
    // malformed.
    if (in.gcount() == 0) break;  // the end of the last record
    bool ok = in.gcount() == 4;

    const uint64_t nameLength = ok ? littleEndian(header, 4) : 0;
    // A length larger than what is left in the file fails here, before readField allocates a
    // buffer for it.
    ok = ok && nameLength <= remaining();
    FileContent name;
    ok = ok && readField(in, static_cast<uint32_t>(nameLength), name);

    ok = ok && readExactly(in, reinterpret_cast<char*>(header), 8);
    // Only the low 4 bytes of the 8-byte length field are used; the high 4 bytes are read and
    // ignored.
    const uint64_t contentLength = ok ? littleEndian(header, 4) : 0;  // low 32 bits
    ok = ok && contentLength <= remaining();
    FileContent content;
    ok = ok && readField(in, static_cast<uint32_t>(contentLength), content);

    if (!ok) {
      lumivex_print_log(LogError, __FILE__, "Package file is malformed: %s", path.c_str());
      return false;
    }
    // The key is the name up to its first zero byte. A later record with the same name replaces an
    // earlier one.
    loaded[std::string(name.buffer.get())] = content;
  }
  // On any failure the function has already returned, so entries keeps whatever the previous
  // successful load stored.
  entries.swap(loaded);
  return true;
}

FileContent Packer::read(const std::string& name) const {
  auto found = entries.find(name);
  return found == entries.end() ? FileContent() : found->second;
}

// Returns a copy of the map, not a view of entries.
std::map<std::string, FileContent> Packer::all() const { return entries; }

bool Packer::pack(std::ofstream& /*out*/, const std::string& /*name*/,
                  const std::string& /*path*/, const std::string& /*prefix*/) {
  return false;
}

bool Packer::pack(const std::string& /*source*/, const std::string& /*target*/) { return false; }

}  // namespace Utilities
}  // namespace Lumivex
