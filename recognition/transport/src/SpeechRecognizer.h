// The transport build's process-wide recognizer behind ISpeechRecognizer:
// owns its copy of the settings and the response handler, and drives the
// inner recognizer, whose own command thread deletes it after a DestroyCmd.
//
// A later createSpeechRecognizerObject keeps the inner recognizer: with the
// same locale, recognition type and server address it renumbers the open
// transport sessions (current 1, next 2) and closes the others; with any of
// them changed it replaces the kept settings and closes every session, and
// the recognizer takes the new settings at the next startListening. Call it
// between recognitions.
//
// Caller operations (create, start, stop, cancel, sendAudio, destroy) on the
// recognizer run one at a time, whichever host threads call them: each holds
// the recognizer's operations lock while it works on the inner recognizer;
// create and destroy also hold the lock of the process-wide instance, taken
// first. No operation waits for a library thread while it holds either lock
// (a listener callback may call any operation), and none raises a callback.
//
// destroy hands the inner recognizer the settings and the response handler,
// which it frees with itself on its command thread, and joins that thread
// once the locks are released; from inside a listener callback it hands the
// thread to the library's wind-down owner instead (WindDown.h), which joins
// it before the library goes.
#ifndef ZR9ASR_TRANSPORT_SPEECHRECOGNIZER_H
#define ZR9ASR_TRANSPORT_SPEECHRECOGNIZER_H

#include <mutex>
#include <thread>
#include <vector>

#include "ISpeechRecognizer.h"

class AsrResponseHandler;
class OrvaneRecognizer;

class SpeechRecognizer : public ISpeechRecognizer {
 public:
  // Returns the process-wide instance, making it on the first call.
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
  // Cancels the running request, hands the inner recognizer the settings and
  // the response handler and posts it a DestroyCmd. Returns its command
  // thread for the caller to join once the locks are released; inside a
  // listener callback the thread goes to the wind-down owner and nothing is
  // returned. Under both locks.
  std::thread endInnerRecognizer();

  std::mutex mOpsMutex;  // the operations lock
  Config* mConfig;
  OrvaneRecognizer* mRecognizer;
  AsrResponseHandler* mResponseHandler;
  static SpeechRecognizer* mSpRecognizer;
};

#endif  // ZR9ASR_TRANSPORT_SPEECHRECOGNIZER_H
