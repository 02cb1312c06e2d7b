// Cost of the synthesis client's audio path (reply checks, carrying partial packets over,
// decoding through the host's decoding calls, queueing, and handing chunks to the host) against
// bare libopus decoding of the same packets, measured in one run. Reported as the real-time
// factor of each (processing time over audio time) and their ratio (client over libopus; the
// goal is at most 1.2).
#include <benchmark/benchmark.h>
#include <opus.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "opus_reference.h"
#include "tvx_opus_testing.h"
#include "tvx_server_object.h"

namespace {

constexpr int kRate = 24000;
constexpr int kFrame = 480;
constexpr double kAudioSeconds = 10.0;
using Clock = std::chrono::steady_clock;

struct Material {
  std::vector<tvx_opus_testing::EncodedPacket> packets;
  std::vector<unsigned char> wire;
  std::vector<size_t> packetEnds;
};

const Material& TheMaterial() {
  static const Material material = [] {
    Material m;
    m.packets = tvx_opus_testing::Encode(
        opus_reference::TestSignal(int(kRate * kAudioSeconds), kRate), kRate, 24000, kFrame);
    m.wire = tvx_opus_testing::Serialize(m.packets);
    size_t at = 0;
    for (const auto& packet : m.packets) m.packetEnds.push_back(at += 12 + packet.payload.size());
    return m;
  }();
  return material;
}

// Replies of about `size` bytes, each completing at least one packet, as a server cuts them.
std::vector<std::string> Replies(const Material& m, size_t size) {
  std::vector<std::string> replies;
  size_t pos = 0;
  while (pos < m.wire.size()) {
    size_t end = std::min(m.wire.size(), pos + size + 3);  // +3: cut inside headers too
    auto next = std::upper_bound(m.packetEnds.begin(), m.packetEnds.end(), pos);
    if (next != m.packetEnds.end()) end = std::max(end, *next);
    replies.emplace_back(m.wire.begin() + long(pos), m.wire.begin() + long(end));
    pos = end;
  }
  return replies;
}

double BareLibopus(const Material& m, std::vector<int16_t>& out) {
  const auto start = Clock::now();
  int error = OPUS_OK;
  OpusDecoder* decoder = opus_decoder_create(kRate, 1, &error);
  size_t at = 0;
  for (const auto& packet : m.packets) {
    const int samples = opus_decode(decoder, packet.payload.data(),
                                    opus_int32(packet.payload.size()), out.data() + at, 5760, 0);
    if (samples > 0) at += size_t(samples);
  }
  opus_decoder_destroy(decoder);
  benchmark::DoNotOptimize(out.data());
  return std::chrono::duration<double>(Clock::now() - start).count();
}

double Client(const std::vector<std::string>& replies) {
  const TvxServer::Map fields{{"resultcode", "200"},
                              {"accept", "audio/raw;coding=opus;sampleRate=24000;bitRate=24000"},
                              {"islast", "false"}};
  TvxServer::Map lastFields = fields;
  lastFields["islast"] = "true";
  const auto start = Clock::now();
  auto server = std::make_unique<TvxServer>();
  server->streamState = 2;
  server->qosLevel = 0;
  for (size_t i = 0; i < replies.size(); ++i) {
    server->resultNLU("", 0, TvxServer::Map(), 0, i + 1 == replies.size() ? lastFields : fields,
                      replies[i].data(), unsigned(replies[i].size()));
    // The host takes what is there.
    for (;;) {
      int16_t* out = nullptr;
      int32_t samples = 0;
      const int result = server->chunkQueue.empty() ? 2 : server->GetSynthesizedData(out, &samples);
      std::free(out);
      if (result != 0) break;
    }
  }
  server.reset();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

void BM_DecodeAndQueueAgainstLibopus(benchmark::State& state) {
  const Material& m = TheMaterial();
  const std::vector<std::string> replies = Replies(m, size_t(state.range(0)));
  std::vector<int16_t> reference(m.packets.size() * 5760);
  double clientTotal = 0, referenceTotal = 0;
  for (auto _ : state) {
    referenceTotal += BareLibopus(m, reference);
    const double client = Client(replies);
    clientTotal += client;
    state.SetIterationTime(client);
  }
  const double audio = kAudioSeconds * double(state.iterations());
  state.counters["RTF_client"] = clientTotal / audio;
  state.counters["RTF_libopus"] = referenceTotal / audio;
  state.counters["ratio"] = clientTotal / referenceTotal;
  state.counters["replies"] = double(replies.size());
}
BENCHMARK(BM_DecodeAndQueueAgainstLibopus)
    ->Arg(256)->Arg(4096)->Arg(1 << 20)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
