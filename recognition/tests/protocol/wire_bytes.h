// Helpers for comparing serialized messages with the bytes expected on the wire.
#ifndef ZR9ASR_TESTS_WIRE_BYTES_H
#define ZR9ASR_TESTS_WIRE_BYTES_H

#include <google/protobuf/descriptor.pb.h>  // options of descriptors
#include <google/protobuf/message.h>
#include <google/protobuf/stubs/logging.h>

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

// Parses `bytes` into a fresh M and serializes it again; the hex text of the result, or
// "parse failed". A message that keeps what it read gives back Hex(bytes).
template <typename M>
std::string Reserialize(const std::string& bytes) {
  M message;
  if (!message.ParseFromString(bytes)) return "parse failed";
  return Hex(Serialize(message));
}

// Collects what the protobuf runtime logs while it lives (one capture at a time).
class RuntimeLog {
 public:
  RuntimeLog() {
    Current() = this;
    previous_ = google::protobuf::SetLogHandler(&Collect);
  }
  ~RuntimeLog() {
    google::protobuf::SetLogHandler(previous_);
    Current() = nullptr;
  }
  RuntimeLog(const RuntimeLog&) = delete;
  RuntimeLog& operator=(const RuntimeLog&) = delete;

  const std::string& text() const { return text_; }

 private:
  static RuntimeLog*& Current() {
    static RuntimeLog* current = nullptr;
    return current;
  }
  static void Collect(google::protobuf::LogLevel, const char*, int, const std::string& message) {
    if (Current() != nullptr) Current()->text_ += message + "\n";
  }

  google::protobuf::LogHandler* previous_ = nullptr;
  std::string text_;
};

}  // namespace wire

#endif  // ZR9ASR_TESTS_WIRE_BYTES_H
