// Test-only view of the host's Opus decoding stand-in: what the client asked of it.
#ifndef NEROVA_PLATFORM_TVX_OPUS_TESTING_H
#define NEROVA_PLATFORM_TVX_OPUS_TESTING_H

#include <cstdint>
#include <vector>

namespace tvx_opus_testing {

// Packets in the layout the decoding call reads, for test peers and tools.
struct EncodedPacket {
  std::vector<unsigned char> payload;  // one Opus packet
  uint32_t samples = 0;                // PCM samples it decodes to
};

// Encodes mono 16-bit PCM with libopus (voice application) into packets of `frameSamples`
// samples each; a short last frame is padded with silence.
std::vector<EncodedPacket> Encode(const std::vector<int16_t>& pcm, int sampleRate, int bitRate,
                                  int frameSamples);

// Appends one 12-byte header: sample count little-endian, payload length big-endian, then
// four unread bytes.
void AppendHeader(std::vector<unsigned char>& out, uint32_t samples, uint32_t payloadLength);

// The packets one after another, each behind its header.
std::vector<unsigned char> Serialize(const std::vector<EncodedPacket>& packets);

struct Counts {
  int decodeCalls = 0;
  int releaseCalls = 0;
  int packetsDecoded = 0;
  // Samples that did not fit into the room the caller gave and were left out.
  long samplesCutOff = 0;
};
Counts GetCounts();

// True while a decoder state is kept between calls.
bool HasDecoder();

// Clears the counts and drops the decoder state.
void Reset();

}  // namespace tvx_opus_testing

#endif  // NEROVA_PLATFORM_TVX_OPUS_TESTING_H
