// The process-wide recognizer behind ISpeechRecognizer: owns its copy of the
// settings and the response handler, and drives the inner recognizer (whose
// own command thread deletes it after a DestroyCmd).
//
// Caller operations (create, start, stop, cancel, sendAudio, destroy) on the
// recognizer run one at a time, whichever host threads call them: each holds
// the recognizer's operations lock while it works on the inner recognizer;
// create and destroy also hold the lock of the process-wide instance, taken
// first. No operation waits for a library thread while it holds either lock
// (a listener callback may call any operation), and none raises a callback.
//
// An inner recognizer that goes (destroy, or a create with other settings)
// takes the settings it was made with (and, on destroy, the response
// handler) and frees them with itself on its command thread. The operation
// then joins that thread, after releasing the locks; from inside a listener
// callback it hands the thread to the library's wind-down owner instead
// (WindDown.h), which joins it before the library goes.
#ifndef ZR9ASR_QMT_SPEECHRECOGNIZER_H
#define ZR9ASR_QMT_SPEECHRECOGNIZER_H

#include <mutex>
#include <thread>

#include "ISpeechRecognizer.h"

class AsrResponseHandler;
class OrvaneRecognizer;

class SpeechRecognizer : public ISpeechRecognizer {
 public:
  // Returns the process-wide instance, making it or re-targeting it.
  static SpeechRecognizer* createSpeechRecognizer(Config* config);

  explicit SpeechRecognizer(Config* config);
  ~SpeechRecognizer() override;
  SpeechRecognizer(const SpeechRecognizer&) = delete;
  SpeechRecognizer& operator=(const SpeechRecognizer&) = delete;

  void setListener(RecognitionListener* listener) override;
  void startListening() override;
  void stopListening() override;
  void cancelRecognition() override;
  void sendAudio(unsigned char* data, unsigned int length, bool flag) override;
  void destroy() override;

  OrvaneRecognizer* innerRecognizer() const { return mRecognizer; }

 private:
  // cancelRecognition under the operations lock.
  void cancelInner();
  // Cuts the inner recognizer's calls, hands it its settings (and, when
  // `destroying`, the response handler) and posts it a DestroyCmd. Returns
  // its command thread for the caller to join once the locks are released;
  // inside a listener callback the thread goes to the wind-down owner and
  // nothing is returned. Under both locks.
  std::thread endInnerRecognizer(bool destroying);
  // Joins a command thread returned by endInnerRecognizer.
  static void joinCommandThread(std::thread thread);

  std::mutex mOpsMutex;  // the operations lock
  Config* mConfig;
  OrvaneRecognizer* mRecognizer;
  AsrResponseHandler* mResponseHandler;
  static SpeechRecognizer* mSpRecognizer;
};

#endif  // ZR9ASR_QMT_SPEECHRECOGNIZER_H
