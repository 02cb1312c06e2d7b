// Lifetimes of the stream instances under loops of caller operations, as a
// host drives them against the loopback recognition service over TLS: start,
// one 100-ms packet, then a cancel (every third round a stop) or a stop,
// hundreds of rounds in a row without waiting for anything in between, then
// destroy. Nothing the library frees may still be in use meanwhile (the
// sanitizer trees see that), and once destroy has returned on the host's
// thread no stream instance is left (each one's reader thread joined) and
// nothing more reaches the listener.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Config.h"
#include "GrpcClientAsr.h"
#include "ISpeechRecognizer.h"
#include "loopback_asr_server.h"
#include "recorder.h"
#include "test_audio.h"
#include "test_certificate.h"
#include "voice_activity_testing.h"

namespace {

using loopback_asr::CallPlan;
using loopback_asr::LoopbackAsrServer;
using loopback_asr::TestCertificate;
using loopback_asr::Trigger;
using ResultMap = std::map<std::string, std::string>;

constexpr int kRounds = 300;
constexpr std::chrono::seconds kWait(20);

// Records finals and errors, and every callback that comes once the test has
// marked the recognizer destroyed.
class Listener : public RecognitionListener {
 public:
  void onBeginningOfSpeech() override { Seen(); }
  void onEndOfSpeech() override { Seen(); }
  void onPartialResults(ResultMap) override { Seen(); }
  void onResults(ResultMap r) override {
    Seen();
    finals_.Add(r["utterance"]);
  }
  void onError(std::string text) override {
    Seen();
    errors_.Add(text);
  }

  void MarkDestroyed() { destroyed_ = true; }
  int afterDestroy() const { return afterDestroy_.load(); }
  Recorder<std::string>& finals() { return finals_; }
  std::vector<std::string> errors() { return errors_.Items(); }

 private:
  void Seen() {
    if (destroyed_.load()) afterDestroy_.fetch_add(1);
  }
  std::atomic<bool> destroyed_{false};
  std::atomic<int> afterDestroy_{0};
  Recorder<std::string> finals_;
  Recorder<std::string> errors_;
};

class InstanceLifetimeTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string error;
    cert_ = TestCertificate::Create(&error);
    ASSERT_TRUE(cert_) << error;
  }
  static void TearDownTestSuite() { cert_.reset(); }

  void SetUp() override {
    voice_activity_testing::Reset();
    loopback_asr::ServerOptions options;
    options.certPath = cert_->certPath();
    options.keyPath = cert_->keyPath();
    server_ = std::make_unique<LoopbackAsrServer>(options);
    std::string error;
    ASSERT_TRUE(server_->Start(&error)) << error;
    CallPlan plan;
    plan.At(Trigger::kInit).Ready().At(Trigger::kEnd).Final("done", "0_to_10");
    server_->SetDefaultPlan(plan);
    liveBefore_ = GrpcClientAsr::liveInstances();

    Config config;
    config.setLocale("en-US");
    config.setASRMode("stt.recognition.type.FREE");
    config.setServerDetails("127.0.0.1", server_->port(), true, cert_->certPath(), "", 8080, false);
    config.setIsEncodingRequired(true);
    config.setIsSpeechDetectionRequired(false);
    recognizer_ = createSpeechRecognizerObject(config);
    ASSERT_NE(recognizer_, nullptr);
    recognizer_->setListener(&listener_);
  }

  void TearDown() override {
    if (recognizer_ != nullptr) recognizer_->destroy();
    server_.reset();
  }

  void Packet() {
    recognizer_->sendAudio(packet_.data(), static_cast<unsigned>(packet_.size()), false);
  }

  // destroy on the host's thread: when it returns, every instance is gone
  // (its reader thread joined), and nothing reaches the listener afterwards,
  // also once the service has ended every call.
  void DestroyAndExpectNothingLeft() {
    recognizer_->destroy();
    recognizer_ = nullptr;
    listener_.MarkDestroyed();
    EXPECT_EQ(GrpcClientAsr::liveInstances(), liveBefore_) << "stream instances left after destroy";
    EXPECT_TRUE(server_->WaitForEndedCalls(static_cast<int>(server_->Calls().size()), kWait));
    server_.reset();
    EXPECT_EQ(listener_.afterDestroy(), 0) << "callbacks after destroy";
  }

  static std::unique_ptr<TestCertificate> cert_;
  std::unique_ptr<LoopbackAsrServer> server_;
  Listener listener_;
  ISpeechRecognizer* recognizer_ = nullptr;
  int liveBefore_ = 0;
  std::vector<unsigned char> packet_ = test_audio::Packet(true);
};

std::unique_ptr<TestCertificate> InstanceLifetimeTest::cert_;

// A cancel cuts the calls of the instances that the command thread may be
// using or freeing at that moment; a stop lets the next start replace them.
// The recognizer then still recognizes, and no cancel reports an error.
TEST_F(InstanceLifetimeTest, StartPacketCancelLoop) {
  for (int round = 0; round < kRounds; ++round) {
    recognizer_->startListening();
    Packet();
    if (round % 3 == 2) {
      recognizer_->stopListening();
    } else {
      recognizer_->cancelRecognition();
    }
  }
  recognizer_->startListening();
  for (int i = 0; i < 3; ++i) Packet();
  recognizer_->stopListening();
  ASSERT_TRUE(listener_.finals().WaitFor([](const std::vector<std::string>& f) { return !f.empty(); }, kWait));
  EXPECT_EQ(listener_.finals().Items().back(), "done");
  EXPECT_TRUE(listener_.errors().empty()) << listener_.errors().front();
  DestroyAndExpectNothingLeft();
}

// Each start makes its recognition's instances while the earlier one's may
// still be read; none of them is lost, and destroy right after the last stop
// ends and frees every one of them.
TEST_F(InstanceLifetimeTest, StartPacketStopLoopThenDestroy) {
  for (int round = 0; round < kRounds; ++round) {
    recognizer_->startListening();
    Packet();
    recognizer_->stopListening();
  }
  EXPECT_TRUE(listener_.errors().empty()) << listener_.errors().front();
  DestroyAndExpectNothingLeft();
}

}  // namespace
