// The engine under a framework that starts, cancels, starts again and stops
// in quick succession, hundreds of times, with the real recognition client
// library (libzr9asrdll) against the loopback recognition service over TLS.
// Each start makes the recognizer object again (which closes the previous
// recognition's stream instances) while the library's command thread may
// still be freeing them; nothing it frees may still be in use (the sanitizer
// trees see that). The engine then still recognizes, and after deinitialize
// nothing more reaches the framework.
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "loopback_asr_server.h"
#include "message_port_testing.h"
#include "stt_engine.h"
#include "stte_testing.h"
#include "test_certificate.h"

namespace {

using loopback_asr::CallPlan;
using loopback_asr::Trigger;
using std::chrono::seconds;

constexpr char kType[] = "stt.recognition.type.FREE";
constexpr int kRounds = 300;  // two recognitions each
constexpr std::chrono::milliseconds kWait(20000);

// `tenths` 100-ms blocks of a loud 440-Hz tone, 16-bit mono PCM at 16000 Hz.
std::vector<char> Tone(int tenths) {
  std::vector<char> pcm;
  for (int i = 0; i < tenths * 1600; ++i) {
    const short s = static_cast<short>(3000.0 * std::sin(2.0 * M_PI * 440.0 * i / 16000.0));
    pcm.push_back(static_cast<char>(s & 0xff));
    pcm.push_back(static_cast<char>((s >> 8) & 0xff));
  }
  return pcm;
}

class EngineLifetimeTest : public ::testing::Test {
 protected:
  // One server for the process: the service reads its server settings once.
  static void SetUpTestSuite() {
    std::string error;
    cert_ = loopback_asr::TestCertificate::Create(&error);
    ASSERT_TRUE(cert_) << error;
    server_ = std::make_unique<loopback_asr::LoopbackAsrServer>(
        loopback_asr::ServerOptions{cert_->certPath(), cert_->keyPath(), 0, seconds(60)});
    CallPlan plan;
    plan.At(Trigger::kInit).Ready().At(Trigger::kEnd).Final("hello world", "0_to_52 52_to_80");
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
    stte_testing::Reset();
    message_port_testing::Reset();
    message_port_testing::SetRemotePortExists(true);
    zr9asr_fill_callback_table(&table_);
    ASSERT_EQ(0, stte_main(0, nullptr, &table_));
    engine_ = stte_testing::Engine();
    ASSERT_EQ(0, engine_->initialize());
  }

  void TearDown() override {
    if (engine_ != nullptr) engine_->deinitialize();
    stte_testing::Reset();
  }

  void Feed(const std::vector<char>& pcm) {
    ASSERT_EQ(0, engine_->set_recording(pcm.data(), static_cast<unsigned>(pcm.size())));
  }

  static std::unique_ptr<loopback_asr::TestCertificate> cert_;
  static std::unique_ptr<loopback_asr::LoopbackAsrServer> server_;
  stte_request_callback_s table_{};
  const stte_request_callback_s* engine_ = nullptr;
};

std::unique_ptr<loopback_asr::TestCertificate> EngineLifetimeTest::cert_;
std::unique_ptr<loopback_asr::LoopbackAsrServer> EngineLifetimeTest::server_;

TEST_F(EngineLifetimeTest, StartCancelStartStopLoop) {
  const std::vector<char> packet = Tone(1);
  for (int round = 0; round < kRounds; ++round) {
    ASSERT_EQ(0, engine_->start("en_US", kType, "client.app", "", nullptr));
    Feed(packet);
    ASSERT_EQ(0, engine_->cancel());
    ASSERT_EQ(0, engine_->start("en_US", kType, "client.app", "", nullptr));
    Feed(packet);
    ASSERT_EQ(0, engine_->stop());
  }

  // The engine still recognizes, and no cancel or restart reported an error.
  int user_data = 7;
  ASSERT_EQ(0, engine_->start("en_US", kType, "client.app", "", &user_data));
  Feed(Tone(5));
  ASSERT_EQ(0, engine_->stop());
  ASSERT_TRUE(stte_testing::WaitUntil(
      [&] {
        for (const auto& r : stte_testing::Results())
          if (r.event == STTE_RESULT_EVENT_FINAL_RESULT && r.user_data == &user_data) return true;
        return false;
      },
      kWait));
  EXPECT_EQ(std::vector<std::string>{"hello world"}, stte_testing::Results().back().texts);
  EXPECT_TRUE(stte_testing::Errors().empty()) << stte_testing::Errors().front().message;

  // After deinitialize nothing more reaches the framework, also once the
  // service has ended every call.
  ASSERT_EQ(0, engine_->deinitialize());
  engine_ = nullptr;
  const size_t results = stte_testing::Results().size();
  const size_t statuses = stte_testing::SpeechStatuses().size();
  EXPECT_TRUE(server_->WaitForEndedCalls(static_cast<int>(server_->Calls().size()), kWait));
  EXPECT_EQ(stte_testing::Results().size(), results);
  EXPECT_EQ(stte_testing::SpeechStatuses().size(), statuses);
  EXPECT_TRUE(stte_testing::Errors().empty());
}

}  // namespace
