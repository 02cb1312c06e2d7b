// The caller's side of a recognition: callbacks that the recognition client
// raises on its own threads (the audio thread, the stream readers and the
// result thread). Every callback has an empty default; the caller overrides
// those it needs and keeps the listener alive until destroy() has returned.
//
// The library raises onBeginningOfSpeech, onEndOfSpeech, onPartialResults,
// onResults (map) and onError. Result maps carry the keys "utterance",
// "utterancetoken", "itn" (word timings, "start_to_end" pairs) and
// "startSeqNum".
//
// Callbacks are raised without any lock of the library held: a callback may
// call any operation of the recognizer (ISpeechRecognizer.h), which returns
// at once. A callback that blocks holds up only its own thread's work, and a
// destroy on another thread, which waits for the callbacks under way: no
// callback enters the listener once destroy() has returned.
#ifndef ZR9ASR_RECOGNITION_RECOGNITIONLISTENER_H
#define ZR9ASR_RECOGNITION_RECOGNITIONLISTENER_H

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
  virtual void onResults(void*) {}
  virtual void onError(std::string) {}
  virtual void onErrorString(std::string) {}
  virtual void onBufferReceived(unsigned char*) {}
  virtual void onJAXOResult(std::string) {}
  virtual void onJAXOAsrResult(std::string) {}
};

#endif  // ZR9ASR_RECOGNITION_RECOGNITIONLISTENER_H
