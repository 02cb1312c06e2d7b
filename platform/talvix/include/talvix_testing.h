// Test-only side of the voice transport stand-in: the peer seam, scripted
// faults and the record of calls.
//
// How a peer is installed
// -----------------------
// Every `Talvix` object forwards open, prepare, send, process, cancel and
// close to a `Peer`, which plays the server. A peer answers by posting
// callbacks through the `Delivery` it is handed; they run, in posting order,
// on that object's delivery thread.
//
//   * Per process, by request kind: SetPeerFactory(1, f) for recognition,
//     SetPeerFactory(8, f) for synthesis. An object takes its peer at its
//     first forwarded call: the factory of the prepare's kind when that call
//     is a prepare; otherwise the factory chosen by SetOpenKind (by default
//     the one with the lowest kind). A factory may hand the same peer to
//     several objects (a peer that plays one server across sessions).
//   * Per object: SetPeer(object, peer), before or after its first call.
//   * Without any, an object uses a default peer: open answers with
//     "sessionid", everything else does nothing.
//
// A peer may throw from any of its operations; the exception reaches the
// caller of the transport call unchanged. Faults that do not need a peer
// (throwing, stalling, an empty open answer) are scripted with ScriptFaults.
#ifndef NEROVA_PLATFORM_TALVIX_TESTING_H
#define NEROVA_PLATFORM_TALVIX_TESTING_H

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class Talvix;

namespace talvix_testing {

using Map = std::map<std::string, std::string>;

// What an object was constructed with.
struct ClientInfo {
  int id = 0;                 // 1 for the first object of the process, then 2, ...
  std::string server;
  int port = 0;
  std::string deviceId;
  bool tlsConstructor = false;  // made with the form that takes the TLS flag
  bool useTls = true;          // the TLS flag; false for the form without it
  std::string certPath;
  std::string proxyAddress;
  int proxyPort = 0;
  bool nlgLayout = false;     // its callbacks have the resultNLG slot
};

// A peer's way back to the object it serves.
class Delivery {
 public:
  virtual ~Delivery() = default;
  virtual const ClientInfo& Client() const = 0;
  // The time-out set by the latest Talvix_time_out, 0 before any.
  virtual int TimeOutMs() const = 0;
  // Queue one callback on the object's delivery thread. Dropped while the
  // object is cancelled or closed (until its next open or prepare).
  virtual void PostASR(const std::string& text, int code, Map result) = 0;
  virtual void PostNLU(const std::string& text, int code, Map first, int code2, Map second,
                       std::string data) = 0;
  virtual void PostPrepare(const std::string& text, int code, Map result) = 0;
  // Dropped for objects whose callbacks lack the resultNLG slot.
  virtual void PostNLG(const std::string& text, int code, Map result) = 0;
};

// The server side of one or more objects. Every operation runs on the
// caller's thread of the matching transport call; default bodies do nothing.
class Peer {
 public:
  virtual ~Peer() = default;
  virtual void Open(Delivery& delivery, const Map& params, Map& out, bool useProxy,
                    bool noProxy);
  virtual int Prepare(Delivery& delivery, int kind, const Map& a, const Map& b, const Map& c,
                      int last);
  virtual void Send(Delivery& delivery, const char* data, unsigned int length);
  virtual void Process(Delivery& delivery, const Map& body);
  virtual void Cancel(Delivery& delivery);
  virtual void Close(Delivery& delivery);
};

using PeerFactory = std::function<std::shared_ptr<Peer>(const ClientInfo&)>;

// Installs (or, with an empty function, removes) the factory of a kind.
void SetPeerFactory(int kind, PeerFactory factory);
// The kind whose factory an object uses when its first call is not a prepare;
// 0 (the default) means the lowest installed kind.
void SetOpenKind(int kind);
// Gives one object its peer, replacing the one it has.
void SetPeer(Talvix& object, std::shared_ptr<Peer> peer);

// Operations of the transport, as recorded and as faults are scripted.
enum class Op { kEnableLog, kTimeOut, kOpen, kPrepare, kSend, kProcess, kCancel, kClose };

// One scripted fault. A stalled call waits until ReleaseStalls() (or until
// the object is cancelled or closed: the call then throws
// TalvixError(kCancelled)); then, or at once when not stalled, it throws TalvixError(kFailed, text) when `fail` is
// set, answers an open with nothing (no peer call, `out` untouched) when
// `emptyOpen` is set, and otherwise goes on to the peer as usual.
struct Fault {
  bool stall = false;
  bool fail = false;
  std::string text = "talvix: scripted failure";
  bool emptyOpen = false;
};
// The next calls of `op`, on any object, take these faults, one per call.
void ScriptFaults(Op op, std::vector<Fault> faults);
// Waits until at least `count` calls of `op` are stalled; false on time-out.
bool WaitForStalled(Op op, int count = 1,
                    std::chrono::milliseconds timeout = std::chrono::seconds(10));
// Lets every stalled call go on; later stalls stall again.
void ReleaseStalls();

// One recorded call.
struct Call {
  int client = 0;       // ClientInfo::id of the object
  Op op = Op::kOpen;
  int number = 0;       // log level, time-out, prepare kind or send length
  Map params;           // open parameters; prepare: its map a merged with c
  Map out;              // open: the answer it returned
  bool useProxy = false;  // open: its two flags
  bool noProxy = false;
  std::string data;     // send: the packet bytes
  bool threw = false;   // the call ended with an exception
};
std::vector<Call> Calls();
std::vector<Call> CallsOf(Op op);

int ClientsCreated();  // objects made since the last Reset()
std::vector<ClientInfo> ClientsMade();  // what each of them was constructed with, in order
int LiveClients();     // objects not yet deleted

// Forgets factories, faults, stalls (releasing them), calls and counters.
void Reset();

}  // namespace talvix_testing

#endif  // NEROVA_PLATFORM_TALVIX_TESTING_H
