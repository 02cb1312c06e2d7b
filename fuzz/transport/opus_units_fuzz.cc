// The recognition peer of the voice transport stand-in reads the packets a
// client sends: runs of units, each a zero byte, a length byte and an Opus
// packet. Any bytes may arrive.
#include <cstddef>
#include <cstdint>

#include "talvix_recognition_peer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static talvix_testing::OpusUnitDecoder decoder;
  decoder.Decode(reinterpret_cast<const char*>(data), static_cast<unsigned int>(size));
  return 0;
}
