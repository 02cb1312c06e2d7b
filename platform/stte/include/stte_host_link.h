// The wire between the framework stand-in inside an engine service and a
// framework host (a demo or test program that started the service).
//
// The host creates a socket pair, starts the service with one end's number in
// NEROVA_STTE_HOST_FD and keeps the other. Each message is a frame of text
// fields (u32 field count, then per field a u32 length and the bytes, all
// little-endian).
//
// Host to service (carried out on the service's main loop, one at a time):
//   {"initialize"} {"deinitialize"} {"private", key, value} {"silence", "0"|"1"}
//   {"start", language, type, appid, credential} {"audio", bytes} {"stop"}
//   {"cancel"} {"quit"}
//   Each is answered by {"reply", command, result} ("audio" only when it fails).
// Service to host:
//   {"result", event, type, count, text..., time_info}  (time_info empty when none)
//   {"word", index, event, word, start, end}, one per word of the time info,
//   then {"words", result} with foreach_result_time's result
//   {"speech", status}  {"error", code, message}
#ifndef NEROVA_PLATFORM_STTE_HOST_LINK_H
#define NEROVA_PLATFORM_STTE_HOST_LINK_H

#include <string>
#include <vector>

namespace stte_host_link {

using Frame = std::vector<std::string>;

// Name of the environment variable that carries the service's socket number.
inline constexpr const char* kFdVariable = "NEROVA_STTE_HOST_FD";

// Writes one whole frame; false when the peer is gone.
bool WriteFrame(int fd, const Frame& frame);

// Reads one whole frame, blocking; false at end of stream or on a bad frame.
bool ReadFrame(int fd, Frame* frame);

}  // namespace stte_host_link

#endif  // NEROVA_PLATFORM_STTE_HOST_LINK_H
