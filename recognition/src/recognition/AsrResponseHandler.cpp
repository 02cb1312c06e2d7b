#include "AsrResponseHandler.h"

using ResultMap = std::map<std::string, std::string>;

void AsrResponseHandler::onReadyForSpeech(void* result) {
  RecognitionListener* l = mListener.load();
  if (l == nullptr) return;
  ResultMap copy;
  if (result != nullptr) copy = *static_cast<ResultMap*>(result);
  l->onReadyForSpeech(copy);
}

void AsrResponseHandler::onSpeechStarted() {
  if (RecognitionListener* l = mListener.load()) l->onBeginningOfSpeech();
}

void AsrResponseHandler::onSpeechEnded() {
  if (RecognitionListener* l = mListener.load()) l->onEndOfSpeech();
}

void AsrResponseHandler::onPartialResult(ResultMap result) {
  if (RecognitionListener* l = mListener.load()) l->onPartialResults(result);
}

void AsrResponseHandler::onResult(ResultMap result) {
  if (RecognitionListener* l = mListener.load()) l->onResults(result);
}

void AsrResponseHandler::onResult(void* result) {
#ifndef ZR9ASR_OLDER_LISTENER_LAYOUT
  if (RecognitionListener* l = mListener.load()) l->onResults(result);
#else
  (void)result;  // the transport build's listener layout has no such slot
#endif
}

void AsrResponseHandler::onError(std::string text) {
  if (RecognitionListener* l = mListener.load()) l->onError(text);
}

void AsrResponseHandler::onErrorString(std::string text) {
  if (RecognitionListener* l = mListener.load()) l->onErrorString(text);
}

void AsrResponseHandler::onRMSresult(int value) {
  if (RecognitionListener* l = mListener.load()) l->onRmsChanged(static_cast<float>(value));
}

void AsrResponseHandler::onBufferReceived(unsigned char* buffer) {
  if (RecognitionListener* l = mListener.load()) l->onBufferReceived(buffer);
}
