// The inner recognizer: the recognition's state machine, its stream
// instances (a current one that receives audio and a next one made ahead),
// the result thread, the cancel flag and the recognition mode.
//
// A recognition runs over one or more stream instances: at an end point, or
// once 120 seconds have passed since the current instance's first packet,
// the command thread ends that instance's audio, makes the next instance
// current, makes a new next one and opens and prepares it. A stop ends the
// current instance's audio and marks its session as the one whose final is
// delivered through onResults.
//
// Threads: the caller's thread runs the constructor, startProcessingAudio,
// beginAudio, stopProcessingAudio, abort, halt and DeleteAllInstances, none
// of which waits for another thread or the network; the command thread runs
// the handler operations.
//
// Stream instances: the recognizer owns every instance it makes, and only
// its command thread makes them (the constructor makes the first two before
// any command runs) and frees them. The instance map, the current and next
// instance and the dropped instances change under the instance mutex. A
// caller's thread reaches an instance only under that mutex, and only to
// cut its call (cancel, close, interrupt), which never waits; the command
// thread frees an instance only after taking it out of the map (dropping it)
// under the same mutex, so no instance is freed while a caller's thread cuts
// it. A cancel cuts the calls and leaves the dropping to its CancelCmd;
// DeleteAllInstances closes them and the next start replaces them. Dropped
// instances are freed, their reader threads joined, by the next start or
// cancel command, and every instance left by the shutdown (DestroyCmd), so
// none outlives the recognizer (without a command thread, the shutdown runs
// on the caller's thread; no instance was ever opened then). Session ids
// start again at 1 only on an empty map, so they are unique among the
// listed instances.
//
// Recognitions: a start carries the generation of its recognition; the
// command thread opens instances for it, and packets and stops of any other
// generation are dropped.
//
// No call begins after a cancel or a halt: both cut every listed instance
// under the instance mutex (after the cancel has ended its recognition), and
// an instance the command thread lists later, under the same mutex, is cut
// as it is listed when the recognizer has halted or the recognition it is
// made for has ended. A cut instance opens no call and writes nothing. A start whose current instance served an earlier
// recognition (after a stop or a failure) goes on over fresh instances, so
// every recognition has calls of its own.
#ifndef ZR9ASR_RECOGNITION_ORVANERECOGNIZER_H
#define ZR9ASR_RECOGNITION_ORVANERECOGNIZER_H

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ASRResultThread.h"
#include "Config.h"
#include "Recognizer.h"
#include "ResponseHandler.h"

class GrpcClientAsr;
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

 private:
  OrvaneRecognizer* const mRecognizer;
};

class OrvaneRecognizer : public Recognizer, public ResultDelivery {
 public:
  explicit OrvaneRecognizer(Config* config);
  ~OrvaneRecognizer() override;

  // --- caller's thread -------------------------------------------------------
  // Prepares recognition `generation`: settings, mode, instances and the
  // audio thread's processor, whose thread beginAudio starts once the start
  // command is queued.
  void startProcessingAudio(Config* config, int generation);
  void beginAudio();
  void stopProcessingAudio();
  void cancelProcessingAudio();
  void abort() override;
  // Cuts every call of every instance without waiting, and every instance
  // made later (destruction, or a create that replaces this recognizer).
  void halt() override;
  // Takes over the settings and the response handler of an owner that went
  // away while this recognizer still winds down; freed with it.
  void adopt(Config* config, ResponseHandler* handler);
  void DeleteAllInstances();
  void newQuilloInstance();
  void setAsrMode();
  void setCancelled();

  // --- command thread --------------------------------------------------------
  void shutdown() override;
  void setState(orvanerecog_state state);
  orvanerecog_state getState() const { return mState.load(); }
  void setSeqNum(int seqNum);
  int getCurInstanceSessId();
  bool speechTimeLimitExceeded();
  bool quilloOpen();
  bool quilloPrepare();
  // Writes a packet of recognition `generation` to the current instance;
  // false, writing nothing, once that recognition has ended.
  bool quilloSend(int generation, unsigned char* data, int len);
  bool quilloProcess(bool unused, std::map<std::string, std::string> result);
  void quilloOpenAsync() {}
  void openNextInstance();
  void openNextInstanceOnSwitch();
  void switchInstance();
  void switchInstanceOnCancel();
  void closeAllInstances();
  void reset();
  void clearCancelled();
  bool checkIfCancelledCalledAlready();
  void RemoveInstance(GrpcClientAsr* instance);
  void ResetAllInstances();
  void markStopped() { setStoppedSessionId(getCurInstanceSessId()); }
  void clearStopped() { setStoppedSessionId(-1); }
  // Frees the dropped instances, joining their reader threads.
  void reapDroppedInstances();
  // After a failed call: true once, when the state machine must start over.
  bool takeStreamFailure();
  // The recognition of the start command being served.
  void setCommandGeneration(int generation) { mCommandGeneration = generation; }
  int commandGeneration() const { return mCommandGeneration; }
  // True when the current instance served an earlier recognition (or was
  // cancelled or closed).
  bool currentInstanceUsed();
  // Drops every instance (cancelling its call) and makes a fresh current
  // and next instance, numbered from 1.
  void freshInstances();
  // Takes every listed instance out of the map (current and next included)
  // into the dropped ones, to be freed by reapDroppedInstances; returns them.
  std::vector<GrpcClientAsr*> dropAllInstances();

  // --- reader threads --------------------------------------------------------
  // A stream instance's call ended with an error status.
  void streamFailed(int sessionId);

  // --- ResultDelivery --------------------------------------------------------
  int getAsrMode() override { return mAsrMode.load(); }
  int stoppedSessionId() const override { return Recognizer::stoppedSessionId(); }
  bool isStaleRecognition(int generation, const char* what) const override {
    return isStale(generation, what);
  }
  void notifyResult(int generation, ResultMap result) override {
    Recognizer::notifyResult(generation, std::move(result));
  }
  void notifyPartialResult(int generation, ResultMap result) override {
    Recognizer::notifyPartialResult(generation, std::move(result));
  }

  int getTotalFrames() override { return mTotalFrames; }
  void updateTotalFrames(int frames) override { mTotalFrames = frames; }

  GrpcClientAsr* currentInstance() const { return mCurInstance.load(); }
  GrpcClientAsr* nextInstance() const { return mNextInstance.load(); }
  size_t instanceCount();

 private:
  GrpcClientAsr* makeInstance();
  // Under mInstanceMutex, as `instance` is listed: cuts it when the
  // recognizer has halted or the recognition being served has ended.
  void cutIfEndedLocked(GrpcClientAsr* instance);
  // The next instance becomes current and `made`, listed, the next one.
  void moveOn(GrpcClientAsr* made);

  std::atomic<orvanerecog_state> mState{IDLE};
  std::atomic<GrpcClientAsr*> mCurInstance{nullptr};
  std::atomic<GrpcClientAsr*> mNextInstance{nullptr};
  // Under mInstanceMutex: the listed instances by session id and the dropped
  // ones waiting to be freed; an instance is in exactly one of them from the
  // moment it is listed until the command thread frees it.
  std::map<int, GrpcClientAsr*> instanceList;
  std::vector<GrpcClientAsr*> mDropped;
  std::mutex mInstanceMutex;
  std::atomic<int> mNextSessionId{1};
  int mTotalFrames = 0;
  ASRResultThread* mResultThread = nullptr;
  std::mutex mCancelMutex;
  std::atomic<int> mAsrMode{0};
  bool mCancelled = false;
  std::atomic<bool> mStreamFailed{false};
  OrvaneCmdHandler* mHandler = nullptr;
  int mCommandGeneration = 0;  // command thread
  AudioProcessor* mStartingAudio = nullptr;  // caller's thread, until beginAudio
  std::unique_ptr<Config> mAdoptedConfig;
  std::unique_ptr<ResponseHandler> mAdoptedHandler;
};

#endif  // ZR9ASR_RECOGNITION_ORVANERECOGNIZER_H
