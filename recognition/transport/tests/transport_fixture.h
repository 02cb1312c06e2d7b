// Shared pieces of the transport build's tests: a listener that records what
// it is told, a clock the tests move by hand, PCM that the energy detector
// reads as speech or silence, and a fixture that runs recognitions through
// the voice transport stand-in and its recognition peer.
#ifndef ZR9ASR_TRANSPORT_TESTS_TRANSPORT_FIXTURE_H
#define ZR9ASR_TRANSPORT_TESTS_TRANSPORT_FIXTURE_H

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ISpeechRecognizer.h"
#include "SessionClock.h"
#include "dlog_testing.h"
#include "talvix_recognition_peer.h"
#include "talvix_testing.h"
#include "voice_activity_testing.h"

using Map = std::map<std::string, std::string>;

class RecordingListener : public RecognitionListener {
 public:
  struct Event {
    std::string kind;  // "begin", "end", "partial", "final", "error"
    Map map;
    std::string text;
  };

  void onBeginningOfSpeech() override { Add({"begin", {}, ""}); }
  void onEndOfSpeech() override { Add({"end", {}, ""}); }
  void onPartialResults(Map result) override { Add({"partial", result, ""}); }
  void onResults(Map result) override { Add({"final", result, ""}); }
  void onError(std::string text) override { Add({"error", {}, text}); }

  std::vector<Event> Events() {
    std::lock_guard<std::mutex> lock(mutex_);
    return events_;
  }
  std::vector<Event> Of(const std::string& kind) {
    std::vector<Event> result;
    for (auto& event : Events())
      if (event.kind == kind) result.push_back(event);
    return result;
  }
  // Waits until `count` events of `kind` arrived; false on time-out.
  bool WaitFor(const std::string& kind, size_t count = 1,
               std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] {
      size_t n = 0;
      for (auto& event : events_) n += event.kind == kind;
      return n >= count;
    });
  }
  void Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    events_.clear();
  }

 private:
  void Add(Event event) {
    std::lock_guard<std::mutex> lock(mutex_);
    events_.push_back(std::move(event));
    changed_.notify_all();
  }
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Event> events_;
};

// The clock of the session rules, moved by the tests.
inline std::atomic<std::time_t> gFakeNow{1700000000};
inline std::time_t FakeNow() { return gFakeNow.load(); }

// Waits for `predicate` with a deadline (for states no hook signals).
template <typename Predicate>
bool Eventually(Predicate predicate, std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!predicate()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

class TransportTest : public ::testing::Test {
 protected:
  static constexpr int kPacketBytes = 3200;  // 100 ms at 16000 Hz

  void SetUp() override {
    talvix_testing::Reset();
    voice_activity_testing::Reset();
    dlog_testing::Clear();
    gFakeNow = 1700000000;
    session_clock::setNowFunction(&FakeNow);
  }

  void TearDown() override {
    if (recognizer_ != nullptr) recognizer_->destroy();
    recognizer_ = nullptr;
    talvix_testing::ReleaseStalls();
    // Asynchronous opens and closes end by themselves and delete their instances.
    EXPECT_TRUE(Eventually([] { return talvix_testing::LiveClients() == 0; }))
        << talvix_testing::LiveClients() << " transport clients left";
    talvix_testing::Reset();
    session_clock::setNowFunction(nullptr);
  }

  std::shared_ptr<talvix_testing::RecognitionPeer> InstallPeer(
      std::vector<talvix_testing::RecognitionTurn> turns) {
    peer_ = std::make_shared<talvix_testing::RecognitionPeer>(std::move(turns));
    auto peer = peer_;
    talvix_testing::SetPeerFactory(1, [peer](const talvix_testing::ClientInfo&) { return peer; });
    return peer_;
  }

  static Config MakeConfig(const std::string& asrMode, const std::string& locale = "en-US") {
    Config config;
    config.setLocale(locale);
    config.setSamplingRate(16000);
    config.setIsEncodingRequired(true);
    config.setIsNoiseSeparationRequired(false);
    config.setIsSpeechDetectionRequired(true);
    config.setIsSpeechDetectionNotificationRequired(true);
    config.setEPDThresholdDuration(750);
    config.setASRMode(asrMode);
    config.setASRrampcode("dash_dict");
    config.setModelName("general");
    config.setUniqueDeviceIdentifier("device-1");
    config.setServerDetails("127.0.0.1", 5443, true, "/nonexistent/cert.pem", "", 8080, false);
    return config;
  }

  ISpeechRecognizer* Create(const Config& config) {
    recognizer_ = createSpeechRecognizerObject(config);
    recognizer_->setListener(&listener_);
    return recognizer_;
  }

  // Sends `speech` packets of a loud tone, then `silence` packets of zeros.
  void Speak(int speech, int silence) {
    std::vector<short> pcm(kPacketBytes / 2);
    for (int p = 0; p < speech + silence; ++p) {
      for (size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = p < speech ? static_cast<short>(8000 * std::sin(0.07 * (tone_++))) : 0;
      std::lock_guard<std::mutex> lock(host_);
      if (destroyedByCallback_) return;
      recognizer_->sendAudio(reinterpret_cast<unsigned char*>(pcm.data()), kPacketBytes, false);
    }
  }

  // Destroys the recognizer from inside a callback, as a host that guards its
  // handle does: Speak never feeds a recognizer destroyed meanwhile.
  void DestroyFromCallback() {
    std::lock_guard<std::mutex> lock(host_);
    recognizer_->destroy();
    destroyedByCallback_ = true;
  }

  // Waits until the peer has seen `count` requests with at least `packets`
  // packets in the last one.
  bool WaitForPackets(size_t count, int packets) {
    return peer_->WaitForRequests(
        [&](const std::vector<talvix_testing::RecognitionRequest>& requests) {
          return requests.size() >= count && requests[count - 1].packets >= packets;
        },
        std::chrono::seconds(20));
  }

  RecordingListener listener_;
  ISpeechRecognizer* recognizer_ = nullptr;
  std::shared_ptr<talvix_testing::RecognitionPeer> peer_;
  long tone_ = 0;
  std::mutex host_;
  bool destroyedByCallback_ = false;
};

inline talvix_testing::RecognitionTurn Final(const std::string& utterance, const std::string& itn) {
  talvix_testing::RecognitionTurn turn;
  turn.final = {{"utterance", utterance}, {"utterancetoken", utterance}, {"itn", itn}};
  return turn;
}

#endif  // ZR9ASR_TRANSPORT_TESTS_TRANSPORT_FIXTURE_H
