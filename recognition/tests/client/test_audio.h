// Synthetic PCM for the recognition tests: 100-ms packets of a loud tone
// (speech for the energy detector) or of silence.
#ifndef ZR9ASR_TESTS_CLIENT_TEST_AUDIO_H
#define ZR9ASR_TESTS_CLIENT_TEST_AUDIO_H

#include <cmath>
#include <string>
#include <vector>

namespace test_audio {

constexpr int kPacketSamples = 1600;
constexpr int kPacketBytes = 3200;

// One 100-ms packet at 16000 Hz: a 440-Hz tone of amplitude 3000, or zeros.
inline std::vector<unsigned char> Packet(bool speech) {
  std::vector<unsigned char> bytes(kPacketBytes, 0);
  if (!speech) return bytes;
  for (int i = 0; i < kPacketSamples; ++i) {
    const short s = static_cast<short>(3000.0 * std::sin(2.0 * M_PI * 440.0 * i / 16000.0));
    bytes[2 * i] = static_cast<unsigned char>(s & 0xff);
    bytes[2 * i + 1] = static_cast<unsigned char>((s >> 8) & 0xff);
  }
  return bytes;
}

// 'S' for a speech packet, '.' for a silent one.
inline std::vector<std::vector<unsigned char>> Packets(const std::string& pattern) {
  std::vector<std::vector<unsigned char>> packets;
  for (char c : pattern) packets.push_back(Packet(c == 'S'));
  return packets;
}

}  // namespace test_audio

#endif  // ZR9ASR_TESTS_CLIENT_TEST_AUDIO_H
