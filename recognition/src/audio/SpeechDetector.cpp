/*
 * Wraps the device's voice-activity library behind one process-wide SpeechDetector that shares a
 * single heap VoiceEngine through VoiceEngineWrapper. The engine keeps the library's noise,
 * end-point and dynamic-range handles. The detector's set-up methods create those handles, and
 * detect and processNS run frames through them. destroy releases the handles and deletes both the
 * engine and the detector itself, so getInstance must be called again before the next recognition.
 */
#include "SpeechDetector.h"

#include <system_error>

#include "AsrLog.h"
#include "voice_activity.h"

namespace {
const char kModelPath[] = "/system/wakeupdata/orvane/models_16k_NoE.bin";
// Guards only the running flag, and every VoiceEngine shares it because it lives at file scope.
std::mutex _mutex;
}  // namespace

VoiceEngine* VoiceEngineWrapper::uniqueInstance = nullptr;
SpeechDetector* SpeechDetector::SpeechDetectormInstance = nullptr;

VoiceEngine::VoiceEngine() : mModelPath(kModelPath), mModelPath2(kModelPath) {}

int VoiceEngine::initializeNS(int mode, int sampleRate) {
  mNsHandle = InitializeDoNS(0, mode, sampleRate, 0);
  return mNsHandle;
}

int VoiceEngine::initializeEPD(int mode, int sampleRate) {
  // With noise separation on, the detector is set up twice per recognition;
  // the first handle would otherwise never be released.
  if (mEpdHandle != 0) FreeMemoryEPD(mEpdHandle);
  mEpdHandle = InitializeEPD(0, mode, sampleRate, 0);
  return mEpdHandle;
}

int VoiceEngine::initializeDRC(int sampleRate) {
  mDrcHandle = InitializeDRC(sampleRate, 0);
  return mDrcHandle;
}

int VoiceEngine::processNSFrame(short* samples, int count) {
  // The same buffer and count are passed as both input and output, which is what makes the
  // filtering happen in place.
  return ProcessDoNSFrame(mNsHandle, samples, count, samples, count);
}

int VoiceEngine::processEPDFrame(short* samples, int count) {
  return ProcessEPDFrame(mEpdHandle, samples, count);
}

int VoiceEngine::processDRC(short* samples, int count) {
  return ProcessDRC(mDrcHandle, samples, count);
}

void VoiceEngine::destroy() {
  if (mEpdHandle != 0) FreeMemoryEPD(mEpdHandle);
  if (mNsHandle != 0) FreeMemoryNS(mNsHandle);
  if (mDrcHandle != 0) FreeMemoryDRC(mDrcHandle);
  // Zeroing the handles means a repeated destroy releases nothing twice, and the next
  // initializeEPD skips its release.
  mEpdHandle = mNsHandle = mDrcHandle = 0;
}

void VoiceEngine::setIsRunningVoiceEngine(bool running) {
  std::lock_guard<std::mutex> lock(_mutex);  // throws std::system_error on failure
  mRunning = running;
}

bool VoiceEngine::getIsRunningVoiceEngine() {
  std::lock_guard<std::mutex> lock(_mutex);
  return mRunning;
}

SpeechDetector::SpeechDetector() {
  SD_LOGW("ASR::SpeechDetector");
  // An engine left by an earlier detector is reused; a new one is made only when none exists.
  if (VoiceEngineWrapper::uniqueInstance == nullptr) {
    VoiceEngineWrapper::uniqueInstance = new VoiceEngine();
  }
  mEngine = VoiceEngineWrapper::uniqueInstance;
}

SpeechDetector* SpeechDetector::getInstance() {
  SD_LOGW("getInstance");
  if (SpeechDetectormInstance == nullptr) SpeechDetectormInstance = new SpeechDetector();
  return SpeechDetectormInstance;
}

bool SpeechDetector::initNSandDRC(int mode, int sampleRate) {
  if (mEngine == nullptr) return true;
  int sum = mEngine->initializeNS(mode, sampleRate);
  sum += mEngine->initializeDRC(sampleRate);
  // The three handles are summed, so the result is true when that sum is non-zero; for example, 0
  // + 0 + 7 gives true.
  sum += mEngine->initializeEPD(mode, sampleRate);
  return sum != 0;
}

bool SpeechDetector::initEPD(int mode, int sampleRate) {
  if (mEngine == nullptr) return true;
  return mEngine->initializeEPD(mode, sampleRate) != 0;
}

int SpeechDetector::detect(short* samples, int count) {
  SD_LOGW("detect");
  if (mEngine == nullptr) return 0;
  return mEngine->processEPDFrame(samples, count);
}

int SpeechDetector::processNS(short* samples, int count) {
  SD_LOGW("processNS");
  if (mEngine == nullptr) return 0;
  return mEngine->processNSFrame(samples, count);
}

void SpeechDetector::destroy() {
  SD_LOGW(" destroy");
  // VoiceEngine declares no destructor, so its library handles must be released here before the
  // engine itself is deleted.
  if (mEngine != nullptr) mEngine->destroy();
  delete VoiceEngineWrapper::uniqueInstance;
  VoiceEngineWrapper::uniqueInstance = nullptr;
  mEngine = nullptr;
  if (SpeechDetectormInstance == this) SpeechDetectormInstance = nullptr;
  // After this call the object is gone; callers must drop their pointer, and getInstance will
  // build a fresh detector and engine.
  delete this;
}
