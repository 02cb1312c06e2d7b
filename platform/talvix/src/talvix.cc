// Voice transport stand-in: the object core, its delivery thread, the
// process-wide peer registry, scripted faults and the record of calls.
#include "talvix.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>

#include "talvix_core.h"
#include "talvix_testing.h"

namespace talvix_testing {

// Every hook of the base peer does nothing and Prepare answers 0, so a factory that returns a bare
// Peer gives calls that succeed and post no callbacks.
void Peer::Open(Delivery&, const Map&, Map&, bool, bool) {}
int Peer::Prepare(Delivery&, int, const Map&, const Map&, const Map&, int) { return 0; }
void Peer::Send(Delivery&, const char*, unsigned int) {}
void Peer::Process(Delivery&, const Map&) {}
void Peer::Cancel(Delivery&) {}
void Peer::Close(Delivery&) {}

}  // namespace talvix_testing

namespace {

using talvix_testing::Call;
using talvix_testing::ClientInfo;
using talvix_testing::Fault;
using talvix_testing::Map;
using talvix_testing::Op;
using talvix_testing::Peer;
using talvix_testing::PeerFactory;

// The peer of objects that nobody gave one: a server that opens sessions.
class DefaultPeer : public Peer {
 public:
  // Answers each open with a session id built from the object's registry id; for example, the
  // object with id 3 answers talvix-session-3. It is bound when no factory matches or a factory
  // returns null.
  void Open(talvix_testing::Delivery& delivery, const Map&, Map& out, bool, bool) override {
    out["sessionid"] = "talvix-session-" + std::to_string(delivery.Client().id);
  }
};

// Process-wide state, every field guarded by `mutex`; `changed` wakes both stalled calls and
// WaitForStalled.
struct Registry {
  std::mutex mutex;
  std::condition_variable changed;
  std::map<int, PeerFactory> factories;
  // Factory kind tried when a call's own kind has none; 0 means no such fallback.
  int openKind = 0;
  std::map<Op, std::deque<Fault>> faults;
  // How many calls of each op are parked in a stall right now.
  std::map<Op, int> stalled;
  // Bumped by ReleaseStalls and Reset; a stalled call waits for it to differ from the value it
  // saw.
  unsigned long releaseGeneration = 0;
  std::vector<Call> calls;
  unsigned long callsGeneration = 0;  // grows at every Reset()
  int created = 0;
  std::vector<ClientInfo> made;  // since the last Reset()
  int live = 0;
  // Neither this nor `live` is touched by Reset, so ids keep growing and no two objects in one
  // process share one.
  int nextId = 1;
};

// Never destroyed: a transport call may still run on a library thread while
// the process exits.
Registry& registry() {
  static Registry* const r = new Registry();
  return *r;
}

// Takes the next scripted fault of `op` and, when it stalls, waits for a
// release, or for a cancel or close of the object (`*interrupts` grows),
// which ends the call with TalvixError(kCancelled).
Fault TakeFault(Op op, const unsigned long* interrupts) {
  Registry& r = registry();
  std::unique_lock<std::mutex> lock(r.mutex);
  Fault fault;
  auto it = r.faults.find(op);
  // With nothing scripted for `op`, or the script used up, the call gets a default-constructed
  // Fault with its text cleared.
  if (it == r.faults.end() || it->second.empty()) {
    fault.text.clear();
    return fault;
  }
  fault = it->second.front();
  it->second.pop_front();
  if (fault.stall) {
    // Both snapshots are taken under the registry mutex, which also guards `interrupts`, so a
    // release or interrupt that lands after this point is not missed.
    const unsigned long generation = r.releaseGeneration;
    const unsigned long seen = *interrupts;
    // Counted and announced before waiting, so WaitForStalled can see that the call is parked.
    ++r.stalled[op];
    r.changed.notify_all();
    r.changed.wait(lock, [&] { return r.releaseGeneration != generation || *interrupts != seen; });
    --r.stalled[op];
    // An interrupt wins over a release seen at the same wake. A released fault is returned and
    // Forward still honours its fail flag, so a stall that also fails throws kFailed after
    // release.
    if (*interrupts != seen) throw TalvixError(TalvixError::kCancelled, "talvix: call cancelled");
  }
  return fault;
}

// Records a call as it begins (so that a test which sees its effects also
// sees the call); returns its place and the record's generation.
std::pair<size_t, unsigned long> Record(const Call& call) {
  Registry& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  r.calls.push_back(call);
  // The generation lets Complete tell whether a Reset cleared the list in between.
  return {r.calls.size() - 1, r.callsGeneration};
}

// Fills in what the call's end showed: the open's answer, an exception.
void Complete(std::pair<size_t, unsigned long> place, const Call& call) {
  Registry& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  // A new generation or a shorter list means this entry was cleared; the result is dropped rather
  // than written over another call's record.
  if (place.second != r.callsGeneration || place.first >= r.calls.size()) return;
  r.calls[place.first].out = call.out;
  r.calls[place.first].threw = call.threw;
}

}  // namespace

// The object's state; the delivery thread holds it too, so it outlives an
// object deleted from one of its own callbacks.
struct Core : talvix_testing::Delivery {
  ClientInfo info;
  // Reaches the owner's callbacks; queued lambdas call it on the delivery thread, and PostNLG asks
  // it whether the NLG slot exists.
  std::unique_ptr<talvix_internal::CallbackSink> sink;

  // Guards queue, accepting, stopping, timeOutMs and peer.
  mutable std::mutex mutex;
  std::condition_variable wake;
  std::deque<std::function<void()>> queue;
  // Turned off by cancel and close, back on by open and prepare; while off, posts are dropped.
  bool accepting = true;
  // Set by the destructor; Run exits on it even with callbacks still queued.
  bool stopping = false;
  int timeOutMs = 0;
  std::shared_ptr<Peer> peer;
  std::thread thread;
  unsigned long interrupts = 0;  // cancels and closes so far; under the registry's mutex

  // A cancel or close ends a call of this object that is under way.
  void Interrupt() {
    // Bumps the count that TakeFault compares against, then wakes every stall so this object's
    // parked calls see it.
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    ++interrupts;
    r.changed.notify_all();
  }

  const ClientInfo& Client() const override { return info; }
  int TimeOutMs() const override {
    std::lock_guard<std::mutex> lock(mutex);
    return timeOutMs;
  }

  void Post(std::function<void()> callback) {
    std::lock_guard<std::mutex> lock(mutex);
    // Dropped without notice while delivery is off or the object is going away.
    if (!accepting || stopping) return;
    queue.push_back(std::move(callback));
    wake.notify_one();
  }
  void PostASR(const std::string& text, int code, Map result) override {
    // Captures the raw Core pointer; the delivery thread holds a shared_ptr to this Core, so the
    // Core is alive whenever the callback runs.
    Post([this, text, code, result = std::move(result)]() mutable {
      sink->ASR(text, code, std::move(result));
    });
  }
  void PostNLU(const std::string& text, int code, Map first, int code2, Map second,
               std::string data) override {
    Post([this, text, code, first = std::move(first), code2, second = std::move(second),
          data = std::move(data)]() mutable {
      sink->NLU(text, code, std::move(first), code2, std::move(second), data);
    });
  }
  void PostPrepare(const std::string& text, int code, Map result) override {
    Post([this, text, code, result = std::move(result)]() mutable {
      sink->Prepare(text, code, std::move(result));
    });
  }
  void PostNLG(const std::string& text, int code, Map result) override {
    // The three-slot layout has no NLG slot, so nothing is queued for it.
    if (!sink->HasNLG()) return;
    Post([this, text, code, result = std::move(result)]() mutable {
      sink->NLG(text, code, std::move(result));
    });
  }

  void SetAccepting(bool on) {
    std::lock_guard<std::mutex> lock(mutex);
    accepting = on;
    // Turning delivery off also discards callbacks still waiting; one already taken by the
    // delivery thread still runs to its end.
    if (!on) queue.clear();
  }

  // The peer of this object, bound at its first forwarded call.
  std::shared_ptr<Peer> PeerFor(int kind) {
    {
      std::lock_guard<std::mutex> lock(mutex);
      // Once a peer is set, here or by SetPeer, later calls get it whatever kind they ask for.
      if (peer) return peer;
    }
    PeerFactory factory;
    {
      Registry& r = registry();
      std::lock_guard<std::mutex> lock(r.mutex);
      // Lookup order: the call's own kind if nonzero, then openKind, then, for kind 0 only, the
      // lowest-numbered factory. With factories 1 and 8 and openKind 0, prepare(8) gets 8 and open
      // gets 1; with openKind 8, open gets 8. A nonzero kind with no factory and openKind 0 falls
      // to DefaultPeer.
      auto it = kind != 0 ? r.factories.find(kind) : r.factories.end();
      if (it == r.factories.end() && r.openKind != 0) it = r.factories.find(r.openKind);
      if (it == r.factories.end() && kind == 0 && !r.factories.empty()) it = r.factories.begin();
      if (it != r.factories.end()) factory = it->second;
    }
    // The factory runs with neither mutex held.
    std::shared_ptr<Peer> made = factory ? factory(info) : nullptr;
    if (!made) made = std::make_shared<DefaultPeer>();
    std::lock_guard<std::mutex> lock(mutex);
    // If another thread bound a peer meanwhile, that one is kept and `made` is discarded.
    if (!peer) peer = std::move(made);
    return peer;
  }

  void Run() {
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
      // Checks stopping before taking more work, so queued callbacks are abandoned once the
      // destructor has run.
      wake.wait(lock, [&] { return stopping || !queue.empty(); });
      if (stopping) return;
      std::function<void()> callback = std::move(queue.front());
      queue.pop_front();
      // The lock is released around the callback so it can post, or delete its own object, whose
      // destructor takes this mutex.
      lock.unlock();
      callback();
      lock.lock();
    }
  }
};

// Holds the object's share of the Core; the delivery thread holds the other.
struct TalvixState {
  std::shared_ptr<Core> core;
};

struct TalvixStateAccess {
  // Gives SetPeer the state of a given object.
  static TalvixState* Of(Talvix& object) { return object.state_; }
};

namespace talvix_internal {

talvix_testing::ClientInfo MakeInfo(const std::string& server, int port,
                                    const std::string& deviceId, bool tlsConstructor,
                                    bool useTls, const std::string& certPath,
                                    const std::string& proxyAddress, int proxyPort) {
  // id and nlgLayout are left for NewState to fill in.
  ClientInfo info;
  info.server = server;
  info.port = port;
  info.deviceId = deviceId;
  info.tlsConstructor = tlsConstructor;
  info.useTls = useTls;
  info.certPath = certPath;
  info.proxyAddress = proxyAddress;
  info.proxyPort = proxyPort;
  return info;
}

TalvixState* NewState(ClientInfo info, std::unique_ptr<CallbackSink> sink) {
  auto core = std::make_shared<Core>();
  // Taken from the sink, so ClientsMade tells which callback layout each object was built with.
  info.nlgLayout = sink->HasNLG();
  {
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    info.id = r.nextId++;
    ++r.created;
    // The copy kept for ClientsMade already carries its id.
    r.made.push_back(info);
    ++r.live;
  }
  core->info = std::move(info);
  core->sink = std::move(sink);
  // The lambda holds its own shared_ptr, keeping the Core alive until Run returns, even after the
  // object is deleted.
  core->thread = std::thread([core] { core->Run(); });
  return new TalvixState{core};
}

}  // namespace talvix_internal

namespace {

// Runs one forwarded call: takes its scripted fault, records it, and lets
// exceptions through to the caller.
template <typename Body>
void Forward(Core& core, Op op, Call call, Body body) {
  // The call is recorded before its fault is taken, so a stalled or failing call is already
  // visible in Calls().
  call.client = core.info.id;
  call.op = op;
  const auto place = Record(call);
  try {
    const Fault fault = TakeFault(op, &core.interrupts);
    if (fault.fail) throw TalvixError(TalvixError::kFailed, fault.text);
    // An emptyOpen fault skips the body: nothing reaches the peer and outputs stay as the caller
    // passed them.
    if (!fault.emptyOpen) body(call);
  } catch (...) {
    // Exceptions from the fault and from the peer alike are marked in the record and rethrown
    // unchanged.
    call.threw = true;
    Complete(place, call);
    throw;
  }
  Complete(place, call);
}

}  // namespace

Talvix::~Talvix() {
  // The Core is moved out first so it survives the deletion of state_.
  std::shared_ptr<Core> core = std::move(state_->core);
  delete state_;
  {
    std::lock_guard<std::mutex> lock(core->mutex);
    // Queued callbacks are discarded; one already running finishes before join returns.
    core->stopping = true;
    core->queue.clear();
    core->wake.notify_all();
  }
  // A thread cannot join itself, so when deleted from a callback the thread is detached and Run
  // returns after that callback, seeing stopping.
  if (core->thread.get_id() == std::this_thread::get_id()) {
    core->thread.detach();  // deleted from its own callback: the thread ends by itself
  } else {
    core->thread.join();
  }
  Registry& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  // Dropped only once the thread is joined or detached.
  --r.live;
}

void Talvix::Talvix_enable_log(int level) {
  Call call;
  call.number = level;
  // Only recorded; the level changes nothing here.
  Forward(*state_->core, Op::kEnableLog, call, [](Call&) {});
}

void Talvix::Talvix_time_out(int milliseconds) {
  Core& core = *state_->core;
  Call call;
  call.number = milliseconds;
  Forward(core, Op::kTimeOut, call, [&](Call&) {
    std::lock_guard<std::mutex> lock(core.mutex);
    // Peers read this back through TimeOutMs().
    core.timeOutMs = milliseconds;
  });
}

void Talvix::Talvix_open(Map params, Map& out, bool useProxy, bool noProxy) {
  Core& core = *state_->core;
  Call call;
  call.params = params;
  call.useProxy = useProxy;
  call.noProxy = noProxy;
  Forward(core, Op::kOpen, call, [&](Call& c) {
    // Delivery is turned back on before the peer runs, so whatever the open's peer posts is
    // delivered.
    core.SetAccepting(true);
    core.PeerFor(0)->Open(core, params, out, useProxy, noProxy);
    // The record keeps the peer's answer as the open's output.
    c.out = out;
  });
}

int Talvix::Talvix_prepare(int kind, Map a, Map b, Map c, int last) {
  Core& core = *state_->core;
  Call call;
  call.number = kind;
  call.params = a;
  // insert keeps keys already present, so `a` wins over `c` on duplicates, and `b` is not
  // recorded. For a {locale: en-US} and c {locale: ko-KR}, en-US is recorded.
  call.params.insert(c.begin(), c.end());
  int result = 0;
  Forward(core, Op::kPrepare, call, [&](Call&) {
    core.SetAccepting(true);
    // The peer is chosen by this prepare's kind unless one is already bound.
    result = core.PeerFor(kind)->Prepare(core, kind, a, b, c, last);
  });
  // Stays 0 when a fault skips the body.
  return result;
}

void Talvix::Talvix_send(char* data, unsigned int length) {
  Core& core = *state_->core;
  Call call;
  call.number = static_cast<int>(length);
  // A null pointer records no bytes but keeps the length in `number`.
  if (data != nullptr) call.data.assign(data, length);
  Forward(core, Op::kSend, call,
          [&](Call&) { core.PeerFor(0)->Send(core, data, length); });
}

void Talvix::Talvix_process(Map body) {
  Core& core = *state_->core;
  Call call;
  call.params = body;
  Forward(core, Op::kProcess, call, [&](Call&) { core.PeerFor(0)->Process(core, body); });
}

void Talvix::Talvix_cancel() {
  Core& core = *state_->core;
  // Interrupt runs before Forward, so the count this cancel's own TakeFault snapshots already
  // includes it; only calls parked earlier are cut short.
  core.Interrupt();
  Forward(core, Op::kCancel, Call(), [&](Call&) {
    // Delivery is off before the peer's Cancel runs, so anything the peer posts from it is
    // dropped.
    core.SetAccepting(false);
    core.PeerFor(0)->Cancel(core);
  });
}

void Talvix::Talvix_close() {
  Core& core = *state_->core;
  // As in cancel: earlier stalls end, and later posts are dropped until the next open or prepare.
  core.Interrupt();
  Forward(core, Op::kClose, Call(), [&](Call&) {
    core.SetAccepting(false);
    core.PeerFor(0)->Close(core);
  });
}

namespace talvix_testing {

void SetPeerFactory(int kind, PeerFactory factory) {
  Registry& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  // An empty factory removes that kind instead of storing it.
  if (factory) {
    r.factories[kind] = std::move(factory);
  } else {
    r.factories.erase(kind);
  }
}

void SetOpenKind(int kind) {
  Registry& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  r.openKind = kind;
}

void SetPeer(Talvix& object, std::shared_ptr<Peer> peer) {
  TalvixState* state = TalvixStateAccess::Of(object);
  std::lock_guard<std::mutex> lock(state->core->mutex);
  // Binds the peer directly, bypassing the factories; PeerFor returns it from then on.
  state->core->peer = std::move(peer);
}

void ScriptFaults(Op op, std::vector<Fault> faults) {
  Registry& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  auto& queue = r.faults[op];
  // Appends after any faults still left for `op`.
  for (auto& fault : faults) queue.push_back(std::move(fault));
}

bool WaitForStalled(Op op, int count, std::chrono::milliseconds timeout) {
  Registry& r = registry();
  std::unique_lock<std::mutex> lock(r.mutex);
  // False if the timeout passes first; operator[] makes a zero count for an op never stalled.
  return r.changed.wait_for(lock, timeout, [&] { return r.stalled[op] >= count; });
}

void ReleaseStalls() {
  Registry& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  // Releases every call stalled now, of any op; a stall that begins later waits for the next
  // release.
  ++r.releaseGeneration;
  r.changed.notify_all();
}

std::vector<Call> Calls() {
  Registry& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  // A copy; a call still under way shows no out or threw until it ends.
  return r.calls;
}

std::vector<Call> CallsOf(Op op) {
  std::vector<Call> result;
  for (auto& call : Calls())
    if (call.op == op) result.push_back(call);
  return result;
}

int ClientsCreated() {
  Registry& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  return r.created;
}

std::vector<ClientInfo> ClientsMade() {
  Registry& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  return r.made;
}

int LiveClients() {
  Registry& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  return r.live;
}

void Reset() {
  Registry& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  // Also releases every stall. live, nextId, stall counts and the peers already bound to objects
  // are kept.
  r.factories.clear();
  r.openKind = 0;
  r.faults.clear();
  ++r.releaseGeneration;
  r.changed.notify_all();
  r.calls.clear();
  ++r.callsGeneration;
  r.created = 0;
  r.made.clear();
}

}  // namespace talvix_testing
