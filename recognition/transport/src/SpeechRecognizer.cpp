#include "SpeechRecognizer.h"

#include <cstring>
#include <memory>
#include <system_error>
#include <thread>

#include "AsrResponseHandler.h"
#include "ListenerCall.h"
#include "OrvaneRecognizer.h"
#include "ShlLog.h"

namespace {

constexpr char kTag[] = "ASR::SpeechRecognizer";

// Guards the process-wide instance: its creation, re-targeting and
// destruction. Taken before an instance's operations lock.
std::mutex gInstanceMutex;

}  // namespace

SpeechRecognizer* SpeechRecognizer::mSpRecognizer = nullptr;

ISpeechRecognizer* createSpeechRecognizerObject(Config config) {
  return SpeechRecognizer::createSpeechRecognizer(&config);
}

SpeechRecognizer* SpeechRecognizer::createSpeechRecognizer(Config* config) {
  TLOG(kTag, "ASR SDK Version  : %s", "3.0.12");
  TLOG(kTag, "ASR SDK REL DATE : %s", "2018 AUG 08");
  std::lock_guard<std::mutex> instanceLock(gInstanceMutex);
  if (mSpRecognizer == nullptr) {
    mSpRecognizer = new SpeechRecognizer(config);
    return mSpRecognizer;
  }
  SpeechRecognizer* self = mSpRecognizer;
  std::lock_guard<std::mutex> ops(self->mOpsMutex);
  if (self->mConfig->getLocale() == config->getLocale() &&
      self->mConfig->getASRMode() == config->getASRMode() &&
      self->mConfig->getServerIP() == config->getServerIP()) {
    TLOG("OrvaneRecognizer", "ResetAllInstances locale ");
    if (self->mRecognizer != nullptr) self->mRecognizer->ResetAllInstances();
    return self;
  }
  TLOG(kTag, "DeleteAllInstances locale before:[%s] ", self->mConfig->getLocale().c_str());
  TLOG(kTag, ": DeleteAllInstances() %p", static_cast<void*>(self->mConfig));
  // The recognizer may read the replaced settings until its command thread
  // has let go of every session made with them.
  if (self->mRecognizer != nullptr) {
    self->mRecognizer->retireConfig(self->mConfig);
  } else {
    delete self->mConfig;
  }
  self->mConfig = config->copy();
  TLOG(kTag, ": DeleteAllInstances() %p", static_cast<void*>(self->mConfig));
  TLOG(kTag, "DeleteAllInstances locale after:[%s] ", self->mConfig->getLocale().c_str());
  if (self->mRecognizer != nullptr) self->mRecognizer->DeleteAllInstances();
  return self;
}

SpeechRecognizer::SpeechRecognizer(Config* config) : mConfig(config->copy()) {
  TLOG(kTag, ": SpeechRecognizer() %p", static_cast<void*>(mConfig));
  mRecognizer = new OrvaneRecognizer(mConfig);
  mResponseHandler = new AsrResponseHandler();
  mRecognizer->setResponseHandler(mResponseHandler);
}

SpeechRecognizer::~SpeechRecognizer() {
  TLOG(kTag, "~SpeechRecognizer() destruct");
  if (mRecognizer != nullptr) mRecognizer->setResponseHandler(nullptr);
  delete mConfig;
  delete mResponseHandler;
}

void SpeechRecognizer::setListener(RecognitionListener* listener) {
  mResponseHandler->setListener(listener);
}

void SpeechRecognizer::startListening() {
  TLOG(kTag, "startListening() invoked");
  std::lock_guard<std::mutex> ops(mOpsMutex);
  if (mRecognizer == nullptr) {
    TLOG(kTag, "mRecognizer is NULL");
    return;
  }
  TLOG(kTag, "mRecognizer!=NULL proceeding and obj address is %p", static_cast<void*>(mRecognizer));
  const int generation = mRecognizer->beginGeneration();
  mRecognizer->startProcessingAudio(mConfig, generation);
  mRecognizer->postCommand(new StartCmd(generation));
  mRecognizer->beginAudio();
}

void SpeechRecognizer::stopListening() {
  std::lock_guard<std::mutex> ops(mOpsMutex);
  if (mRecognizer != nullptr) mRecognizer->stopProcessingAudio();
}

void SpeechRecognizer::cancelRecognition() {
  SHL_Log::shl_log_print(SHL_LOG_INFO, "ASR::SpeechRecognizercheck", "cancel recognition called");
  std::lock_guard<std::mutex> ops(mOpsMutex);
  if (mRecognizer == nullptr) return;
  mRecognizer->abort();
  mRecognizer->postCommand(new CancelCmd(mRecognizer->generation()));
}

void SpeechRecognizer::sendAudio(unsigned char* data, unsigned int length, bool flag) {
  unsigned char* copy = new unsigned char[length > 0 ? length : 1];
  if (length > 0 && data != nullptr) std::memcpy(copy, data, length);
  auto* node = new AudioBufferNode(copy, data != nullptr ? length : 0, flag);
  std::lock_guard<std::mutex> ops(mOpsMutex);
  if (mRecognizer == nullptr) {
    delete node;
    return;
  }
  mRecognizer->appendCallerAudio(node);
}

void SpeechRecognizer::destroy() {
  std::thread commandThread;
  std::shared_ptr<zr9asr::ListenerGate> gate;
  {
    std::lock_guard<std::mutex> instanceLock(gInstanceMutex);
    if (mSpRecognizer == this) mSpRecognizer = nullptr;
    std::lock_guard<std::mutex> ops(mOpsMutex);
    if (mResponseHandler != nullptr) gate = mResponseHandler->gate();
    if (mRecognizer != nullptr) commandThread = endInnerRecognizer();
  }
  // No callback enters the listener once destroy has returned: the gate
  // closes and the callbacks under way on other threads finish first.
  if (gate) gate->close();
  // Once it is joined, every thread of the recognizer has ended.
  if (commandThread.joinable()) {
    try {
      commandThread.join();
    } catch (const std::system_error& e) {
      TLOGE(kTag, "ASR::SpeechRecognizer()::destroy thread join failed %d", e.code().value());
    }
  }
  TLOG(kTag, "ASR::SpeechRecognizer()::destroy mRecognizer thread deleted ");
  delete this;
}

std::thread SpeechRecognizer::endInnerRecognizer() {
  OrvaneRecognizer* inner = mRecognizer;
  mRecognizer = nullptr;
  // Nothing of the recognizer reaches the listener any more, and the
  // running request is cancelled, so the command thread ends without
  // waiting for the transport.
  inner->setResponseHandler(nullptr);
  mResponseHandler->setListener(nullptr);
  // Nothing begins on the transport any more, and the call under way is cut.
  inner->halt();
  inner->abort();
  // It winds down with what it still reads and frees it with itself.
  inner->adopt(mConfig, mResponseHandler);
  mConfig = nullptr;
  mResponseHandler = nullptr;
  TLOG(kTag, "ASR::SpeechRecognizer()::destroy waiting for thread join");
  std::thread commandThread = inner->end();
  if (!commandThread.joinable() && zr9asr::insideListenerCall())
    TLOG(kTag, "ASR::SpeechRecognizer()::destroy inside a callback: the recognizer ends by itself");
  return commandThread;
}
