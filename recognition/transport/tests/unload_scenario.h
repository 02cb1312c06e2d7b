// What the host programs (unload_host.cc, exit_host.cc), the host module
// and the server library share: the listeners, which a host program makes
// (their code stays mapped when the module is unloaded, so a callback that
// returns after the unload returns into the host or the library, never into
// the module), and the entries of the module and of the server.
//
// The unload host loads the server library (the voice transport stand-in's
// recognition peer, which plays the server in-process, and with it the
// transport library) and keeps it; then it dlopens the module (which links
// the transport build of the recognition library), calls unload_module_run
// with a scenario, dlcloses the module at once and lives on. The exit host
// links the same code and the library as an outside caller does, runs the
// scenario and ends the process at once.
#ifndef ZR9ASR_TRANSPORT_TESTS_UNLOAD_SCENARIO_H
#define ZR9ASR_TRANSPORT_TESTS_UNLOAD_SCENARIO_H

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "ISpeechRecognizer.h"

// Exit status of a host whose listener saw a callback enter after destroy()
// had returned.
constexpr int kLateCallbackExit = 9;

class ScenarioListener : public RecognitionListener {
 public:
  enum class DestroyOn { kNever, kBeginningOfSpeech, kResults, kError };

  explicit ScenarioListener(DestroyOn destroyOn) : destroyOn_(destroyOn) {}

  void onReadyForSpeech(std::map<std::string, std::string>) override { Enter("onReadyForSpeech"); }
  void onBeginningOfSpeech() override {
    Enter("onBeginningOfSpeech");
    Count(begins_);
    if (destroyOn_ == DestroyOn::kBeginningOfSpeech) Destroy(waitBeforeDestroy_.load());
  }
  void onRmsChanged(float) override { Enter("onRmsChanged"); }
  void onEndOfSpeech() override { Enter("onEndOfSpeech"); }
  void onPartialResults(std::map<std::string, std::string>) override { Enter("onPartialResults"); }
  void onResults(std::map<std::string, std::string>) override {
    Enter("onResults");
    Count(finals_);
    if (destroyOn_ == DestroyOn::kResults) Destroy(waitBeforeDestroy_.load());
  }
  void onError(std::string) override {
    Enter("onError");
    Count(errors_);
    if (destroyOn_ == DestroyOn::kError) Destroy(waitBeforeDestroy_.load());
  }
  void onErrorString(std::string) override { Enter("onErrorString"); }
  void onBufferReceived(unsigned char*) override { Enter("onBufferReceived"); }

  // The recognizer the callbacks act on (set by the module).
  void Attach(ISpeechRecognizer* recognizer) {
    std::lock_guard<std::mutex> lock(feedMutex_);
    recognizer_ = recognizer;
  }
  // How long the destroying callback spins before it destroys, in microseconds.
  void WaitBeforeDestroy(long microseconds) { waitBeforeDestroy_.store(microseconds); }

  // Hands the recognizer one packet of PCM unless it is being destroyed;
  // false once it is.
  bool Feed(unsigned char* pcm, unsigned int bytes) {
    std::lock_guard<std::mutex> lock(feedMutex_);
    if (claimed_.load() || recognizer_ == nullptr) return false;
    recognizer_->sendAudio(pcm, bytes, false);
    return true;
  }

  // destroy() on the calling thread (a callback's or the host's), once: the
  // first caller destroys, later ones return false at once. No lock that a
  // callback takes is held across destroy(), which may wait for the
  // callbacks under way on other threads. From here on a callback that
  // enters the listener ends the process with kLateCallbackExit.
  bool Destroy(long waitMicroseconds = 0) {
    if (claimed_.exchange(true)) return false;
    const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(waitMicroseconds);
    while (std::chrono::steady_clock::now() < until) {
    }
    {
      // Feed never hands a packet to a recognizer being destroyed.
      std::lock_guard<std::mutex> lock(feedMutex_);
      if (recognizer_ != nullptr) recognizer_->destroy();
      destroyReturned_.store(true);
    }
    std::lock_guard<std::mutex> lock(eventsMutex_);
    destroyed_ = true;
    changed_.notify_all();
    return true;
  }

  bool WaitForFinal(std::chrono::milliseconds timeout) { return WaitUntil(timeout, [this] { return finals_ > 0; }); }
  bool WaitForDestroyed(std::chrono::milliseconds timeout) { return WaitUntil(timeout, [this] { return destroyed_; }); }
  // Waits until the recognizer is destroyed or an error came; false on time-out.
  bool WaitForDestroyedOrError(std::chrono::milliseconds timeout) {
    return WaitUntil(timeout, [this] { return destroyed_ || errors_ > 0; });
  }
  int errors() {
    std::lock_guard<std::mutex> lock(eventsMutex_);
    return errors_;
  }
  int begins() {
    std::lock_guard<std::mutex> lock(eventsMutex_);
    return begins_;
  }

 private:
  // Every callback's first step. The flag is set right after destroy()
  // returned, so a callback that finds it set entered after that.
  void Enter(const char* callback) {
    if (!destroyReturned_.load()) return;
    char line[160];
    const int n = std::snprintf(line, sizeof line, "host listener: %s entered after destroy() returned\n", callback);
    if (n > 0) (void)!write(STDERR_FILENO, line, static_cast<size_t>(n));
    _exit(kLateCallbackExit);
  }
  void Count(int& counter) {
    std::lock_guard<std::mutex> lock(eventsMutex_);
    ++counter;
    changed_.notify_all();
  }
  template <typename Predicate>
  bool WaitUntil(std::chrono::milliseconds timeout, Predicate predicate) {
    std::unique_lock<std::mutex> lock(eventsMutex_);
    return changed_.wait_for(lock, timeout, predicate);
  }

  const DestroyOn destroyOn_;
  std::atomic<long> waitBeforeDestroy_{0};
  std::atomic<bool> claimed_{false};          // a destroy began (or is about to)
  std::atomic<bool> destroyReturned_{false};  // ... and returned
  std::mutex feedMutex_;                      // Feed against the destroy
  ISpeechRecognizer* recognizer_ = nullptr;   // under feedMutex_
  std::mutex eventsMutex_;                    // never held across a call of the library
  std::condition_variable changed_;
  bool destroyed_ = false;
  int begins_ = 0;
  int finals_ = 0;
  int errors_ = 0;
};

// Listeners a host program hands the module: one per recognizer that the
// scenario makes, each living as long as the host's round.
constexpr int kScenarioListeners = 24;

// Results of unload_module_run.
enum ScenarioResult {
  kScenarioPassed = 0,
  kScenarioUnknown = 1,      // no such scenario
  kScenarioTimedOut = 2,     // an awaited event did not come
  kScenarioSlowDestroy = 3,  // destroy took a second or more
};

// The module's entry: runs `scenario` with the host's listeners (made with
// the scenario's DestroyOn, see ScenarioDestroyOn).
extern "C" int unload_module_run(const char* scenario, ScenarioListener* const* listeners, int count);

// The server library's entries (unload_server.cc): a fresh recognition
// server for the transport, and the transport's release of stalled calls
// (the server answers the calls it held).
extern "C" void unload_server_start();
extern "C" void unload_server_release_stalls();

// When the listeners of `scenario` destroy the recognizer.
inline ScenarioListener::DestroyOn ScenarioDestroyOn(const std::string& scenario) {
  if (scenario.rfind("destroy-in-beginning-of-speech", 0) == 0) return ScenarioListener::DestroyOn::kBeginningOfSpeech;
  if (scenario == "destroy-in-results") return ScenarioListener::DestroyOn::kResults;
  if (scenario.rfind("destroy-in-error", 0) == 0) return ScenarioListener::DestroyOn::kError;
  return ScenarioListener::DestroyOn::kNever;
}

#endif  // ZR9ASR_TRANSPORT_TESTS_UNLOAD_SCENARIO_H
