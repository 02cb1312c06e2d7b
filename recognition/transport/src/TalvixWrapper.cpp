#include "TalvixWrapper.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <system_error>
#include <thread>

#include "ASRResultThread.h"
#include "Config.h"
#include "ConfigConstants.h"
#include "OrvaneRecognizer.h"
#include "SessionClock.h"
#include "ShlLog.h"
#include "TransportConstants.h"

using namespace zr9asr_transport;

namespace {

constexpr char kTag[] = "ASR::TalvixWrapper";

std::string valueOf(const TalvixWrapper::Map& map, const char* key) {
  auto it = map.find(key);
  return it == map.end() ? std::string() : it->second;
}

// A calendar time as text, for the trace lines of the session rule.
std::string timeText(std::time_t t) {
  std::tm parts{};
  char text[64] = "";
  if (localtime_r(&t, &parts) != nullptr) std::strftime(text, sizeof text, "%c", &parts);
  return text;
}

// A transport call of the recognizer's command thread, registered with the
// recognizer while it runs so that a cancel or destroy on another thread can
// cut it (OrvaneRecognizer::beginCommandCall). On any other thread (the
// worker's open and close, tests) nothing is registered. end() comes before
// a failure is reported: no listener callback runs while it is registered.
class CommandCall {
 public:
  CommandCall(OrvaneRecognizer* owner, TalvixWrapper* instance, bool ofRecognition)
      : mOwner(owner != nullptr && owner->onCommandThread() ? owner : nullptr),
        mBegan(mOwner == nullptr || mOwner->beginCommandCall(instance, ofRecognition)) {}
  ~CommandCall() { end(); }
  CommandCall(const CommandCall&) = delete;
  CommandCall& operator=(const CommandCall&) = delete;

  // False: the call must not begin.
  bool began() const { return mBegan; }
  void end() {
    if (mBegan && mOwner != nullptr) mOwner->endCommandCall();
    mOwner = nullptr;
  }

 private:
  OrvaneRecognizer* mOwner;
  const bool mBegan;
};

}  // namespace

TalvixWrapper::TalvixWrapper(int instanceId, OrvaneRecognizer* recognizer, Config* config,
                             ASRResultThread* resultThread)
    : mInstanceId(instanceId),
      mConfig(config),
      mOwner(recognizer),
      mRecognizer(recognizer),
      mResultThread(resultThread) {
  createTalvixClient();
  TLOG(kTag, "ASR::TalvixWrapper() %p ", static_cast<void*>(this));
}

TalvixWrapper::~TalvixWrapper() {
  TLOG(kTag, "~TalvixWrapper() %p ", static_cast<void*>(this));
  endWorker();
  // Deleting the client ends its delivery thread first, so no callback runs
  // on a half-destroyed instance.
  delete mClient;
  mClient = nullptr;
}

void TalvixWrapper::createTalvixClient() {
  mServer = mConfig->getServerIP();
  mLocale = mConfig->getLocale();
  mDeviceId = mConfig->getUniqueDeviceIdentifier();
  mPort = mConfig->getPortNumber();
  mCertPath = mConfig->getCertificatePath();
  TLOG(kTag, "Cert_Path %s", mCertPath.c_str());
  std::string certificate;
  {
    std::ifstream file(mCertPath, std::ios::binary);
    if (file) certificate.assign(std::istreambuf_iterator<char>(file), {});
  }
  TLOG(kTag, "File read is _ %s", certificate.substr(0, 8).c_str());
  mUseProxy = mConfig->getUseWebProxy() == "true";
  mNoProxy = !mUseProxy;
  mProxyAddress = mConfig->getWebProxyIP();
  mProxyPort = mConfig->getWebProxyPort();
  if (mConfig->getIsTLSUsed()) {
    TLOG(kTag, "createTalvixClient using TLS %s %d : %s %d", mServer.c_str(), mPort,
         mProxyAddress.c_str(), mProxyPort);
    mClient = new Talvix(mServer, mPort, mDeviceId, *this, true, mCertPath, mProxyAddress,
                         mProxyPort);
  } else {
    TLOG(kTag, "createTalvixClient TLS disabled %s %d : %s %d", mServer.c_str(), mPort,
         mProxyAddress.c_str(), mProxyPort);
    mClient = new Talvix(mServer, mPort, mDeviceId, *this, mProxyAddress, mProxyPort);
  }
  mClient->Talvix_enable_log(5);
}

// ---- state helpers -------------------------------------------------------------------

OrvaneRecognizer* TalvixWrapper::recognizer() {
  std::lock_guard<std::mutex> lock(mStateMutex);
  return mRecognizer;
}

ASRResultThread* TalvixWrapper::resultThread() {
  std::lock_guard<std::mutex> lock(mStateMutex);
  return mResultThread;
}

bool TalvixWrapper::cancelled() {
  // A given-up instance counts as cancelled. Never called under the state
  // mutex: the recognizer reads instances under its own lock. The pointer is
  // used after the lock is released: the recognizer outlives the instance
  // (it frees the instance, joining every thread that could run this,
  // before it goes), and one given up meanwhile is still alive.
  OrvaneRecognizer* r = recognizer();
  return r == nullptr || r->checkIfCancelledCalledAlready();
}

bool TalvixWrapper::isOpened() {
  std::lock_guard<std::mutex> lock(mStateMutex);
  return mOpened;
}

bool TalvixWrapper::isOpening() {
  std::lock_guard<std::mutex> lock(mStateMutex);
  return mBusy;
}

std::string TalvixWrapper::sessionId() {
  std::lock_guard<std::mutex> lock(mStateMutex);
  return mSessionId;
}

void TalvixWrapper::setOpened(bool opened) {
  std::lock_guard<std::mutex> lock(mStateMutex);
  mOpened = opened;
  mStateCond.notify_all();
}

void TalvixWrapper::updateTimeStamp() {
  std::lock_guard<std::mutex> lock(mStateMutex);
  mOpenTime = session_clock::now();
}

void TalvixWrapper::setBusy() {
  std::unique_lock<std::mutex> lock(mStateMutex);
  mStateCond.wait(lock, [this] { return !mBusy; });
  mBusy = true;
  mStateCond.notify_all();
}

void TalvixWrapper::clearBusy() {
  std::lock_guard<std::mutex> lock(mStateMutex);
  mBusy = false;
  mStateCond.notify_all();
}

bool TalvixWrapper::openStopped(OpenKind kind) const {
  return mRecognizer == nullptr || mCallsCancelled || (mOwner != nullptr && mOwner->halted()) ||
         (kind == OpenKind::kSync ? mOpenInterrupted : !mBusy);
}

// ---- the worker thread ---------------------------------------------------------------

bool TalvixWrapper::startWorker(void (*body)(TalvixWrapper*)) {
  // The previous open or close has ended (the busy marker was clear when
  // this thread set it): its join only collects the thread.
  if (mWorker.joinable()) mWorker.join();
  try {
    mWorker = std::thread(body, this);
    return true;
  } catch (const std::system_error&) {
    return false;
  }
}

void TalvixWrapper::workerDone(std::unique_lock<std::mutex>& lock) {
  mBusy = false;
  mStateCond.notify_all();
  lock.unlock();
  // An instance its owner let go of is freed once its worker is idle; the
  // owner joins this thread first, so nothing here outlives what it touches.
  if (mOwner != nullptr) mOwner->instanceThreadEnded();
}

void TalvixWrapper::endWorker() {
  std::unique_lock<std::mutex> lock(mStateMutex);
  mCallsCancelled = true;  // no further open attempt starts
  while (mBusy) {
    // The call under way on the worker ends at once when cancelled; a call
    // that had not begun yet when the cancel came is cancelled again.
    lock.unlock();
    TLOG(kTag, "cancelling the call of the thread of %p", static_cast<void*>(this));
    try {
      mClient->Talvix_time_out(kTransportTimeOutMs);
      mClient->Talvix_cancel();
    } catch (const std::exception& e) {
      TLOGE(kTag, "cancel failed %s", e.what());
    }
    lock.lock();
    mStateCond.wait_for(lock, std::chrono::milliseconds(kWorkerCancelRetryMs), [this] { return !mBusy; });
  }
  lock.unlock();
  if (mWorker.joinable()) mWorker.join();
}

bool TalvixWrapper::isSessionTimedOut() {
  std::lock_guard<std::mutex> lock(mStateMutex);
  const std::time_t now = session_clock::now();
  TLOG(kTag, "ASR::TalvixWrapper isSessionTimedOut() The open date/time is: %s",
       timeText(mOpenTime).c_str());
  TLOG(kTag, "ASR::TalvixWrapper isSessionTimedOut() The current date/time is: %s",
       timeText(now).c_str());
  return std::difftime(now, mOpenTime) >= kSessionLifetimeSeconds;
}

bool TalvixWrapper::isSpeechTimeLimitExceeded() {
  std::lock_guard<std::mutex> lock(mStateMutex);
  return std::difftime(session_clock::now(), mOpenTime) >= kSpeechTimeLimitSeconds;
}

void TalvixWrapper::handleException(const std::exception& e, bool lastAttempt) {
  handleException(e, lastAttempt, generation());
}

void TalvixWrapper::handleException(const std::exception& e, bool lastAttempt, int generation) {
  OrvaneRecognizer* r = recognizer();
  if (r == nullptr) return;
  TLOGE(kTag, "In handleException() %d %p", lastAttempt ? 1 : 0, static_cast<void*>(this));
  if (!lastAttempt) return;
  setOpened(false);
  r->reportError(generation, e.what());
}

std::string TalvixWrapper::getAsrLatency() {
  std::time_t base;
  {
    std::lock_guard<std::mutex> lock(mStateMutex);
    base = mLatencyBase;
  }
  const long elapsed = static_cast<long>(std::difftime(session_clock::now(), base));
  char first[64];
  char second[64];
  std::snprintf(first, sizeof first, "%f", static_cast<double>(elapsed) / 1000.0);
  std::snprintf(second, sizeof second, "%f", static_cast<double>(elapsed % 1000));
  return std::string(first) + "." + second;
}

void TalvixWrapper::setGeneration(int generation) {
  std::lock_guard<std::mutex> lock(mOrderMutex);
  mGeneration = generation;
}

int TalvixWrapper::generation() {
  std::lock_guard<std::mutex> lock(mOrderMutex);
  return mGeneration;
}

void TalvixWrapper::setSeqNum(int seqNum) {
  std::lock_guard<std::mutex> lock(mOrderMutex);
  mStartSeqNum = seqNum;
}

void TalvixWrapper::queueItem(const Map& result, int forGeneration) {
  int id;
  int order;
  int generation;
  {
    std::lock_guard<std::mutex> lock(mOrderMutex);
    id = mInstanceId;
    order = ++mResultOrder;
    generation = forGeneration >= 0 ? forGeneration : mGeneration;
  }
  if (ASRResultThread* thread = resultThread())
    thread->addResponseToqueue(id, order, result, generation);
}

// ---- open ----------------------------------------------------------------------------

TalvixWrapper::Map TalvixWrapper::openParams(const std::string& rampcode) const {
  return Map{{zr9asr::KEY_RAMPCODE, rampcode},
             {zr9asr::KEY_LOCALE, mConfig->getLocale()},
             {PARAM_SERVICE_INFO, mConfig->getModelName()}};
}

bool TalvixWrapper::openAttempts(OpenKind kind) {
  Map params;
  {
    std::lock_guard<std::mutex> lock(mStateMutex);
    if (kind == OpenKind::kSync) {
      params = openParams(OPEN_RAMPCODE);
    } else {
      params = mAsyncOpenParams;  // taken when the open was started
    }
  }
  {
    std::lock_guard<std::mutex> lock(mStateMutex);
    mSilentOpenFailure = false;
  }
  Map out;  // kept between attempts
  bool reported = false;
  for (int attempt = 1; attempt <= 2; ++attempt) {
    {
      std::lock_guard<std::mutex> lock(mStateMutex);
      if (openStopped(kind)) return false;
    }
    TLOG(kTag, "session open start, use Web Proxy %d", mUseProxy ? 1 : 0);
    CommandCall call(mOwner, this, true);
    if (!call.began()) return false;
    try {
      mClient->Talvix_time_out(kTransportTimeOutMs);
      mClient->Talvix_open(params, out, mUseProxy, mNoProxy);
      call.end();
      TLOG(kTag, "session open ret ");
      updateTimeStamp();
      if (!out.empty()) {
        std::lock_guard<std::mutex> lock(mStateMutex);
        mSessionId = valueOf(out, zr9asr::RESULT_SESSION_ID);
        mSilentOpenFailure = false;
        TLOG(kTag, "open success.");
        return true;
      }
    } catch (const std::exception& e) {
      call.end();
      {
        // A call cut by a cancel is no failure to report.
        std::lock_guard<std::mutex> lock(mStateMutex);
        if (openStopped(kind)) return false;
      }
      // A session is opened ahead of the request it will carry: its failure
      // belongs to the recognition running when it is known (the recognizer
      // outlives the instance, see cancelled()).
      OrvaneRecognizer* r = recognizer();
      handleException(e, attempt == 2, r != nullptr ? r->generation() : 0);
      reported = attempt == 2;
    }
  }
  std::lock_guard<std::mutex> lock(mStateMutex);
  mSilentOpenFailure = !reported;
  return false;
}

bool TalvixWrapper::open(bool* silentFailure) {
  if (silentFailure != nullptr) *silentFailure = false;
  {
    std::lock_guard<std::mutex> lock(mStateMutex);
    mSyncOpening = true;
    mOpenInterrupted = false;
  }
  const bool opened = openOnce(silentFailure);
  std::lock_guard<std::mutex> lock(mStateMutex);
  mSyncOpening = false;
  mSyncCall = false;
  return opened;
}

bool TalvixWrapper::openOnce(bool* silentFailure) {
  const bool opened = isOpened();
  if (opened && !isSessionTimedOut()) {
    TLOG(kTag, "ASR::TalvixWrapper already opened");
  } else if (isOpening()) {
    TLOG(kTag, "ASR::TalvixWrapper isOpening is true %d", 1);
    std::unique_lock<std::mutex> lock(mStateMutex);
    mStateCond.wait(lock, [this] { return !mBusy || mRecognizer == nullptr || mOpenInterrupted; });
    // Given up (its owner frees it after this command) or cut.
    if (mRecognizer == nullptr || mOpenInterrupted) return false;
  } else {
    {
      std::lock_guard<std::mutex> lock(mStateMutex);
      if (openStopped(OpenKind::kSync)) return false;
      mSyncCall = true;  // from here a cancel or a cut cancels the call
    }
    if (opened) {
      close();
      setOpened(false);
    }
    const bool success = openAttempts(OpenKind::kSync);
    {
      std::lock_guard<std::mutex> lock(mStateMutex);
      mSyncCall = false;
    }
    setOpened(success);
  }
  {
    std::lock_guard<std::mutex> lock(mStateMutex);
    if (mOpenInterrupted) return false;  // cut: no error to report
    if (!mOpened) {
      if (silentFailure != nullptr) *silentFailure = mSilentOpenFailure;
      return false;
    }
  }
  return !cancelled();
}

void TalvixWrapper::openAsync() {
  TLOG(kTag, "in openASync %p", static_cast<void*>(this));
  if (cancelled() || isOpening()) return;
  if (mOwner != nullptr && mOwner->halted()) return;  // nothing begins after a destroy
  OrvaneRecognizer* r = recognizer();
  {
    // The settings may be replaced (and the old ones freed) while the open
    // runs on its thread, so it works from a copy of its parameters.
    std::lock_guard<std::mutex> lock(mStateMutex);
    mAsyncOpenParams = openParams(mConfig->getASRrampcode());
  }
  setBusy();
  if (!startWorker(&TalvixWrapper::openTalvixConnectionASync)) {
    TLOGE(kTag, "ERROR:pthread_create fail for TalvixWrapper");
    clearBusy();  // no open runs: a later open must not wait for one
    return;
  }
  if (r != nullptr) r->setPendingOpen(static_cast<unsigned long>(mWorker.native_handle()));
  TLOG(kTag, "SUCCESS:pthread_create success for TalvixWrapper thread");
}

void TalvixWrapper::openTalvixConnectionASync(TalvixWrapper* self) {
  bool opened = self->isOpened();
  bool success = false;
  if (opened && !self->isSessionTimedOut()) {
    TLOG(kTag, "ASR::TalvixWrapper already opened");
    success = !self->cancelled();
    TLOG(kTag, "openTalvixConnectionASync : exiting as its already open");
  } else {
    if (opened) {
      self->close();
      self->setOpened(false);
    }
    success = self->openAttempts(OpenKind::kAsync);
    TLOG(kTag, "openTalvixConnectionASync : ending");
  }
  std::unique_lock<std::mutex> lock(self->mStateMutex);
  self->mOpened = success;
  if (self->mRecognizer != nullptr) {
    self->mRecognizer->setPendingOpen(0);
  } else {
    // Given up: its owner frees it (and with it the session) from here on.
    TLOG(kTag, "mRec of this instance %p is set to NULL before open returned ",
         static_cast<void*>(self));
    if (success)
      TLOG(kTag, "openTalvixConnectionASync Close and deleting instance %p ",
           static_cast<void*>(self));
  }
  self->workerDone(lock);
}

// ---- request -------------------------------------------------------------------------

bool TalvixWrapper::prepare() {
  bool success = false;
  if (!cancelled()) {
    Map params;
    {
      std::lock_guard<std::mutex> lock(mStateMutex);
      params = mConfig->getAsrParams(mConfig->getSamplingRate(), mConfig->getLocale());
    }
    CommandCall call(mOwner, this, true);
    if (!call.began()) return false;
    try {
      mClient->Talvix_time_out(kTransportTimeOutMs);
      mClient->Talvix_prepare(kPrepareRecognition, params, Map(), Map(), 1);
      call.end();
      std::lock_guard<std::mutex> lock(mStateMutex);
      mLatencyBase = session_clock::now();
      success = true;
    } catch (const std::exception& e) {
      call.end();
      handleException(e, true);
    }
  }
  TLOG(kTag, "prepare suceess.");
  return success && !cancelled();
}

bool TalvixWrapper::send(char* data, int length) {
  if (!isOpened() || cancelled()) {
    TLOG(kTag, "ASR::TalvixWrapper send : Ignoring");
    return false;
  }
  CommandCall call(mOwner, this, true);
  if (!call.began()) return false;
  try {
    mClient->Talvix_time_out(kTransportTimeOutMs);
    mClient->Talvix_send(data, static_cast<unsigned int>(length));
    call.end();
    TLOG(kTag, "send success.");
    return !cancelled();
  } catch (const std::exception& e) {
    call.end();
    if (!cancelled()) handleException(e, true);
    return false;
  }
}

bool TalvixWrapper::process() {
  if (!isOpened() || cancelled()) return false;
  {
    std::lock_guard<std::mutex> lock(mOrderMutex);
    mAwaitingFinal.push_back(mGeneration);
  }
  queueItem(Map());  // the end marker of this request
  CommandCall call(mOwner, this, false);
  if (!call.began()) return false;
  try {
    mClient->Talvix_time_out(kTransportTimeOutMs);
    mClient->Talvix_process(Map());
    call.end();
    return !cancelled();
  } catch (const std::exception& e) {
    call.end();
    handleException(e, true);
    return false;
  }
}

bool TalvixWrapper::cancel() {
  bool ownCall;
  {
    std::lock_guard<std::mutex> lock(mStateMutex);
    mCallsCancelled = true;
    if (mBusy) {
      TLOG(kTag, "ASR::TalvixWrapper cancel() -- async_thread exists");
      mRecognizer = nullptr;
      mStateCond.notify_all();
      TLOG(kTag, "Cancel success");
      return false;
    }
    ownCall = mSyncCall;
    if (mSyncOpening) {
      mOpenInterrupted = true;
      mStateCond.notify_all();
    }
    if (!mOpened && !ownCall) return true;
  }
  try {
    mClient->Talvix_time_out(kTransportTimeOutMs);
    mClient->Talvix_cancel();
  } catch (const std::exception& e) {
    TLOGE(kTag, "cancel failed %s", e.what());
  }
  setOpened(false);
  return true;
}

void TalvixWrapper::cutTransportCall() {
  try {
    mClient->Talvix_time_out(kTransportTimeOutMs);
    mClient->Talvix_cancel();
  } catch (const std::exception& e) {
    TLOGE(kTag, "cancel failed %s", e.what());
  }
}

void TalvixWrapper::interruptOpen() {
  bool ownCall;
  {
    std::lock_guard<std::mutex> lock(mStateMutex);
    if (!mSyncOpening) return;
    TLOG(kTag, "interruptOpen() cuts the open of %p", static_cast<void*>(this));
    mOpenInterrupted = true;
    ownCall = mSyncCall;
    mStateCond.notify_all();
  }
  if (!ownCall) return;
  try {
    mClient->Talvix_time_out(kTransportTimeOutMs);
    mClient->Talvix_cancel();
  } catch (const std::exception& e) {
    TLOGE(kTag, "cancel failed %s", e.what());
  }
}

bool TalvixWrapper::close() {
  {
    std::lock_guard<std::mutex> lock(mStateMutex);
    if (mBusy) mStateCond.notify_all();
    if (!mOpened) return true;
  }
  if (!cancelled()) {
    TLOG(kTag, "close Close and deleting instance %p ", static_cast<void*>(this));
    CommandCall call(mOwner, this, false);
    try {
      if (call.began()) {
        mClient->Talvix_time_out(kTransportTimeOutMs);
        mClient->Talvix_close();
      }
    } catch (const std::exception& e) {
      TLOGE(kTag, "close failed %s", e.what());
    }
  }
  setOpened(false);
  return true;
}

void TalvixWrapper::closeAsync() {
  std::unique_lock<std::mutex> lock(mStateMutex);
  // A closing instance delivers nothing more to the recognizer.
  mRecognizer = nullptr;
  mStateCond.notify_all();
  if (mBusy) {
    TLOG(kTag, "closeAsync() setting mRecognizer NULL ");
    return;  // its owner frees it once the asynchronous open has returned
  }
  if (!mOpened) return;  // nothing to close: its owner frees it at once
  mBusy = true;
  lock.unlock();
  if (startWorker(&TalvixWrapper::CloseTalvixConnectionASync)) {
    TLOG(kTag, "SUCCESS:pthread_create success for TalvixWrapper closeAsync()");
  } else {
    TLOGE(kTag, "ERROR:pthread_create fail for TalvixWrapper closeAsync()");
    CloseTalvixConnectionASync(this);  // close right here instead
  }
}

void TalvixWrapper::CloseTalvixConnectionASync(TalvixWrapper* self) {
  if (self->isOpened()) {
    TLOG(kTag, "CloseTalvixConnectionASync Close and deleting instance %p ",
         static_cast<void*>(self));
    try {
      self->mClient->Talvix_time_out(kTransportTimeOutMs);
      self->mClient->Talvix_close();
    } catch (const std::exception& e) {
      TLOGE(kTag, "close failed %s", e.what());
    }
  }
  std::unique_lock<std::mutex> lock(self->mStateMutex);
  self->mOpened = false;
  self->workerDone(lock);
}

void ResetTalvixWrapper(TalvixWrapper* instance, int id, OrvaneRecognizer* recognizer,
                        Config* config, ASRResultThread* resultThread) {
  TLOG(kTag, "ResetTalvixWrapper() %p ", static_cast<void*>(instance));
  {
    std::lock_guard<std::mutex> lock(instance->mStateMutex);
    instance->mConfig = config;
    instance->mRecognizer = recognizer;
    instance->mResultThread = resultThread;
  }
  std::lock_guard<std::mutex> lock(instance->mOrderMutex);
  instance->mInstanceId = id;
  instance->mResultOrder = 0;
  instance->mStartSeqNum = 0;
}

// ---- results (transport thread) ------------------------------------------------------

std::string TalvixWrapper::frameCountOf(const std::string& metadata) {
  const size_t start = metadata.find("frameCount");
  if (start == std::string::npos) return std::string();
  std::string piece = metadata.substr(start);
  piece = piece.substr(0, piece.find(','));
  const size_t colon = piece.find(':');
  return colon == std::string::npos ? std::string() : piece.substr(colon + 1);
}

void TalvixWrapper::resultASR(const std::string&, int, Map result) {
  const std::string utterance = valueOf(result, "utterance");
  const std::string utteranceToken = valueOf(result, "utterancetoken");
  const std::string err = valueOf(result, "err");
  const std::string isLast = valueOf(result, "islast");
  const std::string metadata = valueOf(result, "metadata");
  OrvaneRecognizer* r = recognizer();

  if (r != nullptr && !err.empty() && err != "0") {
    r->transportFailed();
    // The error item goes to the result thread before the listener hears of
    // the error: a host that starts the next recognition at once empties the
    // queue after it, so no stale item of this request blocks the next one.
    queueItem(Map());
    const int g = generation();
    if (err == "612") {
      r->reportError(g, "612: ASR timed out");
      TLOG(kTag, "ASR timeout");
    } else if (err == "611") {
      r->reportError(g, "611: Diff btw ccl calls > 10 s");
      TLOGE(kTag, "ERROR: Diff btw ccl calls > 10 s");
    } else {
      r->reportError(g, "Unknown error " + err);
      TLOGE(kTag, "Unknown error %s", err.c_str());
    }
    return;
  }
  if (!isOpened() || r == nullptr) return;

  Map delivered;
  {
    std::lock_guard<std::mutex> lock(mOrderMutex);
    delivered[zr9asr::RESULT_INSTANCE_ID] = std::to_string(mInstanceId);
    delivered[zr9asr::RESULT_START_SEQ_NUM] = std::to_string(mStartSeqNum);
  }
  delivered[zr9asr::RESULT_ASR_LATENCY] = getAsrLatency();
  delivered[zr9asr::RESULT_UTTERANCE] = utterance;
  delivered[zr9asr::RESULT_UTTERANCE_TOKEN] = utteranceToken;
  delivered[zr9asr::RESULT_ITN] = valueOf(result, "itn");

  if (isLast == "true") {
    delivered[zr9asr::RESULT_FRAME_COUNT] = frameCountOf(metadata);
    int owner = -1;
    {
      std::lock_guard<std::mutex> lock(mOrderMutex);
      if (!mAwaitingFinal.empty()) {
        owner = mAwaitingFinal.front();
        mAwaitingFinal.pop_front();
      }
    }
    queueItem(delivered, owner);
    r->setAvailableInstance(this);
    return;
  }
  if (r->getAsrMode() != 1) return;
  ASRResultThread* thread = resultThread();
  if (thread == nullptr) return;
  Map joined = thread->getMultiSessionResult();
  const bool hasItn = !delivered[zr9asr::RESULT_ITN].empty();
  for (const auto& entry : delivered) {
    if (hasItn) {
      joined[entry.first] += entry.second;
    } else {
      TLOG(kTag, "empty ITN ");
    }
  }
  auto itn = joined.find(zr9asr::RESULT_ITN);
  if (itn != joined.end() && !itn->second.empty()) r->notifyPartialResult(generation(), joined);
}

void TalvixWrapper::resultNLU(const std::string&, int, Map, int, Map, const char*, unsigned int) {
  TLOG(kTag, "resultNLU() Ignore --- ");
}

void TalvixWrapper::resultPrepare(const std::string&, int, Map) {
  TLOG(kTag, "resultPrepare() Ignore --- ");
}

void TalvixWrapper::resultNLG(const std::string&, int, Map) {
  TLOG(kTag, "resultNLG() Ignore --- ");
}
