#include "SpeechRecognizer.h"

#include <cstring>
#include <system_error>
#include <thread>

#include "AsrResponseHandler.h"
#include "ListenerCall.h"
#include "OrvaneRecognizer.h"
#include "ShlLog.h"

namespace {

constexpr char kTag[] = "ASR::SpeechRecognizer";

}  // namespace

SpeechRecognizer* SpeechRecognizer::mSpRecognizer = nullptr;

ISpeechRecognizer* createSpeechRecognizerObject(Config config) {
  return SpeechRecognizer::createSpeechRecognizer(&config);
}

SpeechRecognizer* SpeechRecognizer::createSpeechRecognizer(Config* config) {
  TLOG(kTag, "ASR SDK Version  : %s", "3.0.12");
  TLOG(kTag, "ASR SDK REL DATE : %s", "2018 AUG 08");
  if (mSpRecognizer == nullptr) {
    mSpRecognizer = new SpeechRecognizer(config);
    return mSpRecognizer;
  }
  SpeechRecognizer* self = mSpRecognizer;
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
  if (mRecognizer != nullptr) mRecognizer->stopProcessingAudio();
}

void SpeechRecognizer::cancelRecognition() {
  SHL_Log::shl_log_print(SHL_LOG_INFO, "ASR::SpeechRecognizercheck", "cancel recognition called");
  if (mRecognizer == nullptr) return;
  mRecognizer->abort();
  mRecognizer->postCommand(new CancelCmd(mRecognizer->generation()));
}

void SpeechRecognizer::sendAudio(unsigned char* data, unsigned int length, bool flag) {
  if (mRecognizer == nullptr) return;
  unsigned char* copy = new unsigned char[length > 0 ? length : 1];
  if (length > 0 && data != nullptr) std::memcpy(copy, data, length);
  mRecognizer->appendCallerAudio(new AudioBufferNode(copy, data != nullptr ? length : 0, flag));
}

void SpeechRecognizer::destroy() {
  if (mRecognizer != nullptr) {
    OrvaneRecognizer* inner = mRecognizer;
    // Nothing of the recognizer reaches the listener any more, and the
    // running request is cancelled, so the command thread ends without
    // waiting for the transport.
    inner->abort();
    std::thread commandThread = inner->releaseCommandThread();
    const bool started = inner->commandThreadStarted();
    // Inside a listener callback this thread is one of the recognizer's: it
    // must not wait for the command thread, which waits for it. The
    // recognizer then winds down by itself and keeps what it still reads.
    const bool handOver = started && zr9asr::insideListenerCall();
    if (handOver) {
      inner->setResponseHandler(nullptr);
      mResponseHandler->setListener(nullptr);
      inner->adopt(mConfig, mResponseHandler);
      mConfig = nullptr;
      mResponseHandler = nullptr;
    }
    inner->postCommand(new DestroyCmd());
    TLOG(kTag, "ASR::SpeechRecognizer()::destroy waiting for thread join");
    if (!started) {
      // Without a command thread nothing would execute the DestroyCmd.
      inner->shutdown();
      delete inner;
    } else if (handOver) {
      TLOG(kTag, "ASR::SpeechRecognizer()::destroy inside a callback: the recognizer ends by itself");
      commandThread.detach();
    } else {
      try {
        commandThread.join();
      } catch (const std::system_error& e) {
        TLOGE(kTag, "ASR::SpeechRecognizer()::destroy thread join failed %d", e.code().value());
      }
    }
  }
  TLOG(kTag, "ASR::SpeechRecognizer()::destroy mRecognizer thread deleted ");
  mRecognizer = nullptr;
  if (mSpRecognizer == this) mSpRecognizer = nullptr;
  delete this;
}
