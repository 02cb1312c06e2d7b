#include "SpeechRecognizer.h"

#include <cstring>
#include <system_error>
#include <thread>

#include "AsrResponseHandler.h"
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
  self->mRetiredConfigs.push_back(self->mConfig);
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
  for (Config* retired : mRetiredConfigs) delete retired;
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
  mRecognizer->startProcessingAudio(mConfig);
  // The recognizer and every instance now read the current settings.
  for (Config* retired : mRetiredConfigs) delete retired;
  mRetiredConfigs.clear();
  mRecognizer->postCommand(new StartCmd());
  mRecognizer->beginAudio();
}

void SpeechRecognizer::stopListening() {
  if (mRecognizer != nullptr) mRecognizer->stopProcessingAudio();
}

void SpeechRecognizer::cancelRecognition() {
  SHL_Log::shl_log_print(SHL_LOG_INFO, "ASR::SpeechRecognizercheck", "cancel recognition called");
  if (mRecognizer == nullptr) return;
  mRecognizer->abort();
  mRecognizer->postCommand(new CancelCmd());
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
    std::thread commandThread = inner->releaseCommandThread();
    const bool started = inner->commandThreadStarted();
    inner->postCommand(new DestroyCmd());
    TLOG(kTag, "ASR::SpeechRecognizer()::destroy waiting for thread join");
    if (!started) {
      // Without a command thread nothing would execute the DestroyCmd.
      inner->shutdown();
      delete inner;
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
