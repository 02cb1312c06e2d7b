// Forwards every recognizer callback to the caller's RecognitionListener,
// on the thread that raised it. Callbacks raised while no listener is set
// are dropped.
#ifndef ZR9ASR_RECOGNITION_ASRRESPONSEHANDLER_H
#define ZR9ASR_RECOGNITION_ASRRESPONSEHANDLER_H

#include <atomic>

// Through the include path: the transport build puts its own listener layout first.
#include <RecognitionListener.h>
#include "ResponseHandler.h"

class AsrResponseHandler : public ResponseHandler {
 public:
  AsrResponseHandler() = default;

  void setListener(RecognitionListener* listener) { mListener.store(listener); }
  RecognitionListener* listener() const { return mListener.load(); }

  void onReadyForSpeech(void* result) override;
  void onSpeechStarted() override;
  void onSpeechEnded() override;
  void onPartialResult(std::map<std::string, std::string> result) override;
  void onResult(std::map<std::string, std::string> result) override;
  void onResult(void* result) override;
  void onError(std::string text) override;
  void onErrorString(std::string text) override;
  void onRMSresult(int value) override;
  void onBufferReceived(unsigned char* buffer) override;

 private:
  std::atomic<RecognitionListener*> mListener{nullptr};
};

#endif  // ZR9ASR_RECOGNITION_ASRRESPONSEHANDLER_H
