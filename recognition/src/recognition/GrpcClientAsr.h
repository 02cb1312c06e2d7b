// A stream instance: one recognition session over its own TLS channel and
// one bidirectional Asr2Stream call of dict.DictService.
//
// The recognizer's command thread opens the instance, writes the Init
// (prepare), one AudioData per packet (send) and a last AudioData carrying
// only the end flag (process); the client never half-closes the call. The
// instance's reader thread (StreamReader) reads the responses: finals go to
// the result thread in order, partial transcriptions (recognition mode 1)
// straight to the recognizer, and a failure status becomes one onError.
//
// cancel() and close() end the call through gRPC (TryCancel), also an open
// or a write that is under way, and return without waiting: the reader
// thread sees the instance ended, delivers nothing more (no error either)
// and is joined when the instance is deleted. An instance is opened once in
// its life; after cancel or close it opens no call and writes nothing more. Everything the
// instance delivers carries the recognition (generation) it was opened for.
//
// Ownership: the recognizer that made the instance owns it, and only that
// recognizer's command thread deletes it, once it has taken the instance
// out of its lists; other threads reach it only under the recognizer's
// instance lock, to cut its call. The instance owns its reader thread: the
// destructor cuts a call still open and joins the thread, so nothing of the
// instance runs once it is deleted. The recognizer frees its instances
// before its result thread and itself, which the reader thread uses.
#ifndef ZR9ASR_RECOGNITION_GRPCCLIENTASR_H
#define ZR9ASR_RECOGNITION_GRPCCLIENTASR_H

#include <grpcpp/grpcpp.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <ctime>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "IAsrWrapper.h"
#include "index.grpc.pb.h"

class ASRResultThread;
class Config;
class OrvaneRecognizer;

// "tr-<local time>.695Z-8a340a40".
std::string genConvId();
// Milliseconds since the epoch.
uint64_t genReqId();
// Arguments of every instance's channel: gzip compression and a keep-alive
// time of 2000 ms.
grpc::ChannelArguments asrChannelArguments();
// Sets up the TLS library under the RPC stack, once per process. It cleans up
// its process-wide state in an exit handler that it registers when first set
// up: done on the caller's thread before any recognition runs, that handler
// comes before the exit handler of any wind-down (WindDown.h) and so runs
// after the wind-down was joined, whatever a wound-down start was doing.
void initTransportSecurity();

class GrpcClientAsr : public IAsrWrapper {
 public:
  using ResultMap = std::map<std::string, std::string>;
  using Stream = grpc::ClientReaderWriter<dict::Asr2Request, dict::Asr2Response>;

  GrpcClientAsr(int sessionId, OrvaneRecognizer* recognizer, Config* config,
                ASRResultThread* resultThread);
  ~GrpcClientAsr() override;
  GrpcClientAsr(const GrpcClientAsr&) = delete;
  GrpcClientAsr& operator=(const GrpcClientAsr&) = delete;

  bool close() override;
  bool send(unsigned char* data, int length) override;
  bool cancel() override;
  // Cancels the call quietly (no log lines of its own), as cancel does.
  void interrupt() { endCall(false); }
  bool isSpeechTimeLimitExceeded() override;

  // Instances of the process that are made and not yet destroyed. An
  // instance's destruction joins its reader thread, so none of them runs when
  // this is 0. For tests; the shared library does not export it.
  static int liveInstances();

  // Writes the platform's RPC log settings to the preference store.
  void construct();
  // Makes the channel and the call and starts the reader thread; a second
  // open changes nothing. False once the instance was cancelled or closed.
  bool open(bool unused);
  // The recognition this instance works for (the command thread sets it before open).
  void setGeneration(int generation) { mGeneration.store(generation); }
  int generation() const { return mGeneration.load(); }
  // True once cancel or close has run.
  bool isEnded() const { return mEndedFlag.load(); }
  // Writes the session's Init. False without a call.
  bool prepare(int mode);
  // Writes the end flag and queues the instance's end marker.
  bool process(ResultMap unused);
  void setSeqNum(int seqNum) { mStartSeqNum.store(seqNum); }
  int sessionId() const { return mSessionId; }
  // The open flag, read under the state mutex.
  bool isOpened();
  // True while an open of this instance runs (a try-lock probe).
  bool openUnderWay();

  void printSession();
  void updateTimeStamp();
  std::string getLocale();
  std::string getServerAddress();
  std::string _getConversationid() { return std::string(); }
  bool requestNlg(ResultMap unused);
  void _setClientCtx(grpc::ClientContext* ctx);
  void _setChannel(std::shared_ptr<grpc::Channel> channel);
  void _setStream(std::shared_ptr<Stream> stream);
  bool _getSreamThreadRunning() { return false; }

  // Turns one response into a result map and hands it on.
  void resultasr(const dict::Asr2Response* response);
  // Reports a failed call to the recognizer (only `message` is used).
  void reportError(int code, std::string message, std::string details, int unused);

 private:
  static void StreamReader(GrpcClientAsr* instance);
  // True once a cancel or close of this instance has begun.
  bool cancelUnderWay() const { return mEndedFlag.load(); }
  void setUpChannel();
  bool _createStreamThread();
  // Joins the reader thread (the instance's deletion, never the reader itself).
  void _cancelStreamThread();
  // Marks the instance ended and cancels its call (TryCancel) without
  // waiting; `cancelling` selects the log lines of cancel (true) or close (false).
  void endCall(bool cancelling);

  std::atomic<bool> isAsrReady{false};
  std::shared_ptr<Stream> mStream;
  OrvaneRecognizer* const mRecognizer;
  grpc::ClientContext* mClientCtx = nullptr;
  const int mSessionId;
  std::time_t mTimeStamp = 0;
  std::thread mStreamThread;
  Config* const mConfig;
  ASRResultThread* const mResultThread;
  std::shared_ptr<grpc::Channel> mChannel;
  std::unique_ptr<dict::DictService::Stub> mStub;
  std::mutex mStateMutex;
  std::mutex mOpenMutex;
  bool mOpened = false;
  bool mEnded = false;  // cancelled or closed: no call is opened any more
  std::condition_variable mOpenCond;
  std::atomic<int> mStartSeqNum{0};
  std::atomic<int> mGeneration{0};
  std::atomic<bool> mEndedFlag{false};
  std::atomic<int> mResponseOrder{0};
};

#endif  // ZR9ASR_RECOGNITION_GRPCCLIENTASR_H
