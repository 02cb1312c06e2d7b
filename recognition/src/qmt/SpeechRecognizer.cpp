/*
 * Implements the process-wide recognizer. createSpeechRecognizer either makes the single instance
 * or re-targets it: when the settings differ it cancels the current inner OrvaneRecognizer and
 * swaps in a new one, keeping the same response handler and therefore the same listener. Each
 * caller operation takes mOpsMutex and forwards to the inner recognizer; create and destroy first
 * take gInstanceMutex. Start and cancel commands carry the inner recognizer's current generation.
 * A retiring inner recognizer gets its Config (and, on destroy, the response handler) to free on
 * its own command thread, and that std::thread is joined only after both locks are released.
 */
#include "SpeechRecognizer.h"

#include <cstring>
#include <memory>
#include <system_error>

#include "AsrLog.h"
#include "AsrResponseHandler.h"
#include "ListenerCall.h"
#include "OrvaneRecognizer.h"

namespace {

// Guards the process-wide instance: its creation, re-targeting and
// destruction. Taken before an instance's operations lock.
std::mutex gInstanceMutex;

}  // namespace

// The single instance; it is read and replaced only under gInstanceMutex, and destroy resets it to
// null when the instance being destroyed is this one.
SpeechRecognizer* SpeechRecognizer::mSpRecognizer = nullptr;

// The Config is taken by value, and the address of that local copy is passed on.
// createSpeechRecognizer keeps only config->copy() results, so the pointer never outlives this
// call.
ISpeechRecognizer* createSpeechRecognizerObject(Config config) {
  return SpeechRecognizer::createSpeechRecognizer(&config);
}

SpeechRecognizer* SpeechRecognizer::createSpeechRecognizer(Config* config) {
  ASR_LOGW("ASR SDK Version  : %s", "1.6.10");
  ASR_LOGW("ASR SDK REL DATE : %s", "2025 Jan 06");
  std::thread replaced;
  SpeechRecognizer* self = nullptr;
  {
    std::lock_guard<std::mutex> instanceLock(gInstanceMutex);
    // The first call builds the instance from a copy of config; every later call returns the same
    // object.
    if (mSpRecognizer == nullptr) {
      mSpRecognizer = new SpeechRecognizer(config);
      return mSpRecognizer;
    }
    self = mSpRecognizer;
    std::lock_guard<std::mutex> ops(self->mOpsMutex);
    // The instance is reused only when locale, ASR mode and server IP all compare equal. For
    // example, "en-US" against "en-US" only clears the stream instances, while "en-US" against
    // "ko-KR" takes the rebuild path below.
    if (self->mConfig->getLocale() == config->getLocale() &&
        self->mConfig->getASRMode() == config->getASRMode() &&
        self->mConfig->getServerIP() == config->getServerIP()) {
      ASR_LOGW("DeleteAllInstances for next session ");
      if (self->mRecognizer != nullptr) self->mRecognizer->DeleteAllInstances();
      return self;
    }
    ASR_LOGW("Locale before:[%s] ", self->mConfig->getLocale().c_str());
    ASR_LOGW("Locale after:[%s] ", config->getLocale().c_str());
    ASR_LOGW(" Cancel and Delete AllInstances for next session with new parameters");
    // The running recognition is aborted and its cancel command posted before the inner recognizer
    // is retired, so a session in progress ends as a cancel.
    self->cancelInner();
    if (self->mRecognizer != nullptr) {
      self->mRecognizer->DeleteAllInstances();
      ASR_LOGW("Deleting previous mRecognizer Instance");
      replaced = self->endInnerRecognizer(false);
    }
    delete self->mConfig;  // null once the replaced recognizer took it
    // The instance owns this copy; the caller's Config stays the caller's.
    self->mConfig = config->copy();
    ASR_LOGW("Creating new mRecognizer Instance");
    self->mRecognizer = new OrvaneRecognizer(self->mConfig);
    ASR_LOGW("New mRecognizer Instance is created");
    self->mRecognizer->setResponseHandler(self->mResponseHandler);
  }
  // The join happens outside both locks because the retired command thread may still be running a
  // listener callback that calls back into an operation and needs those locks.
  joinCommandThread(std::move(replaced));
  return self;
}

SpeechRecognizer::SpeechRecognizer(Config* config) : mConfig(config->copy()) {
  ASR_LOGW(": SpeechRecognizer() %p", static_cast<void*>(mConfig));
  mRecognizer = new OrvaneRecognizer(mConfig);
  mResponseHandler = new AsrResponseHandler();
  mRecognizer->setResponseHandler(mResponseHandler);
}

SpeechRecognizer::~SpeechRecognizer() {
  ASR_LOGW("~SpeechRecognizer() destruct");
  if (mRecognizer != nullptr) mRecognizer->setResponseHandler(nullptr);
  delete mConfig;
  delete mResponseHandler;
}

void SpeechRecognizer::setListener(RecognitionListener* listener) {
  mResponseHandler->setListener(listener);
}

void SpeechRecognizer::startListening() {
  ASR_LOGW("startListening() invoked");
  std::lock_guard<std::mutex> ops(mOpsMutex);
  if (mRecognizer == nullptr) {
    ASR_LOGW("mRecognizer is NULL");
    return;
  }
  ASR_LOGW("mRecognizer!=NULL proceeding and obj address is %p", static_cast<void*>(mRecognizer));
  // One generation number ties together the audio processing and the StartCmd; results tagged with
  // an older generation are dropped by the result thread.
  const int generation = mRecognizer->beginGeneration();
  mRecognizer->startProcessingAudio(mConfig, generation);
  mRecognizer->postCommand(new StartCmd(generation));
  mRecognizer->beginAudio();
}

void SpeechRecognizer::sendAudio(unsigned char* data, unsigned int length, bool flag) {
  // Even for length 0 at least one byte is allocated, so new[] never gets a zero size; a null data
  // pointer yields a node of length 0.
  unsigned char* copy = new unsigned char[length > 0 ? length : 1];
  if (length > 0 && data != nullptr) std::memcpy(copy, data, length);
  auto* node = new AudioBufferNode(copy, data != nullptr ? length : 0, flag);
  // The copy is made before taking the lock, so a large buffer is not copied while other
  // operations wait.
  std::lock_guard<std::mutex> ops(mOpsMutex);
  if (mRecognizer == nullptr) {
    delete node;
    return;
  }
  // Audio that comes while no recognition takes input (after a stop, an
  // error or a cancel) is dropped.
  mRecognizer->acceptCallerAudio(node);
}

void SpeechRecognizer::stopListening() {
  ASR_LOGW("stop listening called");
  {
    std::lock_guard<std::mutex> ops(mOpsMutex);
    if (mRecognizer != nullptr) mRecognizer->stopProcessingAudio();
  }
  ASR_LOGW("stop listening complete");
}

void SpeechRecognizer::cancelRecognition() {
  std::lock_guard<std::mutex> ops(mOpsMutex);
  cancelInner();
}

void SpeechRecognizer::cancelInner() {
  ASR_LOGW("cancel recognition called");
  if (mRecognizer != nullptr) {
    mRecognizer->abort();
    mRecognizer->postCommand(new CancelCmd(mRecognizer->generation()));
  }
  ASR_LOGW("cancel recognition complete");
}

std::thread SpeechRecognizer::endInnerRecognizer(bool destroying) {
  // mRecognizer is cleared first, so any operation that runs after this sees null and returns
  // early.
  OrvaneRecognizer* inner = mRecognizer;
  mRecognizer = nullptr;
  // Nothing of the recognizer reaches the listener any more, and every call
  // is cut, so its command thread ends without waiting for the network.
  inner->setResponseHandler(nullptr);
  inner->endGeneration();
  inner->halt();
  // It winds down with what it still reads and frees it with itself.
  if (destroying) {
    mResponseHandler->setListener(nullptr);
    inner->adopt(mConfig, mResponseHandler);
    mResponseHandler = nullptr;
  } else {
    inner->adopt(mConfig, nullptr);
  }
  mConfig = nullptr;
  ASR_LOGW("ASR::SpeechRecognizer()::destroy waiting for thread join");
  // end() may return a thread that is not joinable, namely when called from inside a listener
  // callback, where the thread is handed off instead of being returned for joining.
  std::thread commandThread = inner->end();
  if (!commandThread.joinable() && zr9asr::insideListenerCall())
    ASR_LOGW("ASR::SpeechRecognizer()::destroy inside a callback: the recognizer ends by itself");
  return commandThread;
}

void SpeechRecognizer::joinCommandThread(std::thread thread) {
  if (!thread.joinable()) return;
  try {
    thread.join();
  } catch (const std::system_error& e) {
    ASR_LOGE("ASR::SpeechRecognizer()::destroy thread join failed %d", e.code().value());
  }
}

void SpeechRecognizer::destroy() {
  ASR_LOGW("destroy called");
  std::thread commandThread;
  std::shared_ptr<zr9asr::ListenerGate> gate;
  {
    std::lock_guard<std::mutex> instanceLock(gInstanceMutex);
    // Clearing the slot under the instance lock lets a concurrent create build a fresh instance
    // instead of reusing this one.
    if (mSpRecognizer == this) mSpRecognizer = nullptr;
    std::lock_guard<std::mutex> ops(mOpsMutex);
    if (mResponseHandler != nullptr) gate = mResponseHandler->gate();
    if (mRecognizer != nullptr) commandThread = endInnerRecognizer(true);
  }
  // No callback enters the listener once destroy has returned: the gate
  // closes and the callbacks under way on other threads finish first.
  if (gate) gate->close();
  // Once it is joined, every thread of the recognizer has ended.
  joinCommandThread(std::move(commandThread));
  ASR_LOGW("ASR::SpeechRecognizer()::destroy mRecognizer thread deleted ");
  // The object frees itself, so the caller must not use its pointer after destroy returns.
  delete this;
}
