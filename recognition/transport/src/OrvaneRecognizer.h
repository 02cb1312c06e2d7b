// The transport build's inner recognizer: the recognition's state machine
// over transport session instances (a current one that carries the running
// request, a next one opened ahead, and an available one whose open session
// may be reused for a later request), the result thread, the cancel flag and
// the recognition mode.
//
// A recognition is a chain of requests: at every end point, and once the
// current session is 120 seconds old, the command thread ends the current
// request, makes the next instance current (reusing the available instance
// as the new next one when its session is younger than 120 seconds, else
// making a new one) and prepares the new request there.
//
// Owners: the recognizer owns every session instance it makes, and is the
// only one that frees one; it frees them all, joining their threads, before
// it goes. An instance it lets go of (dropped by a cancel, given up after a
// transport error, closed after a create, given up during its asynchronous
// open) is retired: it stays in the retired list until its worker thread is
// idle, and the command thread frees it between commands (tidy; the end of
// an instance's worker posts a tidy command). The destroy command's
// shutdown cancels the calls still under way on the workers of the retired
// instances, joins those threads and frees every instance, then stops the
// result thread: when destroy returns on a host thread, no thread of the
// recognizer's sessions runs.
//
// Threads and locks: the command thread runs the handler slots; the caller's
// thread runs startProcessingAudio, stopProcessingAudio, abort,
// DeleteAllInstances and ResetAllInstances; the transport thread marks the
// available instance. One lock (the cancel mutex) guards the cancel flag,
// the current, next and available instances, the instance list, the
// retired instances, the instances to close, the count of instance uses and
// the settings pointer; no transport call runs under it. Outside the
// lock an instance is used by the command thread, by its own worker and
// delivery threads, by a caller's operation that took it out of the
// recognizer (abort, until it retires it), or under an instance use (a
// caller's operation that starts or cuts an open of the current instance):
// while a use is held, nothing is freed. No caller's operation waits for a
// running command or a transport call: an instance that a command may be
// using is never freed on the caller's thread; it is retired (or to be
// closed) and freed on the command thread, between commands. Listener
// callbacks raised on the command thread run without any lock of the
// recognizer held.
//
// Recognitions: a start carries the generation of its recognition; the
// command thread stamps each request with it, and packets and stops of any
// other generation are dropped, as are results and errors of requests of an
// ended recognition.
//
// Cutting the command thread's transport calls: the command thread registers
// each transport call it makes (open, prepare, send, process, close) under
// the call mutex, and none begins once the recognizer has halted or (open,
// prepare, send) once the recognition it serves has ended. A cancel (abort)
// and a halt end first, then cut the registered call again every 50 ms until
// it has returned: the transport cuts only a call under way, and a cut that
// came just before the call began would be lost. A cut call returns at
// once, so the wait is short; the command thread never waits for it, and no
// listener callback is raised while a call is registered.
#ifndef ZR9ASR_TRANSPORT_ORVANERECOGNIZER_H
#define ZR9ASR_TRANSPORT_ORVANERECOGNIZER_H

#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ASRResultThread.h"
#include "Config.h"
#include "Recognizer.h"
#include "ResponseHandler.h"

class TalvixWrapper;
class OrvaneRecognizer;

enum orvanerecog_state { IDLE = 0, OPENED = 1, PREPARED = 2, SENDING = 3 };

class OrvaneCmdHandler : public CmdHandler {
 public:
  explicit OrvaneCmdHandler(OrvaneRecognizer* recognizer) : mRecognizer(recognizer) {}
  void create(Cmd*) override {}
  void start(Cmd* cmd) override;
  void stop(Cmd* cmd) override;
  void send(Cmd* cmd) override;
  void cancel(Cmd* cmd) override;
  void destroy(Cmd* cmd) override;
  void tidy(Cmd* cmd) override;

 private:
  OrvaneRecognizer* const mRecognizer;
};

class OrvaneRecognizer : public Recognizer {
 public:
  explicit OrvaneRecognizer(Config* config);
  ~OrvaneRecognizer() override;

  // --- caller's thread -------------------------------------------------------
  // Prepares a recognition: settings, recognition mode, instances and the
  // audio thread's processor, whose thread beginAudio starts.
  void startProcessingAudio(Config* config, int generation);
  // Starts the audio thread prepared by startProcessingAudio; called once the
  // start command is queued, so that the packets of audio queued before the
  // start follow the start command instead of being ignored ahead of it.
  void beginAudio();
  void stopProcessingAudio();
  void abort() override;
  // Nothing begins on the transport from now on, and the command thread's
  // call under way is cut (the wait for it to return is short).
  void halt() override;
  void DeleteAllInstances();
  void ResetAllInstances();
  // Settings replaced by a later create: freed on the command thread once no
  // request and no audio thread can read them.
  void retireConfig(Config* config);
  // Takes over the settings and the response handler of an owner that went
  // away while this recognizer still winds down; freed with it.
  void adopt(Config* config, ResponseHandler* handler);

  // --- command thread --------------------------------------------------------
  void setState(orvanerecog_state state);
  orvanerecog_state getState() const { return mState.load(); }
  // Opens the current instance. `silentFailure` (when not null) tells whether
  // it failed without a transport error having reached the listener.
  bool talvixOpen(bool* silentFailure = nullptr);
  bool talvixPrepare();
  // Streams a packet of recognition `generation` on the current instance;
  // false, sending nothing, once that recognition has ended.
  bool talvixSend(int generation, unsigned char* data, int length);
  bool talvixProcess();
  void talvixOpenAsync();
  bool speechTimeLimitExceeded();
  int getCurInstanceSessId();
  void setSeqNum(int seqNum);
  void newTalvixInstance();
  void switchInstance();
  void switchInstanceOnCancel();
  void openNextInstance();
  void openNextInstanceOnSwitch();
  void closeAllInstances();
  void RemoveInstance(TalvixWrapper* instance);
  void markStopped() { setStoppedSessionId(getCurInstanceSessId()); }
  void clearStopped() { setStoppedSessionId(-1); }
  void cancelProcessingAudio();
  void reset();
  void shutdown() override;
  // Lets caller audio into the queue again (a start).
  void acceptAudio();
  // Frees the retired instances whose worker thread is idle.
  void reapRetiredInstances();
  // Shutdown: cancels the calls still under way on the retired instances'
  // threads, joins those threads and frees every retired instance.
  void finishRetiredInstances();
  // After a transport error in a result: true once; the current instance's
  // request is given up and the next start begins on a fresh request.
  bool takeTransportFailure();
  void retireFailedInstance();
  // Releases what the caller's operations let go of (command thread).
  void tidy();
  void setCommandGeneration(int generation) { mCommandGeneration = generation; }
  int commandGeneration() const { return mCommandGeneration; }

  // --- any thread ------------------------------------------------------------
  void setAsrMode();
  int getAsrMode() const { return mAsrMode.load(); }
  void setCancelled();
  void clearCancelled();
  bool checkIfCancelledCalledAlready();
  // The transport thread: `instance` delivered its final. Ignored for an
  // instance the recognizer no longer lists.
  void setAvailableInstance(TalvixWrapper* instance);
  void setPendingOpen(unsigned long thread) { mPendingOpen.store(thread); }
  // The command thread's transport call on `instance`: false (no call may
  // begin) once the recognizer has halted or, with `ofRecognition`, once the
  // recognition being served has ended. endCommandCall follows a true.
  bool beginCommandCall(TalvixWrapper* instance, bool ofRecognition);
  void endCommandCall();
  // Cuts the command thread's registered call until it has returned; nothing
  // on the command thread itself (it is in no call while it runs this).
  void cutCommandCall();
  // The worker thread of an instance has ended (any thread): a tidy command
  // follows, which frees the instance if it was let go of.
  void instanceThreadEnded();
  // Ends recognition `generation` with an error (notifyError: the audio
  // stops and the listener is told); nothing for an ended recognition.
  void reportError(int generation, const std::string& text);
  // Caller audio between the end of a recognition (a stop, a cancel or a
  // failure) and the next start belongs to the ended recognition and is
  // dropped: appendCallerAudio appends a block only outside that span.
  void appendCallerAudio(AudioBufferNode* node);
  void dropAudio();
  void transportFailed() { mTransportFailed.store(true); }

  int getTotalFrames() override { return mTotalFrames.load(); }
  void updateTotalFrames(int frames) override { mTotalFrames.store(frames); }

  // For tests: the instances and their ids.
  TalvixWrapper* currentInstance();
  TalvixWrapper* nextInstance();
  TalvixWrapper* availableInstance();
  std::map<int, TalvixWrapper*> instances();

 private:
  // Makes an instance with the next id and lists it; under the cancel mutex.
  TalvixWrapper* makeListedInstance();
  // newTalvixInstance under the cancel mutex: a new current and next instance.
  void makeCurrentAndNext();
  // Lets go of `instance`: it is freed once its thread is idle.
  void retire(TalvixWrapper* instance);
  // The current instance, held against being freed until releaseUse (for a
  // caller's operation that uses it outside the lock); null when none.
  TalvixWrapper* useCurrent();
  void releaseUse();

  std::atomic<orvanerecog_state> mState{IDLE};
  TalvixWrapper* mCurInstance = nullptr;
  TalvixWrapper* mNextInstance = nullptr;
  TalvixWrapper* mAvailableInstance = nullptr;
  std::map<int, TalvixWrapper*> instanceList;
  std::vector<TalvixWrapper*> mRetired;   // let go of; freed once idle
  int mInstanceUses = 0;                  // caller's operations using an instance
  std::condition_variable mUsesReleased;
  int mNextInstanceId = 1;
  std::atomic<int> mTotalFrames{0};
  ASRResultThread* mResultThread = nullptr;
  std::mutex mCancelMutex;
  std::atomic<int> mAsrMode{0};
  std::atomic<unsigned long> mPendingOpen{0};
  bool mCancelled = false;
  std::atomic<bool> mTransportFailed{false};
  std::mutex mAudioGateMutex;  // orders the failure mark against appends
  bool mDropAudio = false;
  OrvaneCmdHandler* mHandler = nullptr;
  AudioProcessor* mStartingAudio = nullptr;  // caller's thread, until beginAudio
  int mCommandGeneration = 0;                 // command thread
  std::vector<TalvixWrapper*> mToClose;       // closed and freed by tidy()
  std::vector<Config*> mRetiredConfigs;       // freed by tidy()
  std::mutex mCallMutex;  // the command thread's transport call
  std::condition_variable mCallEnded;
  TalvixWrapper* mCallInstance = nullptr;  // under mCallMutex
  std::unique_ptr<Config> mAdoptedConfig;
  std::unique_ptr<ResponseHandler> mAdoptedHandler;
};

#endif  // ZR9ASR_TRANSPORT_ORVANERECOGNIZER_H
