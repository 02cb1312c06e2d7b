#include "AsrResponseHandler.h"

#include "ListenerCall.h"

using ResultMap = std::map<std::string, std::string>;

namespace zr9asr {

namespace {
thread_local int tListenerCalls = 0;
}  // namespace

ListenerCallScope::ListenerCallScope() { ++tListenerCalls; }
ListenerCallScope::~ListenerCallScope() { --tListenerCalls; }
bool insideListenerCall() { return tListenerCalls > 0; }

}  // namespace zr9asr

using zr9asr::ListenerCallScope;

void AsrResponseHandler::onReadyForSpeech(void* result) {
  RecognitionListener* l = mListener.load();
  if (l == nullptr) return;
  ResultMap copy;
  if (result != nullptr) copy = *static_cast<ResultMap*>(result);
  ListenerCallScope scope;
  l->onReadyForSpeech(copy);
}

void AsrResponseHandler::onSpeechStarted() {
  if (RecognitionListener* l = mListener.load()) {
    ListenerCallScope scope;
    l->onBeginningOfSpeech();
  }
}

void AsrResponseHandler::onSpeechEnded() {
  if (RecognitionListener* l = mListener.load()) {
    ListenerCallScope scope;
    l->onEndOfSpeech();
  }
}

void AsrResponseHandler::onPartialResult(ResultMap result) {
  if (RecognitionListener* l = mListener.load()) {
    ListenerCallScope scope;
    l->onPartialResults(result);
  }
}

void AsrResponseHandler::onResult(ResultMap result) {
  if (RecognitionListener* l = mListener.load()) {
    ListenerCallScope scope;
    l->onResults(result);
  }
}

void AsrResponseHandler::onResult(void* result) {
#ifndef ZR9ASR_OLDER_LISTENER_LAYOUT
  if (RecognitionListener* l = mListener.load()) {
    ListenerCallScope scope;
    l->onResults(result);
  }
#else
  (void)result;  // the transport build's listener layout has no such slot
#endif
}

void AsrResponseHandler::onError(std::string text) {
  if (RecognitionListener* l = mListener.load()) {
    ListenerCallScope scope;
    l->onError(text);
  }
}

void AsrResponseHandler::onErrorString(std::string text) {
  if (RecognitionListener* l = mListener.load()) {
    ListenerCallScope scope;
    l->onErrorString(text);
  }
}

void AsrResponseHandler::onRMSresult(int value) {
  if (RecognitionListener* l = mListener.load()) {
    ListenerCallScope scope;
    l->onRmsChanged(static_cast<float>(value));
  }
}

void AsrResponseHandler::onBufferReceived(unsigned char* buffer) {
  if (RecognitionListener* l = mListener.load()) {
    ListenerCallScope scope;
    l->onBufferReceived(buffer);
  }
}
