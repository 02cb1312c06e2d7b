/*
 * Forwards recognition events to the registered RecognitionListener through one path: callListener
 * enters the ListenerGate, loads the current listener and counts the calling thread as inside a
 * listener call while the call runs. Closing the gate stops new calls and waits for calls that
 * other threads have under way. The thread-local count lets insideListenerCall tell code whether
 * it runs inside a listener callback.
 */
#include "AsrResponseHandler.h"

#include <algorithm>

using ResultMap = std::map<std::string, std::string>;

namespace zr9asr {

namespace {
// Counts this thread's nested listener calls only: a callback that triggers another raises it to
// 2, and it falls back to 0 when both return.
thread_local int tListenerCalls = 0;
}  // namespace

ListenerCallScope::ListenerCallScope() { ++tListenerCalls; }
ListenerCallScope::~ListenerCallScope() { --tListenerCalls; }
bool insideListenerCall() { return tListenerCalls > 0; }

bool ListenerGate::enter() {
  std::lock_guard<std::mutex> lock(mMutex);
  if (mClosed) return false;
  // One entry per entry into the gate, so a thread appears more than once when its calls nest.
  mInside.push_back(std::this_thread::get_id());
  return true;
}

void ListenerGate::leave() {
  {
    std::lock_guard<std::mutex> lock(mMutex);
    auto it = std::find(mInside.begin(), mInside.end(), std::this_thread::get_id());
    if (it != mInside.end()) mInside.erase(it);
  }
  mLeft.notify_all();
}

void ListenerGate::close() {
  std::unique_lock<std::mutex> lock(mMutex);
  mClosed = true;
  const std::thread::id self = std::this_thread::get_id();
  // The closing thread's own calls are not waited for, so a close from inside a listener call does
  // not wait on itself; with threads A and B inside, a close on A returns once B has left.
  mLeft.wait(lock, [this, self] {
    return std::all_of(mInside.begin(), mInside.end(),
                       [self](std::thread::id inside) { return inside == self; });
  });
}

}  // namespace zr9asr

template <typename Call>
void AsrResponseHandler::callListener(Call&& call) {
  zr9asr::ListenerPass pass(*mGate);
  if (!pass.entered()) return;
  RecognitionListener* l = mListener.load();
  if (l == nullptr) return;
  zr9asr::ListenerCallScope scope;
  call(l);
}

void AsrResponseHandler::onReadyForSpeech(void* result) {
  ResultMap copy;
  // The listener gets its own copy, and a null result gives it an empty map.
  if (result != nullptr) copy = *static_cast<ResultMap*>(result);
  callListener([&](RecognitionListener* l) { l->onReadyForSpeech(copy); });
}

void AsrResponseHandler::onSpeechStarted() {
  callListener([](RecognitionListener* l) { l->onBeginningOfSpeech(); });
}

void AsrResponseHandler::onSpeechEnded() {
  callListener([](RecognitionListener* l) { l->onEndOfSpeech(); });
}

void AsrResponseHandler::onPartialResult(ResultMap result) {
  callListener([&](RecognitionListener* l) { l->onPartialResults(result); });
}

void AsrResponseHandler::onResult(ResultMap result) {
  callListener([&](RecognitionListener* l) { l->onResults(result); });
}

void AsrResponseHandler::onResult(void* result) {
#ifndef ZR9ASR_OLDER_LISTENER_LAYOUT
  callListener([&](RecognitionListener* l) { l->onResults(result); });
#else
  (void)result;  // the transport build's listener layout has no such slot
#endif
}

void AsrResponseHandler::onError(std::string text) {
  callListener([&](RecognitionListener* l) { l->onError(text); });
}

void AsrResponseHandler::onErrorString(std::string text) {
  callListener([&](RecognitionListener* l) { l->onErrorString(text); });
}

void AsrResponseHandler::onRMSresult(int value) {
  callListener([&](RecognitionListener* l) { l->onRmsChanged(static_cast<float>(value)); });
}

void AsrResponseHandler::onBufferReceived(unsigned char* buffer) {
  callListener([&](RecognitionListener* l) { l->onBufferReceived(buffer); });
}
