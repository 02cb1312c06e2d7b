// The caller's side of a recognition in the transport build: the older
// listener layout, without onResults(void*), onJAXOResult and onJAXOAsrResult.
// A listener built for the streaming build's layout does not fit it.
//
// The library raises onBeginningOfSpeech and onEndOfSpeech (audio thread,
// when "requireSpeechDetection" is set), onPartialResults (transport thread or
// result thread), onResults (result thread, the final of a recognition) and
// onError (transport thread, command thread or an asynchronous open thread).
// Result maps carry "utterance", "utterancetoken", "itn", "instanceId",
// "asrLatency", "startSeqNum" and, for finals, "framecount".
//
// Callbacks are raised without any lock of the library held: a callback may
// call any operation of the recognizer (ISpeechRecognizer.h), which returns
// at once. A callback that blocks holds up only its own thread's work, and a
// destroy on another thread, which waits for the callbacks under way: no
// callback enters the listener once destroy() has returned.
#ifndef ZR9ASR_TRANSPORT_RECOGNITIONLISTENER_H
#define ZR9ASR_TRANSPORT_RECOGNITIONLISTENER_H

#include <map>
#include <string>

#include "zr9asr_export.h"

class ZR9ASR_EXPORT RecognitionListener {
 public:
  virtual ~RecognitionListener() = default;
  virtual void onReadyForSpeech(std::map<std::string, std::string>) {}
  virtual void onBeginningOfSpeech() {}
  virtual void onRmsChanged(float) {}
  virtual void onEndOfSpeech() {}
  virtual void onPartialResults(std::map<std::string, std::string>) {}
  virtual void onResults(std::map<std::string, std::string>) {}
  virtual void onError(std::string) {}
  virtual void onErrorString(std::string) {}
  virtual void onBufferReceived(unsigned char*) {}
};

#endif  // ZR9ASR_TRANSPORT_RECOGNITIONLISTENER_H
