#include "SpeechRecognizer.h"

#include <cstring>
#include <system_error>

#include "AsrLog.h"
#include "AsrResponseHandler.h"
#include "ListenerCall.h"
#include "OrvaneRecognizer.h"

SpeechRecognizer* SpeechRecognizer::mSpRecognizer = nullptr;

ISpeechRecognizer* createSpeechRecognizerObject(Config config) {
  return SpeechRecognizer::createSpeechRecognizer(&config);
}

SpeechRecognizer* SpeechRecognizer::createSpeechRecognizer(Config* config) {
  ASR_LOGW("ASR SDK Version  : %s", "1.6.10");
  ASR_LOGW("ASR SDK REL DATE : %s", "2025 Jan 06");
  if (mSpRecognizer == nullptr) {
    mSpRecognizer = new SpeechRecognizer(config);
    return mSpRecognizer;
  }
  SpeechRecognizer* self = mSpRecognizer;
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
  self->cancelRecognition();
  if (self->mRecognizer != nullptr) {
    self->mRecognizer->DeleteAllInstances();
    ASR_LOGW("Deleting previous mRecognizer Instance");
    self->endInnerRecognizer(false);
  }
  delete self->mConfig;
  self->mConfig = config->copy();
  ASR_LOGW("Creating new mRecognizer Instance");
  self->mRecognizer = new OrvaneRecognizer(self->mConfig);
  ASR_LOGW("New mRecognizer Instance is created");
  self->mRecognizer->setResponseHandler(self->mResponseHandler);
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
  if (mRecognizer == nullptr) {
    ASR_LOGW("mRecognizer is NULL");
    return;
  }
  ASR_LOGW("mRecognizer!=NULL proceeding and obj address is %p", static_cast<void*>(mRecognizer));
  const int generation = mRecognizer->beginGeneration();
  mRecognizer->startProcessingAudio(mConfig, generation);
  mRecognizer->postCommand(new StartCmd(generation));
  mRecognizer->beginAudio();
}

void SpeechRecognizer::sendAudio(unsigned char* data, unsigned int length, bool flag) {
  if (mRecognizer == nullptr) return;
  unsigned char* copy = new unsigned char[length > 0 ? length : 1];
  if (length > 0 && data != nullptr) std::memcpy(copy, data, length);
  // Audio that comes while no recognition takes input (after a stop, an
  // error or a cancel) is dropped.
  mRecognizer->acceptCallerAudio(new AudioBufferNode(copy, data != nullptr ? length : 0, flag));
}

void SpeechRecognizer::stopListening() {
  ASR_LOGW("stop listening called");
  if (mRecognizer != nullptr) mRecognizer->stopProcessingAudio();
  ASR_LOGW("stop listening complete");
}

void SpeechRecognizer::cancelRecognition() {
  ASR_LOGW("cancel recognition called");
  if (mRecognizer != nullptr) {
    mRecognizer->abort();
    mRecognizer->postCommand(new CancelCmd(mRecognizer->generation()));
  }
  ASR_LOGW("cancel recognition complete");
}

void SpeechRecognizer::endInnerRecognizer(bool destroying) {
  OrvaneRecognizer* inner = mRecognizer;
  mRecognizer = nullptr;
  // Nothing of the recognizer reaches the listener any more, and every call
  // is cut, so its command thread ends without waiting for the network.
  inner->endGeneration();
  inner->interruptCalls();
  std::thread commandThread = inner->releaseCommandThread();
  const bool started = inner->commandThreadStarted();
  // Inside a listener callback this thread is one of the recognizer's: it
  // must not wait for the command thread, which waits for it. The recognizer
  // then winds down by itself and keeps what it still reads.
  const bool handOver = started && zr9asr::insideListenerCall();
  if (handOver) {
    inner->setResponseHandler(nullptr);
    if (destroying) {
      mResponseHandler->setListener(nullptr);
      inner->adopt(mConfig, mResponseHandler);
      mResponseHandler = nullptr;
    } else {
      inner->adopt(mConfig, nullptr);
    }
    mConfig = nullptr;
  }
  inner->postCommand(new DestroyCmd());
  ASR_LOGW("ASR::SpeechRecognizer()::destroy waiting for thread join");
  if (!started) {
    // Without a command thread nothing would execute the DestroyCmd.
    inner->shutdown();
    delete inner;
    return;
  }
  if (handOver) {
    ASR_LOGW("ASR::SpeechRecognizer()::destroy inside a callback: the recognizer ends by itself");
    commandThread.detach();
    return;
  }
  try {
    commandThread.join();
  } catch (const std::system_error& e) {
    ASR_LOGE("ASR::SpeechRecognizer()::destroy thread join failed %d", e.code().value());
  }
}

void SpeechRecognizer::destroy() {
  ASR_LOGW("destroy called");
  if (mRecognizer != nullptr) endInnerRecognizer(true);
  ASR_LOGW("ASR::SpeechRecognizer()::destroy mRecognizer thread deleted ");
  mRecognizer = nullptr;
  if (mSpRecognizer == this) mSpRecognizer = nullptr;
  delete this;
}
