// Two host threads drive one recognizer at the same time, as the interface
// allows (any operation from any thread): one loops start, a packet and
// cancel, the other start, packets and stop. Nothing of the library is used
// after it was freed, no operation hangs, and a recognition from one thread
// afterwards still brings its final.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "ISpeechRecognizer.h"
#include "bounded.h"
#include "loopback_asr_server.h"
#include "test_audio.h"
#include "test_certificate.h"

namespace {

using loopback_asr::CallPlan;
using loopback_asr::LoopbackAsrServer;
using loopback_asr::TestCertificate;
using loopback_asr::Trigger;

class FinalListener : public RecognitionListener {
 public:
  void onResults(std::map<std::string, std::string> result) override {
    std::lock_guard<std::mutex> lock(mutex_);
    last_ = result["utterance"];
    ++finals_;
    changed_.notify_all();
  }
  // Waits for a final after the first `seen`; returns its text or "".
  std::string WaitForFinalAfter(int seen) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait_for(lock, std::chrono::seconds(20), [&] { return finals_ > seen; });
    return finals_ > seen ? last_ : std::string();
  }
  int finals() {
    std::lock_guard<std::mutex> lock(mutex_);
    return finals_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int finals_ = 0;
  std::string last_;
};

void Feed(ISpeechRecognizer* recognizer, const std::string& pattern) {
  for (auto& packet : test_audio::Packets(pattern))
    recognizer->sendAudio(packet.data(), static_cast<unsigned>(packet.size()), false);
}

TEST(ConcurrentCallersTest, TwoHostThreadsStartStopAndCancelOneRecognizer) {
  std::string error;
  auto cert = TestCertificate::Create(&error);
  ASSERT_TRUE(cert) << error;
  loopback_asr::ServerOptions options;
  options.certPath = cert->certPath();
  options.keyPath = cert->keyPath();
  LoopbackAsrServer server(options);
  CallPlan plan;
  plan.At(Trigger::kInit).Ready().At(Trigger::kEnd).Final("steady", "0_to_10");
  server.SetDefaultPlan(plan);
  ASSERT_TRUE(server.Start(&error)) << error;

  Config config;
  config.setLocale("en-US");
  config.setASRMode("stt.recognition.type.FREE");
  config.setServerDetails("127.0.0.1", server.port(), true, cert->certPath(), "", 8080, false);
  config.setIsEncodingRequired(true);
  FinalListener listener;
  ISpeechRecognizer* recognizer = createSpeechRecognizerObject(config);
  ASSERT_NE(recognizer, nullptr);
  recognizer->setListener(&listener);

  constexpr int kRounds = 150;
  RunBounded("two host threads driving one recognizer", [&] {
    std::thread canceller([&] {
      for (int i = 0; i < kRounds; ++i) {
        recognizer->startListening();
        Feed(recognizer, "S");
        recognizer->cancelRecognition();
      }
    });
    std::thread stopper([&] {
      for (int i = 0; i < kRounds; ++i) {
        recognizer->startListening();
        Feed(recognizer, "SS");
        recognizer->stopListening();
      }
    });
    canceller.join();
    stopper.join();
  }, std::chrono::seconds(120));

  // One thread again: a whole recognition still works.
  const int seen = listener.finals();
  RunBounded("a recognition after the two threads", [&] {
    recognizer->startListening();
    Feed(recognizer, "SSS");
    recognizer->stopListening();
  });
  EXPECT_EQ(listener.WaitForFinalAfter(seen), "steady");
  RunBounded("destroy", [&] { recognizer->destroy(); });
}

}  // namespace
