/*
 * Encodes and decodes host-link frames over a blocking socket. WriteFrame builds the whole frame
 * in one buffer and writes it in full. ReadFrame reads the field count, then each field's length
 * and bytes. All numbers are little-endian 32-bit, and the field count and field size are capped.
 */
#include "stte_host_link.h"

#include <cerrno>
#include <cstdint>
#include <unistd.h>

namespace stte_host_link {
namespace {

// A frame larger than this is refused: the host sends audio in small blocks.
constexpr uint32_t kMaxFieldBytes = 1u << 20;
// Checked before any field is read. A header claiming 0x7fffffff fields is refused at once.
constexpr uint32_t kMaxFields = 64;

bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    // An interrupted call is retried. A write of 0 bytes, or a read of 0 bytes at end of stream,
    // counts as failure.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool ReadAll(int fd, char* data, size_t size) {
  while (size > 0) {
    ssize_t n = ::read(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

void PutU32(std::string* out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out->push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

// b[3] is widened before the 24-bit shift, so its top bit does not land in int's sign bit.
bool GetU32(int fd, uint32_t* v) {
  unsigned char b[4];
  if (!ReadAll(fd, reinterpret_cast<char*>(b), 4)) return false;
  *v = b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24);
  return true;
}

}  // namespace

bool WriteFrame(int fd, const Frame& frame) {
  std::string out;
  PutU32(&out, static_cast<uint32_t>(frame.size()));
  for (const std::string& field : frame) {
    PutU32(&out, static_cast<uint32_t>(field.size()));
    out += field;
  }
  return WriteAll(fd, out.data(), out.size());
}

bool ReadFrame(int fd, Frame* frame) {
  frame->clear();
  uint32_t count = 0;
  // A failure part way through leaves frame holding only the fields read so far.
  if (!GetU32(fd, &count) || count > kMaxFields) return false;
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t size = 0;
    if (!GetU32(fd, &size) || size > kMaxFieldBytes) return false;
    std::string field(size, '\0');
    if (size > 0 && !ReadAll(fd, field.data(), size)) return false;
    frame->push_back(std::move(field));
  }
  return true;
}

}  // namespace stte_host_link
