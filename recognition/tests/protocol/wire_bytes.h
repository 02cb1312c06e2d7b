// Helpers for comparing serialized messages with the bytes expected on the wire.
#ifndef ZR9ASR_TESTS_WIRE_BYTES_H
#define ZR9ASR_TESTS_WIRE_BYTES_H

#include <google/protobuf/descriptor.pb.h>  // options of descriptors
#include <google/protobuf/message.h>

#include <cstdio>
#include <initializer_list>
#include <string>

namespace wire {

// Bytes from a list of byte values.
inline std::string Bytes(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out += static_cast<char>(v);
  return out;
}

// "12 02 10 01": readable failure messages.
inline std::string Hex(const std::string& bytes) {
  std::string out;
  char buf[4];
  for (unsigned char c : bytes) {
    std::snprintf(buf, sizeof buf, "%02X ", c);
    out += buf;
  }
  if (!out.empty()) out.pop_back();
  return out;
}

inline std::string Serialize(const google::protobuf::Message& message) {
  std::string out;
  message.SerializeToString(&out);
  return out;
}

}  // namespace wire

#endif  // ZR9ASR_TESTS_WIRE_BYTES_H
