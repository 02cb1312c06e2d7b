// One recognition session on the server, over one voice transport client.
//
// An instance opens a server session (synchronously, or ahead on a thread of
// its own), prepares one recognition request on it, streams the encoded
// packets, ends the request, and can be cancelled or closed. The transport
// calls it back with results on the transport's own thread: partial results
// (delivered on top of the earlier requests' joined finals in recognition
// mode 1), final results and end markers for the result thread, and errors.
// An open session is reused for later requests until it is 270 seconds old;
// a request is ended once its session is 120 seconds old. Every transport
// call is preceded by a 15000-ms time-out; a transport failure is reported
// through the recognizer's notifyError.
//
// Owners and threads: the recognizer that makes an instance owns it and is
// the only one that frees it; nothing else deletes an instance, and the
// recognizer outlives every instance it made. An asynchronous open or close
// runs on the instance's worker thread, which the instance owns: the worker
// never frees anything, and deleting the instance first cancels the
// transport call under way on that thread (the call ends at once) and joins
// it. So the recognizer and result-thread pointers an instance reads stay
// valid for as long as the instance exists, also on its worker and on the
// transport's delivery thread (deleting the client joins that thread).
//
// Threads and locks: the recognizer's command thread runs open, prepare,
// send, process, cancel and close, and starts the asynchronous open and
// close; each transport call it makes is registered with the recognizer for
// as long as it runs (OrvaneRecognizer::beginCommandCall), so that a cancel
// or destroy on another thread cuts it whenever it comes, and none begins
// after one; a caller's thread may start the first asynchronous open, cancel an
// instance the recognizer let go of, or cut the command thread's open. The
// state mutex guards the open flag, the open time, the server session id,
// the busy marker (an asynchronous open or close runs), the marks of a
// cancel, the recognizer and result-thread pointers; the state condition is
// signalled whenever the open flag or the busy marker changes, the instance
// is given up or an open is cut. An instance given up while its
// asynchronous open runs delivers nothing more; its recognizer frees it once
// the open has returned.
#ifndef ZR9ASR_TRANSPORT_TALVIXWRAPPER_H
#define ZR9ASR_TRANSPORT_TALVIXWRAPPER_H

#include <condition_variable>
#include <ctime>
#include <deque>
#include <exception>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "talvix.h"

class ASRResultThread;
class Config;
class OrvaneRecognizer;

class TalvixWrapper final : public TalvixCallbacks {
 public:
  using Map = std::map<std::string, std::string>;

  // `recognizer` is the owner: it frees the instance, and is told whenever
  // the instance's worker thread has ended.
  TalvixWrapper(int instanceId, OrvaneRecognizer* recognizer, Config* config,
                ASRResultThread* resultThread);
  // Cancels the call under way on the worker thread, joins the worker, then
  // deletes the client (which ends the transport's delivery thread). Never
  // called on the worker itself.
  ~TalvixWrapper() override;
  TalvixWrapper(const TalvixWrapper&) = delete;
  TalvixWrapper& operator=(const TalvixWrapper&) = delete;

  // Builds the transport client from the configuration (the constructor does).
  void createTalvixClient();

  // Opens the server session, or keeps an open one younger than 270 s;
  // waits for an asynchronous open of this instance. True when open and not
  // cancelled. `silentFailure` (when not null) is set when the open failed
  // and no transport error was reported for it. Returns false at once when
  // the instance is given up or the open is cut (cancel, interruptOpen).
  bool open(bool* silentFailure = nullptr);
  // Opens the session ahead on the worker thread.
  void openAsync();
  // Starts the recognition request on the open session.
  bool prepare();
  // Streams one encoded packet.
  bool send(char* data, int length);
  void setSeqNum(int seqNum);
  // The recognition of the request (the command thread sets it before prepare).
  void setGeneration(int generation);
  int generation();
  // Ends the request; its final follows through the result thread.
  bool process();
  // Aborts the request, cutting a transport call of the command thread that
  // is under way (an open included); no open starts on the instance after
  // it. False when an asynchronous open runs: the instance is then given up,
  // and its owner frees it once that open has returned.
  bool cancel();
  // Cuts an open that the command thread runs on this instance (its
  // transport call, or its wait for the asynchronous open): that open fails.
  // The instance stays usable. Nothing when no such open runs.
  void interruptOpen();
  // Cancels the transport call under way on the client (the recognizer cuts
  // the command thread's registered call with it); nothing else changes.
  void cutTransportCall();
  // Closes the session.
  bool close();
  // Gives the instance up for closing: closes the session on the worker
  // thread when it is open (after the asynchronous open, when one runs).
  // Its owner frees it once the worker is idle (isOpening false).
  void closeAsync();

  bool isSessionTimedOut();
  bool isSpeechTimeLimitExceeded();
  // True while the worker runs an asynchronous open or close.
  bool isOpening();
  bool isOpened();

  void setOpened(bool opened);
  void updateTimeStamp();
  void handleException(const std::exception& e, bool lastAttempt);
  // The same for a failure that belongs to recognition `generation`.
  void handleException(const std::exception& e, bool lastAttempt, int generation);
  std::string getAsrLatency();

  int instanceId() const { return mInstanceId; }
  std::string sessionId();

  // TalvixCallbacks (transport thread).
  void resultASR(const std::string& text, int code, Map result) override;
  void resultNLU(const std::string& text, int code, Map first, int code2, Map second,
                 const char* data, unsigned int size) override;
  void resultPrepare(const std::string& text, int code, Map result) override;
  void resultNLG(const std::string& text, int code, Map result) override;

  // Frame count of a final: after the first ":" of the text from "frameCount"
  // to the next ",".
  static std::string frameCountOf(const std::string& metadata);

  friend void ResetTalvixWrapper(TalvixWrapper* instance, int id, OrvaneRecognizer* recognizer,
                                 Config* config, ASRResultThread* resultThread);

 private:
  enum class OpenKind { kSync, kAsync };
  // The session parameters of an open; under the state mutex.
  Map openParams(const std::string& rampcode) const;
  // Up to two open attempts with the session parameters of `kind`.
  bool openAttempts(OpenKind kind);
  // The body of open(), which marks the command thread's open around it.
  bool openOnce(bool* silentFailure);
  static void openTalvixConnectionASync(TalvixWrapper* self);
  static void CloseTalvixConnectionASync(TalvixWrapper* self);
  // The worker's last step: clears the busy marker and tells the owner,
  // which frees the instance now if it let go of it.
  void workerDone(std::unique_lock<std::mutex>& lock);
  // Starts the worker on `body`; false when no thread could be made.
  bool startWorker(void (*body)(TalvixWrapper*));
  // Cancels the worker's call until the worker is idle, then joins it.
  void endWorker();
  // True once the current open must stop: a cancel, or a cut of the
  // command thread's open (`kind` kSync). Under the state mutex.
  bool openStopped(OpenKind kind) const;
  // Sets the busy marker, waiting while it is set.
  void setBusy();
  void clearBusy();
  bool cancelled();
  OrvaneRecognizer* recognizer();
  ASRResultThread* resultThread();
  // Hands the result thread an item with the next order number, for
  // recognition `generation` (-1: the current request's).
  void queueItem(const Map& result, int generation = -1);

  Talvix* mClient = nullptr;
  int mInstanceId;
  int mResultOrder = 0;
  int mStartSeqNum = 0;
  int mGeneration = 0;  // under mOrderMutex
  // Recognitions of the ended requests whose finals are still due, oldest
  // first: a session answers its requests in order, so a final that comes
  // after the next request began still belongs to its own.
  std::deque<int> mAwaitingFinal;  // under mOrderMutex
  std::time_t mOpenTime = 0;
  std::time_t mLatencyBase = 0;
  bool mOpened = false;
  bool mBusy = false;
  bool mCallsCancelled = false;  // cancel() or the end: no open starts any more
  bool mSyncOpening = false;     // the command thread runs open()
  bool mSyncCall = false;        // ... and is in its own transport call
  bool mOpenInterrupted = false; // interruptOpen(): that open() fails
  bool mSilentOpenFailure = false;
  std::mutex mStateMutex;
  std::condition_variable mStateCond;
  std::mutex mOrderMutex;  // the result order: command and transport threads
  Config* mConfig;
  OrvaneRecognizer* const mOwner;  // frees the instance
  OrvaneRecognizer* mRecognizer;   // null once given up
  ASRResultThread* mResultThread;
  std::string mServer;
  int mPort = 443;
  std::string mDeviceId;
  std::string mLocale;
  std::string mCertPath;
  std::string mProxyAddress;
  int mProxyPort = 8080;
  bool mUseProxy = false;
  bool mNoProxy = true;
  std::string mSessionId;
  Map mAsyncOpenParams;  // of the asynchronous open under way
  // The asynchronous open or close; started by the thread that set the busy
  // marker, joined by the next start or by the destructor.
  std::thread mWorker;
};

// Prepares an existing, possibly open instance for a new request: new id,
// recognizer, configuration and result thread; order and start sequence
// number 0. The client, the open flag, the open time and the session id stay.
void ResetTalvixWrapper(TalvixWrapper* instance, int id, OrvaneRecognizer* recognizer,
                        Config* config, ASRResultThread* resultThread);

#endif  // ZR9ASR_TRANSPORT_TALVIXWRAPPER_H
