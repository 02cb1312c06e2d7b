// The field's reference: a direct libopus decode of packet payloads, one decoder for the whole
// sequence, every packet decoded in full. Tests and benchmarks compare the host decoding calls
// and the synthesis client against it.
#ifndef NEROVA_PLATFORM_TVX_OPUS_TESTS_OPUS_REFERENCE_H
#define NEROVA_PLATFORM_TVX_OPUS_TESTS_OPUS_REFERENCE_H

#include <opus.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "tvx_opus_testing.h"

namespace opus_reference {

inline std::vector<int16_t> Decode(const std::vector<tvx_opus_testing::EncodedPacket>& packets,
                                   int sampleRate) {
  std::vector<int16_t> pcm;
  int error = OPUS_OK;
  OpusDecoder* decoder = opus_decoder_create(sampleRate, 1, &error);
  if (error != OPUS_OK) return pcm;
  int16_t frame[5760];
  for (const tvx_opus_testing::EncodedPacket& packet : packets) {
    const int samples = opus_decode(decoder, packet.payload.data(),
                                    opus_int32(packet.payload.size()), frame, 5760, 0);
    if (samples > 0) pcm.insert(pcm.end(), frame, frame + samples);
  }
  opus_decoder_destroy(decoder);
  return pcm;
}

// A test signal with some life in it: two tones and a slow sweep.
inline std::vector<int16_t> TestSignal(int samples, int sampleRate) {
  std::vector<int16_t> pcm(static_cast<size_t>(samples));
  double phase = 0;
  for (int i = 0; i < samples; ++i) {
    const double t = double(i) / sampleRate;
    phase += 2 * 3.14159265358979 * (200 + 300 * t) / sampleRate;
    const double v = 6000 * std::sin(phase) + 3000 * std::sin(2 * 3.14159265358979 * 1250 * t);
    pcm[static_cast<size_t>(i)] = static_cast<int16_t>(v);
  }
  return pcm;
}

}  // namespace opus_reference

#endif  // NEROVA_PLATFORM_TVX_OPUS_TESTS_OPUS_REFERENCE_H
