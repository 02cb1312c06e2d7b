// A host program that links the recognition library as outside callers do,
// destroys the recognizer from inside a listener callback (or from its own
// thread) and ends the process at once: with exit() or by returning from
// main. The process must end cleanly: the library finishes winding down
// before its own static objects go.
//
//   recognition_exit_host PORT CERT CALLBACK END
//     CALLBACK: begin   destroy in onBeginningOfSpeech (audio thread)
//               final   destroy in onResults (result thread)
//               error   destroy in onError (reader thread)
//               host    destroy on the host's thread once speech began
//     END:      exit | return
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "ISpeechRecognizer.h"
#include "test_audio.h"

namespace {

// The host's own state; never freed, so that nothing of the host goes while a
// library thread returns from a callback.
struct Host {
  std::mutex mutex;
  std::condition_variable changed;
  ISpeechRecognizer* recognizer = nullptr;
  RecognitionListener* listener = nullptr;
  bool destroyed = false;
  bool speechBegan = false;
  std::string destroyIn;

  void DestroyFrom(const char* callback) {
    if (destroyIn != callback) return;
    std::lock_guard<std::mutex> lock(mutex);
    if (destroyed) return;
    recognizer->destroy();
    destroyed = true;
    changed.notify_all();
  }
};

Host* gHost = new Host();

class HostListener : public RecognitionListener {
 public:
  void onBeginningOfSpeech() override {
    {
      std::lock_guard<std::mutex> lock(gHost->mutex);
      gHost->speechBegan = true;
      gHost->changed.notify_all();
    }
    gHost->DestroyFrom("begin");
  }
  void onResults(std::map<std::string, std::string>) override { gHost->DestroyFrom("final"); }
  void onError(std::string) override { gHost->DestroyFrom("error"); }
};

// Feeds `pattern` unless the recognizer was destroyed meanwhile.
void Feed(const std::string& pattern) {
  for (auto& packet : test_audio::Packets(pattern)) {
    std::lock_guard<std::mutex> lock(gHost->mutex);
    if (gHost->destroyed) return;
    gHost->recognizer->sendAudio(packet.data(), static_cast<unsigned>(packet.size()), false);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: %s PORT CERT CALLBACK END\n", argv[0]);
    return 2;
  }
  const int port = std::atoi(argv[1]);
  const std::string end = argv[4];
  gHost->destroyIn = argv[3];

  Config config;
  config.setLocale("en-US");
  config.setASRMode("stt.recognition.type.FREE");
  config.setServerDetails("127.0.0.1", port, true, argv[2], "", 8080, false);
  config.setIsEncodingRequired(true);
  config.setIsSpeechDetectionRequired(true);
  config.setIsSpeechDetectionNotificationRequired(true);
  config.setEPDThresholdDuration(750);
  gHost->recognizer = createSpeechRecognizerObject(config);
  gHost->listener = new HostListener();
  gHost->recognizer->setListener(gHost->listener);
  gHost->recognizer->startListening();
  Feed("SSSS");
  if (gHost->destroyIn == "final") {
    std::lock_guard<std::mutex> lock(gHost->mutex);
    if (!gHost->destroyed) gHost->recognizer->stopListening();
  }
  if (gHost->destroyIn == "host") {
    std::unique_lock<std::mutex> lock(gHost->mutex);
    gHost->changed.wait_for(lock, std::chrono::seconds(20), [] { return gHost->speechBegan; });
    gHost->recognizer->destroy();
    gHost->destroyed = true;
  }
  {
    std::unique_lock<std::mutex> lock(gHost->mutex);
    if (!gHost->changed.wait_for(lock, std::chrono::seconds(20), [] { return gHost->destroyed; })) {
      std::fprintf(stderr, "exit host: no destroy within 20 s\n");
      return 3;
    }
  }
  // At once, while the library's threads may still wind down.
  if (end == "exit") std::exit(0);
  return 0;
}
