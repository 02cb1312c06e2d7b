// The host's Opus decoding calls on libopus. One decoder state per process, as the host keeps
// it: created by the first decode, kept across calls (so that consecutive runs decode as one
// stream), dropped by TVX_Opus_ReleaseDecoder or when the sample rate changes.
#include "tvx_opus.h"

#include <opus.h>

#include <algorithm>
#include <cstring>
#include <mutex>

#include "tvx_opus_testing.h"

namespace {

constexpr int kHeaderBytes = 12;
// Bounds both header fields: a larger payload length ends the run, and a larger sample count adds
// -1 to the room total.
constexpr uint32_t kMaxHeaderValue = 10240;
constexpr int kMinimumRoom = 960;
// Longest Opus frame (120 ms) at the highest rate, in samples.
constexpr int kMaxFrameSamples = 5760;

uint32_t ReadLittleEndian(const unsigned char* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// The payload length is big-endian while the sample count is little-endian, matching the header
// layout.
uint32_t ReadBigEndian(const unsigned char* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

// Holds the single decoder state and the test counts. Every public method locks mutex_; the
// private helpers assume the lock is already held.
class HostDecoder {
 public:
  ~HostDecoder() { Release(); }

  int Decode(const unsigned char* packets, int length, int sampleRate, int16_t* out) {
    std::lock_guard<std::mutex> lock(mutex_);
    ++counts_.decodeCalls;
    if (packets == nullptr || out == nullptr || length <= 0) return 0;
    if (!EnsureDecoder(sampleRate)) return 0;

    // Headers only size the output, never the decode. For example, six 480-sample packets that
    // each claim 100 give a total of 600 and a room of 960. Of the 2880 decoded samples, 960 are
    // written and 1920 are counted as cut off.
    const long room = std::max<long>(kMinimumRoom, RunSampleTotal(packets, length));
    long written = 0;
    int16_t frame[kMaxFrameSamples];
    for (int pos = 0; length - pos >= kHeaderBytes;) {
      const uint32_t payload = ReadBigEndian(packets + pos + 4);
      // This is the same stop rule RunSampleTotal uses, so the room covers exactly the packets
      // this loop walks.
      if (payload > kMaxHeaderValue || payload > uint32_t(length - pos - kHeaderBytes)) break;
      const unsigned char* data = packets + pos + kHeaderBytes;
      pos += kHeaderBytes + int(payload);
      if (payload == 0) continue;
      const int samples = opus_decode(decoder_, data, opus_int32(payload), frame,
                                      kMaxFrameSamples, 0);
      // A packet libopus rejects is skipped, and the following packets still decode.
      if (samples <= 0) continue;
      ++counts_.packetsDecoded;
      // Once written reaches room, fits is 0: nothing is copied, and every further decoded sample
      // counts as cut off.
      const long fits = std::min<long>(samples, room - written);
      std::memcpy(out + written, frame, size_t(fits) * sizeof(int16_t));
      written += fits;
      counts_.samplesCutOff += samples - fits;
    }
    return int(written * long(sizeof(int16_t)));
  }

  void Release() {
    std::lock_guard<std::mutex> lock(mutex_);
    ++counts_.releaseCalls;
    Drop();
  }

  tvx_opus_testing::Counts Counts() {
    std::lock_guard<std::mutex> lock(mutex_);
    return counts_;
  }

  bool HasDecoder() {
    std::lock_guard<std::mutex> lock(mutex_);
    return decoder_ != nullptr;
  }

  // Unlike Release, this drops the decoder without counting a release call.
  void Reset() {
    std::lock_guard<std::mutex> lock(mutex_);
    Drop();
    counts_ = {};
  }

 private:
  // The room rule of the calling convention: every complete packet's sample count, a count
  // outside the valid range adding -1.
  static long RunSampleTotal(const unsigned char* packets, int length) {
    long total = 0;
    for (int pos = 0; length - pos >= kHeaderBytes;) {
      const uint32_t payload = ReadBigEndian(packets + pos + 4);
      if (payload > kMaxHeaderValue || payload > uint32_t(length - pos - kHeaderBytes)) break;
      const uint32_t samples = ReadLittleEndian(packets + pos);
      // The total can go negative: six headers claiming 20000 each give -6, which the max in
      // Decode lifts to 960.
      total += samples <= kMaxHeaderValue ? long(samples) : -1;
      pos += kHeaderBytes + int(payload);
    }
    return total;
  }

  // A rate change drops the old state and starts fresh. If creation fails, decoder_ stays null, so
  // the next call retries instead of returning early.
  bool EnsureDecoder(int sampleRate) {
    if (decoder_ != nullptr && sampleRate_ == sampleRate) return true;
    Drop();
    int error = OPUS_OK;
    decoder_ = opus_decoder_create(sampleRate, 1, &error);
    if (error != OPUS_OK) decoder_ = nullptr;
    sampleRate_ = sampleRate;
    return decoder_ != nullptr;
  }

  void Drop() {
    if (decoder_ != nullptr) opus_decoder_destroy(decoder_);
    decoder_ = nullptr;
    // Zeroing the rate ensures no later call can match a missing decoder.
    sampleRate_ = 0;
  }

  std::mutex mutex_;
  OpusDecoder* decoder_ = nullptr;
  int sampleRate_ = 0;
  tvx_opus_testing::Counts counts_;
};

// As a function-local static it is destroyed at exit, and its destructor's Release adds one to
// releaseCalls.
HostDecoder& TheDecoder() {
  static HostDecoder decoder;
  return decoder;
}

}  // namespace

extern "C" int TVX_Opus_Decode_API_Packages(const unsigned char* packets, int length,
                                            int sampleRate, int /*bitRate*/, int16_t* out) {
  return TheDecoder().Decode(packets, length, sampleRate, out);
}

extern "C" void TVX_Opus_ReleaseDecoder(void) { TheDecoder().Release(); }

namespace tvx_opus_testing {

Counts GetCounts() { return TheDecoder().Counts(); }
bool HasDecoder() { return TheDecoder().HasDecoder(); }
void Reset() { TheDecoder().Reset(); }

}  // namespace tvx_opus_testing

namespace tvx_opus_testing {

// Every packet claims frameSamples, including a padded last one. For example, 1000 samples in
// 480-sample frames give three packets, the last holding 40 real samples and 440 zeros. Encoder
// creation failure or a non-positive frame size returns no packets.
std::vector<EncodedPacket> Encode(const std::vector<int16_t>& pcm, int sampleRate, int bitRate,
                                  int frameSamples) {
  std::vector<EncodedPacket> packets;
  int error = OPUS_OK;
  OpusEncoder* encoder = opus_encoder_create(sampleRate, 1, OPUS_APPLICATION_VOIP, &error);
  if (error != OPUS_OK || frameSamples <= 0) {
    if (encoder != nullptr) opus_encoder_destroy(encoder);
    return packets;
  }
  opus_encoder_ctl(encoder, OPUS_SET_BITRATE(bitRate));
  std::vector<int16_t> frame(size_t(frameSamples), 0);
  unsigned char buffer[4000];
  for (size_t start = 0; start < pcm.size(); start += size_t(frameSamples)) {
    const size_t take = std::min(pcm.size() - start, size_t(frameSamples));
    std::fill(frame.begin(), frame.end(), 0);
    std::copy(pcm.begin() + long(start), pcm.begin() + long(start + take), frame.begin());
    const int bytes = opus_encode(encoder, frame.data(), frameSamples, buffer, sizeof buffer);
    // An encode error ends the list early, so the caller may get fewer packets than frames.
    if (bytes <= 0) break;
    EncodedPacket packet;
    packet.payload.assign(buffer, buffer + bytes);
    packet.samples = uint32_t(frameSamples);
    packets.push_back(std::move(packet));
  }
  opus_encoder_destroy(encoder);
  return packets;
}

void AppendHeader(std::vector<unsigned char>& out, uint32_t samples, uint32_t payloadLength) {
  // Bytes 8 to 11 are written as zeros; the decoder never reads them.
  const unsigned char header[kHeaderBytes] = {
      (unsigned char)(samples), (unsigned char)(samples >> 8), (unsigned char)(samples >> 16),
      (unsigned char)(samples >> 24),
      (unsigned char)(payloadLength >> 24), (unsigned char)(payloadLength >> 16),
      (unsigned char)(payloadLength >> 8), (unsigned char)(payloadLength),
      0, 0, 0, 0};
  out.insert(out.end(), header, header + kHeaderBytes);
}

std::vector<unsigned char> Serialize(const std::vector<EncodedPacket>& packets) {
  std::vector<unsigned char> out;
  for (const EncodedPacket& packet : packets) {
    AppendHeader(out, packet.samples, uint32_t(packet.payload.size()));
    out.insert(out.end(), packet.payload.begin(), packet.payload.end());
  }
  return out;
}

}  // namespace tvx_opus_testing
