// The flat C interface: each function forwards to the one synthesis object.
#include <mutex>

#include "tvx_server_object.h"
#include "tvxserver/tvx_server.h"

pthread_mutex_t gThreadLock = PTHREAD_MUTEX_INITIALIZER;
TvxServer* pServer = nullptr;

namespace {

// Makes the creation (and the finalize's deletion) of the object safe against concurrent
// first calls.
std::mutex gCreationLock;

TvxServer* _TvxServer() {
  std::lock_guard<std::mutex> lock(gCreationLock);
  if (pServer == nullptr) pServer = new TvxServer();
  return pServer;
}

// Holds gThreadLock for the whole of one call.
class ThreadLockHolder {
 public:
  ThreadLockHolder() { pthread_mutex_lock(&gThreadLock); }
  ~ThreadLockHolder() { pthread_mutex_unlock(&gThreadLock); }
  ThreadLockHolder(const ThreadLockHolder&) = delete;
  ThreadLockHolder& operator=(const ThreadLockHolder&) = delete;
};

}  // namespace

extern "C" {

int32_t TvxServer_Initialize(void) { return _TvxServer()->Initialize(); }

int32_t TvxServer_Finalize(void) {
  std::lock_guard<std::mutex> lock(gCreationLock);
  if (pServer != nullptr) {
    pServer->Finalize();
    delete pServer;
    pServer = nullptr;
  }
  return 0;
}

int32_t TvxServer_GetSamplingRate(void) { return _TvxServer()->GetSamplingRate(); }

int32_t TvxServer_SetLanguage(_eTypeServerLanguage code) {
  return _TvxServer()->SetLanguage(code);
}

int32_t TvxServer_SetVoice(const char* language, const char* country, const char* voiceName,
                           int32_t number) {
  return _TvxServer()->SetVoice(language, country, voiceName, number);
}

int32_t TvxServer_CheckVoiceAvailable(const char* language, const char* country,
                                      const char* voiceName, int32_t number) {
  return _TvxServer()->CheckVoiceAvailable(language, country, voiceName, number);
}

int32_t TvxServer_SetConfig(const char* serverHost, const char* deviceId, const char* certPath,
                            int32_t port, eTvxServerCodec codec) {
  return _TvxServer()->SetConfig(serverHost, deviceId, certPath, port, codec);
}

int32_t TvxServer_SetQOSLevel(eTvxServerQOSLevel level) {
  return _TvxServer()->SetQOSLevel(level);
}

int32_t TvxServer_SetQOSTimeOut(float seconds) { return _TvxServer()->SetQOSTimeOut(seconds); }

int32_t TvxServer_SetSpeechSpeed(etypeServerSpeechSpeed speed) {
  return _TvxServer()->SetSpeechSpeed(speed);
}

int32_t TvxServer_SynthesizeStart(const char* text) {
  ThreadLockHolder hold;
  return _TvxServer()->SynthesizeStart(text);
}

int32_t TvxServer_GetSynthesizedData(int16_t** out, int32_t* samples) {
  ThreadLockHolder hold;
  return _TvxServer()->GetSynthesizedData(*out, samples);
}

int32_t TvxServer_Stop(void) {
  ThreadLockHolder hold;
  return _TvxServer()->Stop();
}

}  // extern "C"
