// Library-internal route from the recognizer to the caller's listener.
#ifndef ZR9ASR_RECOGNITION_RESPONSEHANDLER_H
#define ZR9ASR_RECOGNITION_RESPONSEHANDLER_H

#include <map>
#include <string>

// The empty default bodies let a subclass override only the callbacks it forwards.
// AsrResponseHandler overrides neither onJAXO callback, so calling those through it does nothing.
class ResponseHandler {
 public:
  // Virtual, so deleting a handler through this base runs the subclass destructor.
  virtual ~ResponseHandler() = default;
  virtual void onReadyForSpeech(void*) {}
  virtual void onSpeechStarted() {}
  virtual void onSpeechEnded() {}
  virtual void onPartialResult(std::map<std::string, std::string>) {}
  virtual void onResult(std::map<std::string, std::string>) {}
  virtual void onResult(void*) {}
  virtual void onError(std::string) {}
  virtual void onErrorString(std::string) {}
  virtual void onRMSresult(int) {}
  virtual void onBufferReceived(unsigned char*) {}
  virtual void onJAXOAsrResult(std::string) {}
  virtual void onJAXOResult(std::string) {}
};

#endif  // ZR9ASR_RECOGNITION_RESPONSEHANDLER_H
