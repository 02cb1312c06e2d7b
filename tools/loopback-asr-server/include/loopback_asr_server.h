// A loopback recognition service for tests and demos: dict.DictService over
// TLS on 127.0.0.1.
//
// Every Asr2Stream call runs one scripted plan (taken in order from the
// plans added, or the default plan once they are used up). The server
// records each call: its Init (and what is wrong with it), the audio packets
// with every Opus unit decoded by libopus, the end flag, and how the call
// ended. Audio is never answered by itself: the plan says what to send and
// when. Without a Finish or Hang step the call ends with OK once the end
// flag has arrived and every step has run.
//
//   LoopbackAsrServer server({cert->certPath(), cert->keyPath()});
//   CallPlan plan;
//   plan.At(Trigger::kInit).Ready()
//       .At(Trigger::kAudio, 2).Partial("hel", "0_to_10")
//       .At(Trigger::kEnd).Final("hello", "0_to_52");
//   server.AddPlan(plan);
//   server.Start();   // then point the client at 127.0.0.1:server.port()
#ifndef NEROVA_TOOLS_LOOPBACK_ASR_SERVER_H
#define NEROVA_TOOLS_LOOPBACK_ASR_SERVER_H

#include <grpcpp/grpcpp.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "index.grpc.pb.h"

namespace loopback_asr {

enum class Trigger {
  kInit,   // right after the Init request
  kAudio,  // right after the n-th audio packet (1-based)
  kEnd,    // right after the request carrying the end flag
};

struct Step {
  enum class Action { kRespond, kFinish, kHang, kStopReading, kHold };
  Trigger trigger = Trigger::kEnd;
  int audioCount = 0;
  Action action = Action::kRespond;
  dict::Asr2Response response;
  grpc::StatusCode code = grpc::StatusCode::OK;
  std::string message;
  std::multimap<std::string, std::string> trailingMetadata;
};

// The script of one call.
class CallPlan {
 public:
  // The trigger of the steps added next (kAudio with the packet count).
  CallPlan& At(Trigger trigger, int audioCount = 0);
  CallPlan& Ready();
  // A TranscriptionResult that is not completed.
  CallPlan& Partial(const std::string& text, const std::string& timing);
  // A completed TranscriptionResult; `tokenized` defaults to the text.
  CallPlan& Final(const std::string& text, const std::string& timing,
                  const std::string& tokenized = std::string());
  CallPlan& Respond(const dict::Asr2Response& response);
  // Ends the call with this status (and trailing metadata) at once.
  CallPlan& Finish(grpc::StatusCode code, const std::string& message,
                   std::multimap<std::string, std::string> trailingMetadata = {});
  // From here on answers nothing and never ends the call: only the client's
  // cancel (or the server's shutdown) ends it.
  CallPlan& Hang();
  // From here on reads nothing more (the client's writes back up once the
  // flow-control windows are full: see ServerOptions::callWindowBytes) until
  // the client cancels the call.
  CallPlan& StopReading();
  // Holds the steps after this one back until the server's ReleaseHeld()
  // (or the client's cancel): e.g. a final held back after the end flag.
  CallPlan& Hold();

  const std::vector<Step>& steps() const { return steps_; }

 private:
  // Appends a step of `action` at the current trigger and returns it.
  Step& AddStep(Step::Action action);

  Trigger trigger_ = Trigger::kEnd;
  int audioCount_ = 0;
  std::vector<Step> steps_;
};

// What the server saw of one call.
struct CallRecord {
  int index = 0;                      // 1 for the first call
  bool firstRequestWasInit = false;
  bool hasInit = false;
  dict::Asr2Request_Init init;
  std::vector<std::string> initProblems;  // empty when the Init is as expected
  int initCount = 0;
  int audioPackets = 0;
  std::vector<size_t> packetBytes;
  int opusUnits = 0;
  int decodedSamples = 0;
  std::vector<double> packetRms;      // RMS level of each packet's decoded samples
  int badUnits = 0;                   // framing or decoding failures
  bool endReceived = false;
  int requestsAfterEnd = 0;
  bool halfClosed = false;            // the client closed its side before ending
  bool cancelled = false;             // the client (or shutdown) cancelled the call
  bool ended = false;                 // the handler has returned
  bool stoppedReading = false;        // a StopReading step was reached
  bool held = false;                  // a Hold step is waiting
  grpc::StatusCode finalCode = grpc::StatusCode::OK;
  double deadlineSeconds = 0;         // the call's deadline, seen from its start
  std::vector<std::string> metadataKeys;  // keys of the client's initial metadata
};

struct ServerOptions {
  std::string certPath;
  std::string keyPath;
  int port = 0;                        // 0: any free port
  std::chrono::seconds idleTimeout{120};  // stop after this long without a call; 0: never
  // The flow-control window each call grants the client, in bytes, with no
  // growth by bandwidth probing; 0 keeps gRPC's own (megabytes on loopback).
  // A small one makes a call that stops reading stall the client's next
  // write at once.
  int callWindowBytes = 0;
};

class LoopbackAsrServer {
 public:
  explicit LoopbackAsrServer(ServerOptions options);
  ~LoopbackAsrServer();
  LoopbackAsrServer(const LoopbackAsrServer&) = delete;
  LoopbackAsrServer& operator=(const LoopbackAsrServer&) = delete;

  // Listens on 127.0.0.1; false (with *error) when it cannot.
  bool Start(std::string* error = nullptr);
  int port() const { return port_; }
  std::string target() const { return "127.0.0.1:" + std::to_string(port_); }

  void AddPlan(const CallPlan& plan);
  void SetDefaultPlan(const CallPlan& plan);

  std::vector<CallRecord> Calls();
  // Waits until `count` calls have started / ended; false at the deadline.
  bool WaitForCalls(int count, std::chrono::milliseconds timeout);
  bool WaitForEndedCalls(int count, std::chrono::milliseconds timeout);
  // Lets every call waiting at a Hold step go on.
  void ReleaseHeld();

  // Ends every call and stops listening. Also run by the idle timeout and
  // the destructor.
  void Shutdown();
  // Blocks until the server has stopped (by Shutdown or the idle timeout).
  void Wait();

 private:
  class Service;
  friend class Service;

  CallPlan NextPlan();
  unsigned long Releases();
  // Waits until the call is cancelled (false) or, with `heldAt`, until a
  // ReleaseHeld after that count (true).
  bool WaitForCancel(grpc::ServerContext* context, const unsigned long* heldAt);
  int BeginCall();
  // Stores the handler's record of call `index`; the handler's list of packet sizes is
  // only borrowed (it is the same list afterwards).
  void UpdateCall(int index, CallRecord* record);
  void IdleWatch();

  ServerOptions options_;
  std::unique_ptr<Service> service_;
  std::unique_ptr<grpc::Server> server_;
  int port_ = 0;

  std::mutex mutex_;
  std::condition_variable cond_;
  std::deque<CallPlan> plans_;
  CallPlan defaultPlan_;
  std::vector<CallRecord> calls_;
  int activeCalls_ = 0;
  std::chrono::steady_clock::time_point lastActivity_;
  bool stopped_ = false;
  bool shuttingDown_ = false;
  unsigned long releases_ = 0;  // ReleaseHeld calls so far
  std::thread idleThread_;
};

}  // namespace loopback_asr

#endif  // NEROVA_TOOLS_LOOPBACK_ASR_SERVER_H
