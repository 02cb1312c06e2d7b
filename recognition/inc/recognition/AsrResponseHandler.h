// Forwards every recognizer callback to the caller's RecognitionListener,
// on the thread that raised it. Callbacks raised while no listener is set,
// or once the gate is closed (destroy), are dropped; every callback passes
// the gate (ListenerCall.h).
#ifndef ZR9ASR_RECOGNITION_ASRRESPONSEHANDLER_H
#define ZR9ASR_RECOGNITION_ASRRESPONSEHANDLER_H

#include <atomic>
#include <memory>

// Through the include path: the transport build puts its own listener layout first.
#include <RecognitionListener.h>
#include "ListenerCall.h"
#include "ResponseHandler.h"

class AsrResponseHandler : public ResponseHandler {
 public:
  AsrResponseHandler() = default;

  void setListener(RecognitionListener* listener) { mListener.store(listener); }
  RecognitionListener* listener() const { return mListener.load(); }
  // The gate every callback passes; shared, so that a destroy can close it
  // (which waits, never under a lock a callback may take) whoever frees the
  // handler meanwhile.
  std::shared_ptr<zr9asr::ListenerGate> gate() const { return mGate; }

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
  template <typename Call>
  void callListener(Call&& call);

  std::atomic<RecognitionListener*> mListener{nullptr};
  const std::shared_ptr<zr9asr::ListenerGate> mGate = std::make_shared<zr9asr::ListenerGate>();
};

#endif  // ZR9ASR_RECOGNITION_ASRRESPONSEHANDLER_H
