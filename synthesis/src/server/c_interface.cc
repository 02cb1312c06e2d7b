// The flat C interface: each function forwards to the one synthesis object.
//
// Any function may be called on any thread, also beside TvxServer_Finalize on another. A call
// holds the object from the moment it obtains it until it returns; the finalize bars new calls,
// waits until the calls under way have returned, and only then deletes the object. Calls that
// come meanwhile wait, and then work on a fresh object. Start, data and stop take gThreadLock
// before the object, and the finalize takes no gThreadLock, so a stop under way goes on and ends
// before the deletion. Nothing waits in a circle: the session thread, the transport's callbacks
// and the time-out timer never wait for a call, and the finalize holds no lock while it deletes.
#include <condition_variable>
#include <mutex>

#include "tvx_server_object.h"
#include "tvxserver/tvx_server.h"

pthread_mutex_t gThreadLock = PTHREAD_MUTEX_INITIALIZER;
TvxServer* pServer = nullptr;

namespace {

// Owns the object that pServer points to: makes it at the first call, lends it to each call,
// and deletes it at a finalize once no call holds it.
class ServerKeeper {
 public:
  // The object for one call, made when there is none; waits while a finalize runs. Each
  // Acquire is matched by one Release.
  TvxServer* Acquire() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return !finalizing_; });
    if (pServer == nullptr) {
      pServer = new TvxServer();
      pServer->ticket = ++lastTicket_;
    }
    ++calls_;
    return pServer;
  }

  void Release() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (--calls_ == 0 && finalizing_) changed_.notify_all();
  }

  void Finalize() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return !finalizing_; });
    if (pServer == nullptr) return;
    finalizing_ = true;
    changed_.wait(lock, [this] { return calls_ == 0; });
    TvxServer* server = pServer;
    // No call holds the object and none can begin. The deletion waits for the session thread
    // and the transport; it runs without the lock, so that a time-out timer firing meanwhile
    // sees the finalize at once instead of waiting for all that.
    lock.unlock();
    server->Finalize();
    delete server;
    lock.lock();
    pServer = nullptr;
    finalizing_ = false;
    changed_.notify_all();
  }

  // Runs the time-out of the object whose ticket the firing timer carries, when that object
  // is still here and no finalize is deleting it.
  void TimeOut(uintptr_t ticket) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (finalizing_ || pServer == nullptr || pServer->ticket != ticket) return;
    TvxServer::_onQOSTimeOut(pServer);
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  long calls_ = 0;
  bool finalizing_ = false;
  uintptr_t lastTicket_ = 0;
};

ServerKeeper gKeeper;

// The object, held for the whole of one call.
class ServerCall {
 public:
  ServerCall() : server_(gKeeper.Acquire()) {}
  ~ServerCall() { gKeeper.Release(); }
  ServerCall(const ServerCall&) = delete;
  ServerCall& operator=(const ServerCall&) = delete;

  TvxServer* operator->() const { return server_; }

 private:
  TvxServer* const server_;
};

// Holds gThreadLock for the whole of one call.
class ThreadLockHolder {
 public:
  ThreadLockHolder() { pthread_mutex_lock(&gThreadLock); }
  ~ThreadLockHolder() { pthread_mutex_unlock(&gThreadLock); }
  ThreadLockHolder(const ThreadLockHolder&) = delete;
  ThreadLockHolder& operator=(const ThreadLockHolder&) = delete;
};

}  // namespace

Eina_Bool TvxServer::_onArmedTimeOut(void* ticket) {
  gKeeper.TimeOut(reinterpret_cast<uintptr_t>(ticket));
  return ECORE_CALLBACK_CANCEL;
}

extern "C" {

int32_t TvxServer_Initialize(void) { return ServerCall()->Initialize(); }

int32_t TvxServer_Finalize(void) {
  gKeeper.Finalize();
  return 0;
}

int32_t TvxServer_GetSamplingRate(void) { return ServerCall()->GetSamplingRate(); }

int32_t TvxServer_SetLanguage(_eTypeServerLanguage code) {
  return ServerCall()->SetLanguage(code);
}

int32_t TvxServer_SetVoice(const char* language, const char* country, const char* voiceName,
                           int32_t number) {
  return ServerCall()->SetVoice(language, country, voiceName, number);
}

int32_t TvxServer_CheckVoiceAvailable(const char* language, const char* country,
                                      const char* voiceName, int32_t number) {
  return ServerCall()->CheckVoiceAvailable(language, country, voiceName, number);
}

int32_t TvxServer_SetConfig(const char* serverHost, const char* deviceId, const char* certPath,
                            int32_t port, eTvxServerCodec codec) {
  return ServerCall()->SetConfig(serverHost, deviceId, certPath, port, codec);
}

int32_t TvxServer_SetQOSLevel(eTvxServerQOSLevel level) {
  return ServerCall()->SetQOSLevel(level);
}

int32_t TvxServer_SetQOSTimeOut(float seconds) { return ServerCall()->SetQOSTimeOut(seconds); }

int32_t TvxServer_SetSpeechSpeed(etypeServerSpeechSpeed speed) {
  return ServerCall()->SetSpeechSpeed(speed);
}

int32_t TvxServer_SynthesizeStart(const char* text) {
  ThreadLockHolder hold;
  return ServerCall()->SynthesizeStart(text);
}

int32_t TvxServer_GetSynthesizedData(int16_t** out, int32_t* samples) {
  ThreadLockHolder hold;
  return ServerCall()->GetSynthesizedData(*out, samples);
}

int32_t TvxServer_Stop(void) {
  ThreadLockHolder hold;
  return ServerCall()->Stop();
}

}  // extern "C"
