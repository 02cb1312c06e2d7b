// Cost of one 100-ms audio packet (1600 samples at 16000 Hz) on the audio
// thread (noise suppression, end-point detection, Opus encoding) and on the
// command thread (one AudioData request written to a TLS call, with its log
// lines). The "RTF" counter is the real-time factor: time spent per second
// of audio. Beside each, the reference: bare libopus with the same settings, and
// a bare grpc++ stream writing the same request on a channel with the same
// settings (without compression: the floor for those bytes; with gzip: what
// the library does by default).
//   build/bench/recognition/recognition_bench --benchmark_repetitions=10
//     --benchmark_enable_random_interleaving=true
#include <benchmark/benchmark.h>
#include <opus/opus.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ASRResultThread.h"
#include "Config.h"
#include "Encoder.h"
#include "GrpcClientAsr.h"
#include "OrvaneRecognizer.h"
#include "SpeechDetector.h"
#include "dlog_testing.h"
#include "loopback_asr_server.h"
#include "ratio_main.h"
#include "test_certificate.h"

namespace {

std::vector<short> Tone() {
  std::vector<short> pcm(1600);
  for (size_t i = 0; i < pcm.size(); ++i)
    pcm[i] = static_cast<short>(3000.0 * std::sin(2.0 * M_PI * 440.0 * static_cast<double>(i) / 16000.0));
  return pcm;
}

void SetRealTimeFactor(benchmark::State& state) {
  state.counters["RTF"] = benchmark::Counter(static_cast<double>(state.iterations()) * 0.1,
                                             benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The audio thread's work on one packet: arg 0 = noise suppression on/off,
// arg 1 = end-point detection on/off; encoding always on.
void BM_AudioPacketOurs(benchmark::State& state) {
  const bool noise = state.range(0) != 0;
  const bool detection = state.range(1) != 0;
  const std::vector<short> tone = Tone();
  SpeechDetector* detector = SpeechDetector::getInstance();
  if (noise) detector->initNSandDRC(1, 16000);
  if (detection) detector->initEPD(1, 16000);
  Encoder encoder(16000, 1);
  std::vector<short> packet(tone.size());
  int iteration = 0;
  for (auto _ : state) {
    packet = tone;
    if (noise) detector->processNS(packet.data(), 1600);
    if (detection) benchmark::DoNotOptimize(detector->detect(packet.data(), 1600));
    unsigned length = 0;
    unsigned char* encoded = encoder.encodeopus(packet.data(), 1600, false, &length);
    benchmark::DoNotOptimize(encoded);
    delete[] encoded;
    if (++iteration % 2000 == 0) {
      state.PauseTiming();
      dlog_testing::Clear();  // the log stand-in keeps every line
      state.ResumeTiming();
    }
  }
  detector->destroy();
  SetRealTimeFactor(state);
}
BENCHMARK(BM_AudioPacketOurs)->Args({0, 0})->Args({0, 1})->Args({1, 1})->Unit(benchmark::kMicrosecond);

// Bare libopus with the encoder's settings, over the same packet.
void BM_AudioPacketReference(benchmark::State& state) {
  const std::vector<short> tone = Tone();
  int error = 0;
  OpusEncoder* encoder = opus_encoder_create(16000, 1, OPUS_APPLICATION_AUDIO, &error);
  if (encoder == nullptr) {
    state.SkipWithError("opus_encoder_create failed");
    return;
  }
  opus_encoder_ctl(encoder, OPUS_SET_BANDWIDTH(OPUS_AUTO));
  opus_encoder_ctl(encoder, OPUS_SET_BITRATE(16000));
  opus_encoder_ctl(encoder, OPUS_SET_COMPLEXITY(7));
  opus_encoder_ctl(encoder, OPUS_SET_SIGNAL(OPUS_SIGNAL_VOICE));
  std::vector<unsigned char> out(4000);
  for (auto _ : state) {
    // Encoder::encodeopus codes 20-ms frames; 100 ms are five of them.
    for (int frame = 0; frame < 5; ++frame) {
      benchmark::DoNotOptimize(opus_encode(encoder, tone.data() + frame * 320, 320, out.data(),
                                           static_cast<opus_int32>(out.size())));
    }
  }
  opus_encoder_destroy(encoder);
  SetRealTimeFactor(state);
}
BENCHMARK(BM_AudioPacketReference)->Args({0, 0})->Unit(benchmark::kMicrosecond);

// The loopback recognition service with its test certificate, started for one benchmark;
// a failure skips the benchmark with its message.
class LoopbackService {
 public:
  bool Start(benchmark::State& state) {
    std::string error;
    cert_ = loopback_asr::TestCertificate::Create(&error);
    if (cert_) {
      loopback_asr::ServerOptions options;
      options.certPath = cert_->certPath();
      options.keyPath = cert_->keyPath();
      server_ = std::make_unique<loopback_asr::LoopbackAsrServer>(options);
      if (server_->Start(&error)) return true;
    }
    state.SkipWithError(error.c_str());
    return false;
  }
  const loopback_asr::TestCertificate* certificate() const { return cert_.get(); }
  loopback_asr::LoopbackAsrServer& server() { return *server_; }

 private:
  std::unique_ptr<loopback_asr::TestCertificate> cert_;
  std::unique_ptr<loopback_asr::LoopbackAsrServer> server_;
};

// The command thread's work on one packet: an encoded packet written as one
// AudioData request on an open call to the loopback service.
void BM_SendPacketOurs(benchmark::State& state) {
  LoopbackService service;
  if (!service.Start(state)) return;
  const loopback_asr::TestCertificate* cert = service.certificate();
  loopback_asr::LoopbackAsrServer& server = service.server();
  Config config;
  config.setLocale("en-US");
  config.setASRMode("stt.recognition.type.FREE");
  config.setServerDetails("127.0.0.1", server.port(), true, cert->certPath(), "", 8080, false);
  auto* recognizer = new OrvaneRecognizer(&config);
  ASRResultThread results;
  results.setRecognizer(recognizer);
  results.start();
  auto instance = std::make_unique<GrpcClientAsr>(100, recognizer, &config, &results);
  instance->open(false);
  instance->prepare(2);

  Encoder encoder(16000, 1);
  std::vector<short> tone = Tone();
  unsigned length = 0;
  unsigned char* encoded = encoder.encodeopus(tone.data(), 1600, false, &length);
  int iteration = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(instance->send(encoded, static_cast<int>(length)));
    if (++iteration % 2000 == 0) {
      state.PauseTiming();
      dlog_testing::Clear();
      state.ResumeTiming();
    }
  }
  delete[] encoded;
  instance->cancel();
  instance.reset();
  results.stopASRResultThread();
  std::thread commandThread = recognizer->releaseCommandThread();
  recognizer->postCommand(new DestroyCmd());
  commandThread.join();
  SetRealTimeFactor(state);
  state.counters["bytes/packet"] = length;
}
// The argument only names the reference the run is paired with (0 and 2 below).
BENCHMARK(BM_SendPacketOurs)->Arg(0)->Arg(2)->Unit(benchmark::kMicrosecond)->UseRealTime();

// A bare grpc++ stream on a channel with the client's settings (TLS, gzip
// announced, keepalive) writing the same AudioData request: arg 0 writes each
// message without compression, arg 1 lets the library compress it, arg 2
// writes without compression while a second thread waits in Read, as the
// client's reader thread does for the whole call.
void BM_SendPacketReference(benchmark::State& state) {
  LoopbackService service;
  if (!service.Start(state)) return;
  const loopback_asr::TestCertificate* cert = service.certificate();
  loopback_asr::LoopbackAsrServer& server = service.server();
  std::ifstream file(cert->certPath(), std::ios::binary);
  grpc::SslCredentialsOptions credentials;
  credentials.pem_root_certs.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  auto channel = grpc::CreateCustomChannel(server.target(), grpc::SslCredentials(credentials),
                                           asrChannelArguments());
  auto stub = dict::DictService::NewStub(channel);
  grpc::ClientContext context;
  auto stream = stub->Asr2Stream(&context);

  Encoder encoder(16000, 1);
  std::vector<short> tone = Tone();
  unsigned length = 0;
  unsigned char* encoded = encoder.encodeopus(tone.data(), 1600, false, &length);
  dict::Asr2Request request;
  request.mutable_audiodataevent()->set_audiodata(encoded, length);
  delete[] encoded;
  grpc::WriteOptions writeOptions;
  if (state.range(0) != 1) writeOptions.set_no_compression();
  std::thread reader;
  if (state.range(0) == 2) {
    reader = std::thread([&stream] {
      dict::Asr2Response response;
      while (stream->Read(&response)) {
      }
    });
  }
  for (auto _ : state) benchmark::DoNotOptimize(stream->Write(request, writeOptions));
  stream->WritesDone();
  context.TryCancel();
  if (reader.joinable()) reader.join();
  (void)stream->Finish();
  SetRealTimeFactor(state);
  state.counters["bytes/packet"] = length;
}
BENCHMARK(BM_SendPacketReference)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

NEROVA_BENCHMARK_MAIN_WITH_RATIOS()
