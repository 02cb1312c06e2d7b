// What the unload test's host program, its host module and its server
// library share: the listener, which the host makes (its code stays mapped
// when the module is unloaded, so a callback that returns after the unload
// returns into the host or the library, never into the module), and the
// entries of the module and of the server.
//
// The host program loads the server library (the voice transport stand-in's
// recognition peer, which plays the server in-process, and with it the
// transport library) and keeps it; then it dlopens the module (which links
// the transport build of the recognition library), calls unload_module_run
// with a scenario, dlcloses the module at once and lives on.
#ifndef ZR9ASR_TRANSPORT_TESTS_UNLOAD_SCENARIO_H
#define ZR9ASR_TRANSPORT_TESTS_UNLOAD_SCENARIO_H

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>

#include "ISpeechRecognizer.h"

class ScenarioListener : public RecognitionListener {
 public:
  enum class DestroyOn { kNever, kBeginningOfSpeech, kResults };

  explicit ScenarioListener(DestroyOn destroyOn) : destroyOn_(destroyOn) {}

  void onBeginningOfSpeech() override {
    Count(begins_);
    if (destroyOn_ == DestroyOn::kBeginningOfSpeech) DestroyHere();
  }
  void onResults(std::map<std::string, std::string>) override {
    Count(finals_);
    if (destroyOn_ == DestroyOn::kResults) DestroyHere();
  }
  void onError(std::string) override { Count(errors_); }

  // The recognizer the callbacks act on (set by the module).
  void Attach(ISpeechRecognizer* recognizer) {
    std::lock_guard<std::mutex> lock(mutex_);
    recognizer_ = recognizer;
  }

  // Hands the recognizer one packet of PCM unless a callback destroyed it;
  // false once it did.
  bool Feed(unsigned char* pcm, unsigned int bytes) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (destroyed_ || recognizer_ == nullptr) return false;
    recognizer_->sendAudio(pcm, bytes, false);
    return true;
  }

  bool WaitForFinal(std::chrono::milliseconds timeout) { return WaitUntil(timeout, [this] { return finals_ > 0; }); }
  bool WaitForDestroyed(std::chrono::milliseconds timeout) { return WaitUntil(timeout, [this] { return destroyed_; }); }
  int errors() {
    std::lock_guard<std::mutex> lock(mutex_);
    return errors_;
  }

 private:
  // destroy() from inside the callback, under the lock that Feed takes: no
  // packet is handed to a destroyed recognizer.
  void DestroyHere() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (destroyed_ || recognizer_ == nullptr) return;
    recognizer_->destroy();
    destroyed_ = true;
    changed_.notify_all();
  }
  void Count(int& counter) {
    std::lock_guard<std::mutex> lock(mutex_);
    ++counter;
    changed_.notify_all();
  }
  template <typename Predicate>
  bool WaitUntil(std::chrono::milliseconds timeout, Predicate predicate) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, timeout, predicate);
  }

  const DestroyOn destroyOn_;
  std::mutex mutex_;
  std::condition_variable changed_;
  ISpeechRecognizer* recognizer_ = nullptr;
  bool destroyed_ = false;
  int begins_ = 0;
  int finals_ = 0;
  int errors_ = 0;
};

// Results of unload_module_run.
enum ScenarioResult {
  kScenarioPassed = 0,
  kScenarioUnknown = 1,      // no such scenario
  kScenarioTimedOut = 2,     // an awaited event did not come
  kScenarioSlowDestroy = 3,  // destroy took a second or more
};

// The module's entry: runs `scenario` with the host's listener (made with
// the scenario's DestroyOn, see ScenarioDestroyOn).
extern "C" int unload_module_run(const char* scenario, ScenarioListener* listener);

// The server library's entries (unload_server.cc): a fresh recognition
// server for the transport, and the transport's release of stalled calls
// (the server answers the calls it held).
extern "C" void unload_server_start();
extern "C" void unload_server_release_stalls();

// When the listener of `scenario` destroys the recognizer.
inline ScenarioListener::DestroyOn ScenarioDestroyOn(const std::string& scenario) {
  if (scenario == "destroy-in-beginning-of-speech") return ScenarioListener::DestroyOn::kBeginningOfSpeech;
  if (scenario == "destroy-in-results") return ScenarioListener::DestroyOn::kResults;
  return ScenarioListener::DestroyOn::kNever;
}

#endif  // ZR9ASR_TRANSPORT_TESTS_UNLOAD_SCENARIO_H
