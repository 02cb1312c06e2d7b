// A host program that links the recognition library as outside callers do
// and runs several recognizers one after the other in one process, then
// returns from main at once after a destroy from inside a callback:
//
//   1. a recognizer whose service never finishes its TLS handshake, destroyed
//      inside onBeginningOfSpeech (its command thread is wound down before
//      any stream of the process was prepared);
//   2. one whole recognition against the loopback service, stopped, its
//      final awaited, and destroyed on the host's own thread;
//   3. a new recognizer whose command thread still opens its stream when the
//      host, inside onBeginningOfSpeech, works HOLD_MS on its own and then
//      destroys it; main returns as soon as it sees the destroy done.
//
// With AFTER "linger", a round runs before the last one in which the host
// destroys the recognizer inside onBeginningOfSpeech while the service
// answers every audio packet with a partial result (so the reader thread is
// delivering one when the destroy returns), and after the last destroy the
// host waits a little for callbacks that should not come any more before it
// returns.
//
// Every callback checks on entry whether the destroy of its own recognizer
// has returned; the host prints how many did, and fails when any did.
//
//   recognition_exit_sequence_host SILENT_PORT SERVER_PORT CHATTY_PORT CERT HOLD_MS LAST AFTER
//     SILENT_PORT  a listener that never answers (round 1)
//     SERVER_PORT  the loopback service: Ready at the Init, a final at the end flag
//     CHATTY_PORT  the loopback service: Ready, then a partial for every audio packet
//     LAST         server | silent: where the last recognizer points
//     AFTER        return | linger
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "ISpeechRecognizer.h"
#include "test_audio.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::chrono::seconds kStepDeadline{20};
// How long the host waits after the last destroy for a callback that should
// not come.
constexpr std::chrono::milliseconds kLateCallbackWait{100};
// Partials the chatty round waits for (inside onBeginningOfSpeech, at most
// kPartialsWait) before it destroys the recognizer.
constexpr int kPartialsBeforeDestroy = 3;
constexpr std::chrono::seconds kPartialsWait{10};

enum class DestroyIn { kNothing, kBeginningOfSpeech };

class RoundListener;

// The host's own state; never freed, so that nothing of the host goes while
// a library thread returns from a callback (or enters one it should not).
struct Host {
  // Held around every call into a recognizer, so that none overlaps its
  // destroy. Callbacks take it only to destroy, never while the destroy
  // might wait for them.
  std::mutex ops;
  // Guards what the callbacks tell the host; a callback holds it only
  // briefly, never while it calls into the library.
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<RoundListener*> rounds;  // every round's listener, kept to the end
  std::atomic<int> lateCallbacks{0};
  std::string lateNames;  // under mutex
  std::string problems;   // under mutex: what else went wrong
};

Host* gHost = new Host();

// One recognizer's listener and what the host knows of that recognizer.
// Each round has a listener of its own (never freed), so a callback that
// enters a listener after its own recognizer's destroy returned counts even
// when a later round is under way.
class RoundListener : public RecognitionListener {
 public:
  RoundListener(const char* name, DestroyIn destroyIn, int holdMs, int partialsFirst)
      : name_(name), destroyIn_(destroyIn), holdMs_(holdMs), partialsFirst_(partialsFirst) {}

  ISpeechRecognizer* recognizer = nullptr;  // set before the start; gone after the destroy
  bool destroyed = false;                   // set under both host locks
  bool gotResults = false;                  // under gHost->mutex
  int partials = 0;                         // under gHost->mutex
  std::string error;                        // under gHost->mutex: the first onError's text

  // Destroys the recognizer, on the host's thread or inside a callback; the
  // callbacks' lock is not held, as the destroy may wait for the library's
  // threads, which may be entering a callback of this listener.
  void Destroy() {
    std::lock_guard<std::mutex> ops(gHost->ops);
    recognizer->destroy();
    destroyReturned_.store(true);
    std::lock_guard<std::mutex> lock(gHost->mutex);
    destroyed = true;
    recognizer = nullptr;
    gHost->changed.notify_all();
  }

  // Feeds `pattern` packet by packet, unless the recognizer was destroyed
  // meanwhile.
  void Feed(const std::string& pattern) {
    for (auto& packet : test_audio::Packets(pattern)) {
      std::lock_guard<std::mutex> ops(gHost->ops);
      if (destroyed) return;
      recognizer->sendAudio(packet.data(), static_cast<unsigned>(packet.size()), false);
    }
  }

  void StopUnlessDestroyed() {
    std::lock_guard<std::mutex> ops(gHost->ops);
    if (!destroyed) recognizer->stopListening();
  }

  // Waits for `done` (checked under the host lock); false at the deadline.
  template <typename Predicate>
  bool WaitFor(Predicate done, std::chrono::milliseconds deadline = kStepDeadline) {
    std::unique_lock<std::mutex> lock(gHost->mutex);
    return gHost->changed.wait_for(lock, deadline, done);
  }

  void onReadyForSpeech(std::map<std::string, std::string>) override { Enter("onReadyForSpeech"); }
  void onBeginningOfSpeech() override {
    if (!Enter("onBeginningOfSpeech") || destroyIn_ != DestroyIn::kBeginningOfSpeech) return;
    if (partialsFirst_ > 0) {
      // The service keeps answering the packets already sent meanwhile.
      std::unique_lock<std::mutex> lock(gHost->mutex);
      if (!gHost->changed.wait_for(lock, kPartialsWait,
                                   [this] { return partials >= partialsFirst_; })) {
        gHost->problems += std::string(" ") + name_ + ": too few partials before the destroy;";
      }
    }
    // The host's own work on the audio thread, while the library's command
    // thread goes on with what it was doing.
    const auto until = Clock::now() + std::chrono::milliseconds(holdMs_);
    while (Clock::now() < until) {
    }
    Destroy();
  }
  void onRmsChanged(float) override { Enter("onRmsChanged"); }
  void onEndOfSpeech() override { Enter("onEndOfSpeech"); }
  void onPartialResults(std::map<std::string, std::string>) override {
    if (!Enter("onPartialResults")) return;
    std::lock_guard<std::mutex> lock(gHost->mutex);
    ++partials;
    gHost->changed.notify_all();
  }
  void onResults(std::map<std::string, std::string>) override {
    if (!Enter("onResults")) return;
    std::lock_guard<std::mutex> lock(gHost->mutex);
    gotResults = true;
    gHost->changed.notify_all();
  }
  void onResults(void*) override { Enter("onResults(void*)"); }
  void onError(std::string text) override {
    if (!Enter("onError")) return;
    std::lock_guard<std::mutex> lock(gHost->mutex);
    if (error.empty()) error = "onError: " + text;
    gHost->changed.notify_all();
  }
  void onErrorString(std::string) override { Enter("onErrorString"); }
  void onBufferReceived(unsigned char*) override { Enter("onBufferReceived"); }
  void onJAXOResult(std::string) override { Enter("onJAXOResult"); }
  void onJAXOAsrResult(std::string) override { Enter("onJAXOAsrResult"); }

 private:
  // False (and counted) when the callback enters after the destroy of this
  // listener's recognizer returned.
  bool Enter(const char* callback) {
    if (!destroyReturned_.load()) return true;
    gHost->lateCallbacks.fetch_add(1);
    std::lock_guard<std::mutex> lock(gHost->mutex);
    gHost->lateNames += std::string(" ") + name_ + ":" + callback;
    gHost->changed.notify_all();
    return false;
  }

  const char* name_;
  const DestroyIn destroyIn_;
  const int holdMs_;
  const int partialsFirst_;
  std::atomic<bool> destroyReturned_{false};
};

Config ConfigFor(int port, const std::string& certPath, const char* recognitionType) {
  Config config;
  config.setLocale("en-US");
  config.setASRMode(recognitionType);
  config.setServerDetails("127.0.0.1", port, true, certPath, "", 8080, false);
  config.setIsEncodingRequired(true);
  config.setIsSpeechDetectionRequired(true);
  config.setIsSpeechDetectionNotificationRequired(true);
  config.setEPDThresholdDuration(750);
  return config;
}

RoundListener* Begin(const Config& config, RoundListener* listener) {
  gHost->rounds.push_back(listener);
  listener->recognizer = createSpeechRecognizerObject(config);
  listener->recognizer->setListener(listener);
  listener->recognizer->startListening();
  return listener;
}

// Waits for the destroy from inside a callback to be done.
bool AwaitDestroy(RoundListener* round, const char* name) {
  if (round->WaitFor([round] { return round->destroyed; })) return true;
  std::fprintf(stderr, "exit sequence host: %s: no destroy within %lld s\n", name,
               static_cast<long long>(kStepDeadline.count()));
  return false;
}

// Gives callbacks that should not come any more a short time to show up.
void AwaitLateCallback() {
  std::unique_lock<std::mutex> lock(gHost->mutex);
  gHost->changed.wait_for(lock, kLateCallbackWait, [] { return gHost->lateCallbacks.load() > 0; });
}

int Report() {
  const int late = gHost->lateCallbacks.load();
  std::printf("late callbacks: %d\n", late);
  std::lock_guard<std::mutex> lock(gHost->mutex);
  if (!gHost->problems.empty()) {
    std::fprintf(stderr, "exit sequence host:%s\n", gHost->problems.c_str());
    return 4;
  }
  if (late == 0) return 0;
  std::fprintf(stderr, "exit sequence host: callbacks after destroy returned:%s\n",
               gHost->lateNames.c_str());
  return 4;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 8) {
    std::fprintf(stderr,
                 "usage: %s SILENT_PORT SERVER_PORT CHATTY_PORT CERT HOLD_MS server|silent "
                 "return|linger\n",
                 argv[0]);
    return 2;
  }
  const int silentPort = std::atoi(argv[1]);
  const int serverPort = std::atoi(argv[2]);
  const int chattyPort = std::atoi(argv[3]);
  const std::string cert = argv[4];
  const int holdMs = std::atoi(argv[5]);
  const bool lastToSilent = std::string(argv[6]) == "silent";
  const bool linger = std::string(argv[7]) == "linger";

  // 1. Destroyed inside onBeginningOfSpeech while the handshake hangs.
  RoundListener* stalled = Begin(ConfigFor(silentPort, cert, "stt.recognition.type.FREE"),
                                 new RoundListener("stalled", DestroyIn::kBeginningOfSpeech, 0, 0));
  stalled->Feed("SSSS");
  if (!AwaitDestroy(stalled, "stalled")) return 3;

  // 2. A whole recognition, destroyed on the host's thread.
  RoundListener* whole = Begin(ConfigFor(serverPort, cert, "stt.recognition.type.FREE"),
                               new RoundListener("whole", DestroyIn::kNothing, 0, 0));
  whole->Feed("SSSS");
  whole->StopUnlessDestroyed();
  if (!whole->WaitFor([whole] { return whole->gotResults || !whole->error.empty(); }) ||
      !whole->gotResults) {
    std::fprintf(stderr, "exit sequence host: whole: no onResults (%s)\n", whole->error.c_str());
    return 3;
  }
  whole->Destroy();

  // Destroyed inside onBeginningOfSpeech while partials keep coming; a late
  // one counts whenever it comes, also during the last round.
  if (linger) {
    RoundListener* chatty = Begin(
        ConfigFor(chattyPort, cert, "stt.recognition.type.FREE.PARTIAL"),
        new RoundListener("chatty", DestroyIn::kBeginningOfSpeech, 0, kPartialsBeforeDestroy));
    chatty->Feed(std::string(30, '.') + "SSSS");
    if (!AwaitDestroy(chatty, "chatty")) return 3;
  }

  // 3. Destroyed inside onBeginningOfSpeech after the host's own work, while
  // the command thread still opens the stream.
  RoundListener* last =
      Begin(ConfigFor(lastToSilent ? silentPort : serverPort, cert, "stt.recognition.type.FREE"),
            new RoundListener("last", DestroyIn::kBeginningOfSpeech, holdMs, 0));
  last->Feed("SSSS");
  if (!AwaitDestroy(last, "last")) return 3;
  if (linger) AwaitLateCallback();
  // At once, while the library's threads may still wind down.
  return Report();
}
