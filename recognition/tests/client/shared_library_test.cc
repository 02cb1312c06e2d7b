// The shared library as its users link it: a recognition through the
// exported factory and interface only.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <string>

#include "ISpeechRecognizer.h"
#include "loopback_asr_server.h"
#include "test_audio.h"
#include "test_certificate.h"

namespace {

// Ends the wait on whichever of onResults or onError comes first and keeps what it carried. The
// test reads those values only after Wait has returned under the same lock.
class FinalListener : public RecognitionListener {
 public:
  void onResults(std::map<std::string, std::string> result) override {
    std::lock_guard<std::mutex> lock(mutex_);
    // operator[] on this copy yields an empty string when the result has no "utterance".
    utterance_ = result["utterance"];
    done_ = true;
    cond_.notify_all();
  }
  void onError(std::string text) override {
    std::lock_guard<std::mutex> lock(mutex_);
    error_ = text;
    done_ = true;
    cond_.notify_all();
  }
  bool Wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    // Twenty seconds bounds a recognition that never answers, and Wait returns false in that case.
    return cond_.wait_for(lock, std::chrono::seconds(20), [this] { return done_; });
  }
  std::string utterance_, error_;

 private:
  std::mutex mutex_;
  std::condition_variable cond_;
  bool done_ = false;
};

TEST(SharedLibraryTest, RecognizesThroughTheExportedInterface) {
  std::string error;
  auto cert = loopback_asr::TestCertificate::Create(&error);
  ASSERT_TRUE(cert) << error;
  loopback_asr::LoopbackAsrServer server({cert->certPath(), cert->keyPath()});
  loopback_asr::CallPlan plan;
  // The server's plan answers the end of the stream with the final "exported".
  plan.At(loopback_asr::Trigger::kEnd).Final("exported", "0_to_10");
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
  recognizer->startListening();
  // Three 100-ms tone packets, loud enough for the energy detector to treat them as speech.
  for (auto& packet : test_audio::Packets("SSS"))
    recognizer->sendAudio(packet.data(), static_cast<unsigned>(packet.size()), false);
  recognizer->stopListening();
  ASSERT_TRUE(listener.Wait());
  EXPECT_EQ(listener.utterance_, "exported");
  // An error arriving before the results would end the wait with an empty utterance, so this check
  // and the one above would both fail.
  EXPECT_EQ(listener.error_, "");
  // The recognizer is released through the interface's own destroy.
  recognizer->destroy();
}

}  // namespace
