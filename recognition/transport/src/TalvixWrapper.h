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
// Threads and locks: the recognizer's command thread runs open, prepare,
// send, process, cancel, close and the asynchronous open and close; the
// caller's thread may cancel or give up an instance concurrently. The state
// mutex guards the open flag, the open time, the server session id, the
// busy marker (an asynchronous open or close runs), the recognizer and
// result-thread pointers; the state condition is signalled whenever the open
// flag or the busy marker changes or the instance is given up. An instance
// given up while its asynchronous open runs is deleted by that open's thread.
#ifndef ZR9ASR_TRANSPORT_TALVIXWRAPPER_H
#define ZR9ASR_TRANSPORT_TALVIXWRAPPER_H

#include <condition_variable>
#include <ctime>
#include <deque>
#include <exception>
#include <map>
#include <mutex>
#include <string>

#include "talvix.h"

class ASRResultThread;
class Config;
class OrvaneRecognizer;

class TalvixWrapper final : public TalvixCallbacks {
 public:
  using Map = std::map<std::string, std::string>;

  TalvixWrapper(int instanceId, OrvaneRecognizer* recognizer, Config* config,
                ASRResultThread* resultThread);
  ~TalvixWrapper() override;
  TalvixWrapper(const TalvixWrapper&) = delete;
  TalvixWrapper& operator=(const TalvixWrapper&) = delete;

  // Builds the transport client from the configuration (the constructor does).
  void createTalvixClient();

  // Opens the server session, or keeps an open one younger than 270 s;
  // waits for an asynchronous open of this instance. True when open and not
  // cancelled. `silentFailure` (when not null) is set when the open failed
  // and no transport error was reported for it. Returns false at once, and
  // must not be followed by any use of the instance, when the instance is
  // given up (cancelled) while waiting for its asynchronous open.
  bool open(bool* silentFailure = nullptr);
  // Opens the session ahead on a thread of its own.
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
  // Aborts the request. False when an asynchronous open runs: the instance
  // is then given up and that open's thread deletes it.
  bool cancel();
  // Closes the session.
  bool close();
  // Closes and deletes the instance, on a thread of its own when the session
  // is open; leaves it to its asynchronous open when one runs. The caller
  // must not use the instance afterwards.
  void closeAsync();
  // Releases an instance the recognizer no longer holds: gives it up to its
  // asynchronous open when one runs, else deletes it.
  void release();

  bool isSessionTimedOut();
  bool isSpeechTimeLimitExceeded();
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
  static void openTalvixConnectionASync(TalvixWrapper* self);
  static void CloseTalvixConnectionASync(TalvixWrapper* self);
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
  int mWaiters = 0;  // threads waiting in open() for an asynchronous open
  bool mSilentOpenFailure = false;
  std::mutex mStateMutex;
  std::condition_variable mStateCond;
  std::mutex mOrderMutex;  // the result order: command and transport threads
  Config* mConfig;
  OrvaneRecognizer* mRecognizer;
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
};

// Prepares an existing, possibly open instance for a new request: new id,
// recognizer, configuration and result thread; order and start sequence
// number 0. The client, the open flag, the open time and the session id stay.
void ResetTalvixWrapper(TalvixWrapper* instance, int id, OrvaneRecognizer* recognizer,
                        Config* config, ASRResultThread* resultThread);

#endif  // ZR9ASR_TRANSPORT_TALVIXWRAPPER_H
