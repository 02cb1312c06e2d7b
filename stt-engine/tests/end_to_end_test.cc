// The engine as the program runs it, with the real recognition client library
// (libzr9asrdll) against the loopback recognition service over TLS: the
// framework stand-in drives the registered callback table, the service reads
// its server settings from the environment, and the results come back to the
// framework with their word timings.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include <gtest/gtest.h>

#include "bounded.h"
#include "loopback_asr_server.h"
#include "message_port_testing.h"
#include "silent_listener.h"
#include "stt_engine.h"
#include "stte_testing.h"
#include "test_certificate.h"

namespace {

using loopback_asr::CallPlan;
using loopback_asr::Trigger;
using std::chrono::seconds;

constexpr char kType[] = "stt.recognition.type.FREE.PARTIAL";
constexpr int kUserData = 7;

// 16-bit mono PCM at 16000 Hz: `tenths` tenths of a second of a loud 440-Hz
// tone, which the device's end-point detector takes for speech, then
// `silent_tenths` tenths of digital silence.
std::vector<char> Tone(int tenths, int silent_tenths = 0) {
  std::vector<char> pcm;
  for (int i = 0; i < tenths * 1600; ++i) {
    const short s = static_cast<short>(3000.0 * std::sin(2.0 * M_PI * 440.0 * i / 16000.0));
    pcm.push_back(static_cast<char>(s & 0xff));
    pcm.push_back(static_cast<char>((s >> 8) & 0xff));
  }
  pcm.resize(pcm.size() + static_cast<size_t>(silent_tenths) * 1600 * 2, '\0');
  return pcm;
}

// Tone() in a file at `path`; returns the path.
std::string WriteTonePcm(const std::string& path, int tenths, int silent_tenths = 0) {
  const std::vector<char> pcm = Tone(tenths, silent_tenths);
  std::ofstream(path, std::ios::binary).write(pcm.data(), static_cast<std::streamsize>(pcm.size()));
  return path;
}

class EngineEndToEndTest : public ::testing::Test {
 protected:
  // One server for the process: the service reads its server settings once.
  static void SetUpTestSuite() {
    std::string error;
    cert_ = loopback_asr::TestCertificate::Create(&error);
    ASSERT_TRUE(cert_) << error;
    server_ = std::make_unique<loopback_asr::LoopbackAsrServer>(
        loopback_asr::ServerOptions{cert_->certPath(), cert_->keyPath(), 0, seconds(60)});
    CallPlan plan;
    plan.At(Trigger::kInit).Ready()
        .At(Trigger::kAudio, 2).Partial("hello", "0_to_30")
        .At(Trigger::kEnd).Final("hello world", "0_to_52 52_to_80");
    server_->SetDefaultPlan(plan);
    ASSERT_TRUE(server_->Start(&error)) << error;
    setenv("NEROVA_STT_SERVER", "127.0.0.1", 1);
    setenv("NEROVA_STT_PORT", std::to_string(server_->port()).c_str(), 1);
    setenv("NEROVA_STT_CERT", cert_->certPath().c_str(), 1);
  }
  static void TearDownTestSuite() {
    server_.reset();
    cert_.reset();
  }

  void SetUp() override {
    ASSERT_TRUE(server_);
    calls_before_ = static_cast<int>(server_->Calls().size());

    stte_testing::Reset();
    message_port_testing::Reset();
    message_port_testing::SetRemotePortExists(true);
    zr9asr_fill_callback_table(&table_);
    ASSERT_EQ(0, stte_main(0, nullptr, &table_));
    engine_ = stte_testing::Engine();
    ASSERT_EQ(0, engine_->initialize());
    pcm_path_ = (std::filesystem::path(cert_->folder()) / "speech.pcm").string();
  }

  void TearDown() override {
    if (engine_ != nullptr) engine_->deinitialize();
    stte_testing::Reset();
  }

  // Hands the file to the recording callback in 640-byte blocks (20 ms each).
  void FeedFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> block(640);
    while (in.read(block.data(), block.size()) || in.gcount() > 0) {
      ASSERT_EQ(0, engine_->set_recording(block.data(), static_cast<unsigned>(in.gcount())));
    }
  }

  void Feed(const std::vector<char>& pcm) {
    ASSERT_EQ(0, engine_->set_recording(pcm.data(), static_cast<unsigned>(pcm.size())));
  }

  static bool HasFinal() {
    for (const auto& r : stte_testing::Results())
      if (r.event == STTE_RESULT_EVENT_FINAL_RESULT) return true;
    return false;
  }

  static std::unique_ptr<loopback_asr::TestCertificate> cert_;
  static std::unique_ptr<loopback_asr::LoopbackAsrServer> server_;
  int calls_before_ = 0;
  stte_request_callback_s table_{};
  const stte_request_callback_s* engine_ = nullptr;
  std::string pcm_path_;
};

std::unique_ptr<loopback_asr::TestCertificate> EngineEndToEndTest::cert_;
std::unique_ptr<loopback_asr::LoopbackAsrServer> EngineEndToEndTest::server_;

TEST_F(EngineEndToEndTest, RecognizesAFileAndHandsBackWordTimings) {
  int user_data = kUserData;
  ASSERT_EQ(0, engine_->start("en_US", kType, "client.app", "", &user_data));
  FeedFile(WriteTonePcm(pcm_path_, 10));
  ASSERT_EQ(0, engine_->stop());

  ASSERT_TRUE(stte_testing::WaitUntil(HasFinal, seconds(20)));
  ASSERT_TRUE(server_->WaitForEndedCalls(calls_before_ + 1, std::chrono::milliseconds(20000)));

  std::vector<stte_testing::Result> partials;
  stte_testing::Result final_result{};
  for (const auto& r : stte_testing::Results())
    (r.event == STTE_RESULT_EVENT_FINAL_RESULT ? final_result : partials.emplace_back()) = r;
  ASSERT_FALSE(partials.empty());
  EXPECT_EQ(std::vector<std::string>{"hello"}, partials[0].texts);
  EXPECT_EQ(&user_data, partials[0].user_data);

  EXPECT_EQ(kType, final_result.type);
  EXPECT_EQ(std::vector<std::string>{"hello world"}, final_result.texts);
  EXPECT_EQ(&user_data, final_result.user_data);
  ASSERT_TRUE(final_result.has_time_info);
  EXPECT_EQ(0, final_result.time_info_result);
  ASSERT_EQ(2u, final_result.words.size());
  EXPECT_EQ("hello", final_result.words[0].word);
  EXPECT_EQ(STTE_RESULT_TIME_EVENT_BEGINNING, final_result.words[0].event);
  EXPECT_EQ(0, final_result.words[0].start);
  EXPECT_EQ(52, final_result.words[0].end);
  EXPECT_EQ("world", final_result.words[1].word);
  EXPECT_EQ(STTE_RESULT_TIME_EVENT_END, final_result.words[1].event);
  EXPECT_EQ(52, final_result.words[1].start);
  EXPECT_EQ(80, final_result.words[1].end);
  EXPECT_TRUE(stte_testing::Errors().empty());

  // The speech was seen, the service talked to the loopback server with the
  // request's language, and the assistant service was told around it.
  ASSERT_FALSE(stte_testing::SpeechStatuses().empty());
  EXPECT_EQ(STTE_SPEECH_STATUS_BEGINNING_POINT_DETECTED,
            stte_testing::SpeechStatuses()[0].status);
  const auto call = server_->Calls().back();
  EXPECT_EQ("en-US", call.init.language());
  EXPECT_TRUE(call.endReceived);
  EXPECT_EQ(10 * 1600, call.decodedSamples);
  const auto notices = message_port_testing::Sent();
  ASSERT_EQ(2u, notices.size());
  EXPECT_EQ("cancel", notices[0].entries.at("command"));
  EXPECT_EQ("start", notices[1].entries.at("command"));
}

// With silence detection on, 750 ms of silence after speech ends the
// utterance: the framework gets the end of speech, the client ends the call
// and goes on listening on a second one, which hears only silence and gets
// an empty final; the stop then delivers the first call's final joined with it.
TEST_F(EngineEndToEndTest, EndPointEndsTheUtteranceAndTheStopDeliversItsFinal) {
  CallPlan speech;
  speech.At(Trigger::kInit).Ready().At(Trigger::kEnd).Final("hello world", "0_to_52 52_to_80");
  CallPlan silence;
  silence.At(Trigger::kInit).Ready().At(Trigger::kEnd).Final("", "");
  server_->AddPlan(speech);
  server_->AddPlan(silence);
  ASSERT_EQ(0, engine_->set_silence_detection(true));
  int user_data = kUserData;
  ASSERT_EQ(0, engine_->start("en_US", kType, "client.app", "", &user_data));
  FeedFile(WriteTonePcm(pcm_path_, 10, 12));
  // The framework stops once it is told that speech ended.
  ASSERT_TRUE(stte_testing::WaitUntil(
      [] {
        for (const auto& s : stte_testing::SpeechStatuses())
          if (s.status == STTE_SPEECH_STATUS_END_POINT_DETECTED) return true;
        return false;
      },
      seconds(20)));
  ASSERT_EQ(0, engine_->stop());
  ASSERT_TRUE(stte_testing::WaitUntil(HasFinal, seconds(20)));
  ASSERT_TRUE(server_->WaitForEndedCalls(calls_before_ + 2, std::chrono::milliseconds(20000)));

  const auto statuses = stte_testing::SpeechStatuses();
  ASSERT_EQ(2u, statuses.size());
  EXPECT_EQ(STTE_SPEECH_STATUS_BEGINNING_POINT_DETECTED, statuses[0].status);
  EXPECT_EQ(STTE_SPEECH_STATUS_END_POINT_DETECTED, statuses[1].status);
  EXPECT_EQ(&user_data, statuses[1].user_data);

  const auto results = stte_testing::Results();
  const auto& final_result = results.back();
  ASSERT_EQ(STTE_RESULT_EVENT_FINAL_RESULT, final_result.event);
  EXPECT_EQ(std::vector<std::string>{"hello world "}, final_result.texts);
  ASSERT_EQ(2u, final_result.words.size());
  EXPECT_EQ("world", final_result.words[1].word);
  EXPECT_EQ(STTE_RESULT_TIME_EVENT_END, final_result.words[1].event);
  EXPECT_EQ(52, final_result.words[1].start);
  EXPECT_EQ(80, final_result.words[1].end);
  // Before it, the first call's final came as a partial result.
  ASSERT_GE(results.size(), 2u);
  EXPECT_EQ(STTE_RESULT_EVENT_PARTIAL_RESULT, results[0].event);
  EXPECT_EQ(std::vector<std::string>{"hello world "}, results[0].texts);
  EXPECT_TRUE(stte_testing::Errors().empty());

  const auto calls = server_->Calls();
  ASSERT_EQ(static_cast<size_t>(calls_before_ + 2), calls.size());
  EXPECT_TRUE(calls[calls_before_].endReceived);
  EXPECT_TRUE(calls[calls_before_ + 1].endReceived);
  EXPECT_EQ("en-US", calls[calls_before_ + 1].init.language());
}

TEST_F(EngineEndToEndTest, CancelEndsTheCallWithoutAFinal) {
  CallPlan hang;
  hang.At(Trigger::kInit).Ready().At(Trigger::kAudio, 1).Partial("can", "0_to_5").Hang();
  server_->AddPlan(hang);
  ASSERT_EQ(0, engine_->start("ko_KR", kType, "client.app", "", nullptr));
  FeedFile(WriteTonePcm(pcm_path_, 3));
  // The partial shows the call is open and has its audio.
  ASSERT_TRUE(stte_testing::WaitUntil([] { return !stte_testing::Results().empty(); },
                                      seconds(20)));
  ASSERT_EQ(0, engine_->cancel());
  ASSERT_TRUE(server_->WaitForEndedCalls(calls_before_ + 1, std::chrono::milliseconds(20000)));
  EXPECT_TRUE(server_->Calls().back().cancelled);
  EXPECT_EQ("ko-KR", server_->Calls().back().init.language());
  EXPECT_FALSE(HasFinal());
  const auto notices = message_port_testing::Sent();
  ASSERT_EQ(2u, notices.size());
  EXPECT_EQ("start", notices[1].entries.at("command"));
}


// A recognition service that accepts the connection but never answers the
// TLS handshake: start, cancel and deinitialize return at once, and the
// engine goes on serving (a fresh engine recognizes with the working service).
TEST_F(EngineEndToEndTest, HandshakeNeverAnsweredDoesNotBlockTheMainLoop) {
  loopback_asr::SilentListener silent("127.0.0.2", server_->port());
  std::string error;
  ASSERT_TRUE(silent.Start(&error)) << error;
  ASSERT_EQ(0, zr9asr_set_private_data("server", "127.0.0.2"));
  int user_data = kUserData;
  auto start = [&] { EXPECT_EQ(0, engine_->start("en_US", kType, "client.app", "", &user_data)); };
  EXPECT_LT(RunBounded("zr9asr_start", start).count(), 1000);
  FeedFile(WriteTonePcm(pcm_path_, 3));
  AwaitOrDie("a connection to the silent service", [&] { return silent.accepted() >= 1; });
  EXPECT_LT(RunBounded("zr9asr_cancel", [&] { EXPECT_EQ(0, engine_->cancel()); }).count(), 1000);
  EXPECT_LT(RunBounded("zr9asr_start again", start).count(), 1000);
  FeedFile(WriteTonePcm(pcm_path_, 3));
  AwaitOrDie("a second connection", [&] { return silent.accepted() >= 2; });
  EXPECT_LT(RunBounded("zr9asr_stop", [&] { EXPECT_EQ(0, engine_->stop()); }).count(), 1000);
  EXPECT_LT(RunBounded("zr9asr_finalize", [&] { EXPECT_EQ(0, engine_->deinitialize()); }).count(), 1000);

  // The engine keeps serving: initialized again (no server override), it
  // recognizes with the working service.
  ASSERT_EQ(0, engine_->initialize());
  ASSERT_EQ(0, engine_->start("en_US", kType, "client.app", "", &user_data));
  FeedFile(WriteTonePcm(pcm_path_, 10));
  ASSERT_EQ(0, engine_->stop());
  ASSERT_TRUE(stte_testing::WaitUntil(HasFinal, seconds(20)));
  EXPECT_EQ(silent.accepted(), 2);
}

// A framework that starts, cancels, starts again and stops in quick
// succession, hundreds of times: each start makes the recognizer object again
// (which closes the previous recognition's stream instances) while the
// library's command thread may still be freeing them; nothing it frees may
// still be in use (the sanitizer trees see that). The engine then still
// recognizes, and after deinitialize nothing more reaches the framework.
TEST_F(EngineEndToEndTest, StartCancelStartStopLoop) {
  constexpr int kRounds = 300;  // two recognitions each
  constexpr std::chrono::milliseconds kLoopWait(20000);
  constexpr char kFreeType[] = "stt.recognition.type.FREE";
  const std::vector<char> packet = Tone(1);
  for (int round = 0; round < kRounds; ++round) {
    ASSERT_EQ(0, engine_->start("en_US", kFreeType, "client.app", "", nullptr));
    Feed(packet);
    ASSERT_EQ(0, engine_->cancel());
    ASSERT_EQ(0, engine_->start("en_US", kFreeType, "client.app", "", nullptr));
    Feed(packet);
    ASSERT_EQ(0, engine_->stop());
  }

  // The engine still recognizes, and no cancel or restart reported an error.
  int user_data = 7;
  ASSERT_EQ(0, engine_->start("en_US", kFreeType, "client.app", "", &user_data));
  Feed(Tone(5));
  ASSERT_EQ(0, engine_->stop());
  ASSERT_TRUE(stte_testing::WaitUntil(
      [&] {
        for (const auto& r : stte_testing::Results())
          if (r.event == STTE_RESULT_EVENT_FINAL_RESULT && r.user_data == &user_data) return true;
        return false;
      },
      kLoopWait));
  EXPECT_EQ(std::vector<std::string>{"hello world"}, stte_testing::Results().back().texts);
  EXPECT_TRUE(stte_testing::Errors().empty()) << stte_testing::Errors().front().message;

  // After deinitialize nothing more reaches the framework, also once the
  // service has ended every call.
  ASSERT_EQ(0, engine_->deinitialize());
  engine_ = nullptr;
  const size_t results = stte_testing::Results().size();
  const size_t statuses = stte_testing::SpeechStatuses().size();
  EXPECT_TRUE(server_->WaitForEndedCalls(static_cast<int>(server_->Calls().size()), kLoopWait));
  EXPECT_EQ(stte_testing::Results().size(), results);
  EXPECT_EQ(stte_testing::SpeechStatuses().size(), statuses);
  EXPECT_TRUE(stte_testing::Errors().empty());
}

}  // namespace
