// The input form of the synthesis reply fuzzer, shared by the target and its seed writer.
//
//   byte 0: bit 0 set: the replies carry Opus packets, else PCM; bit 1 set: the last reply is
//           marked last
//   then records, one per reply: a 2-byte little-endian length, then that many bytes of reply
//   data (a record cut short by the end of the input holds what is left)
#ifndef NEROVA_FUZZ_SYNTHESIS_REPLY_INPUT_H
#define NEROVA_FUZZ_SYNTHESIS_REPLY_INPUT_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace synthesis_fuzz {

struct ReplyInput {
  bool opus = false;
  bool markLast = false;
  std::vector<std::string> replies;
};

inline ReplyInput ReadInput(const uint8_t* data, size_t size) {
  ReplyInput input;
  if (size == 0) return input;
  input.opus = (data[0] & 1) != 0;
  input.markLast = (data[0] & 2) != 0;
  size_t pos = 1;
  while (pos + 2 <= size) {
    const size_t length = size_t(data[pos]) | size_t(data[pos + 1]) << 8;
    pos += 2;
    const size_t take = length < size - pos ? length : size - pos;
    input.replies.emplace_back(reinterpret_cast<const char*>(data + pos), take);
    pos += take;
  }
  return input;
}

inline std::string WriteInput(const ReplyInput& input) {
  std::string out(1, char((input.opus ? 1 : 0) | (input.markLast ? 2 : 0)));
  for (const std::string& reply : input.replies) {
    const size_t length = reply.size() < 0xffff ? reply.size() : 0xffff;
    out += char(length & 0xff);
    out += char(length >> 8);
    out.append(reply, 0, length);
  }
  return out;
}

}  // namespace synthesis_fuzz

#endif  // NEROVA_FUZZ_SYNTHESIS_REPLY_INPUT_H
