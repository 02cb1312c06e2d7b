// Lifetimes of the transport build's sessions and threads, driven from one
// host thread as a host drives the library: destroy with a transport call
// stalled (an open or a close of its own thread, or of the command thread),
// destroy at random moments around the start of a stalled call of the
// command thread, caller-operation loops interleaved with creates of the
// same and of other settings, and a session given up while its open runs.
//
// After destroy returns on a host thread nothing of the recognizer runs: no
// transport client is left, no transport call is still under way, and the
// process has no more threads than before the recognizer was made.
#include <dirent.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "OrvaneRecognizer.h"
#include "SpeechRecognizer.h"
#include "TalvixWrapper.h"
#include "bounded.h"
#include "transport_fixture.h"

namespace {

using talvix_testing::Op;

constexpr Op kTransportCalls[] = {Op::kOpen,    Op::kPrepare, Op::kSend,
                                  Op::kProcess, Op::kCancel,  Op::kClose};

// Threads of this process, as the kernel lists them.
int ThreadsOfProcess() {
  int threads = 0;
  if (DIR* dir = opendir("/proc/self/task")) {
    while (dirent* entry = readdir(dir)) threads += entry->d_name[0] != '.';
    closedir(dir);
  }
  return threads;
}

talvix_testing::Fault Stalled() {
  talvix_testing::Fault fault;
  fault.stall = true;
  return fault;
}

class LifetimeTest : public TransportTest {
 protected:
  void SetUp() override {
    TransportTest::SetUp();
    // A sanitizer's runtime starts a helper thread of its own with the
    // process's first thread: it is there before the count.
    std::thread([] {}).join();
    threadsBefore_ = ThreadsOfProcess();
  }

  OrvaneRecognizer* Inner() {
    return static_cast<SpeechRecognizer*>(recognizer_)->innerRecognizer();
  }

  // Destroys the recognizer from this (a host's) thread and checks that
  // nothing of it is left: it returns promptly, every transport client is
  // gone, no transport call is still under way, and the threads it started
  // have ended.
  void DestroyAndExpectNothingLeft() {
    ISpeechRecognizer* recognizer = recognizer_;
    recognizer_ = nullptr;
    const auto took = RunBounded("destroy", [recognizer] { recognizer->destroy(); });
    EXPECT_LT(took.count(), 1000) << "milliseconds in destroy";
    EXPECT_EQ(talvix_testing::LiveClients(), 0) << "transport clients alive after destroy returned";
    for (Op op : kTransportCalls)
      EXPECT_FALSE(talvix_testing::WaitForStalled(op, 1, std::chrono::milliseconds(0)))
          << "a transport call (" << static_cast<int>(op) << ") is still under way";
    // A joined thread may stay listed for a moment after its join.
    EXPECT_TRUE(Eventually([this] { return ThreadsOfProcess() <= threadsBefore_; },
                           std::chrono::seconds(2)))
        << ThreadsOfProcess() - threadsBefore_ << " threads more than before the recognizer";
  }

  // Runs one recognition to its final and lets the sessions grow 300 s old:
  // the next start opens anew on the command thread.
  void RecognizeOnceAndAgeTheSessions() {
    recognizer_->startListening();
    Speak(3, 0);
    recognizer_->stopListening();
    ASSERT_TRUE(listener_.WaitFor("final"));
    gFakeNow += 300;
  }

  int threadsBefore_ = 0;
};

// Where a transport call stalls when the host destroys the recognizer.
enum class StallAt {
  kFirstOpen,        // the asynchronous open of the first session (construction)
  kOpenAStartAwaits, // the same, with the start command waiting for it
  kNextOpen,         // the asynchronous open of the next session during a request
  kClose,            // the asynchronous close after a create with other settings
  kOwnOpen,          // the start's own open of a session 270 s old (command thread)
  kOwnClose,         // the start's close of that old session (command thread)
  kSend,             // a packet's send (command thread)
};

struct StallCase {
  const char* name;
  StallAt at;
  Op op;
};

TEST_F(LifetimeTest, DestroyWithATransportCallStalledReturnsPromptlyAndLeavesNothingRunning) {
  const StallCase cases[] = {
      {"first asynchronous open", StallAt::kFirstOpen, Op::kOpen},
      {"asynchronous open a start waits for", StallAt::kOpenAStartAwaits, Op::kOpen},
      {"asynchronous open of the next session", StallAt::kNextOpen, Op::kOpen},
      {"asynchronous close", StallAt::kClose, Op::kClose},
      {"the start's own open in IDLE", StallAt::kOwnOpen, Op::kOpen},
      {"the start's close of an old session in IDLE", StallAt::kOwnClose, Op::kClose},
      {"a packet's send", StallAt::kSend, Op::kSend},
  };
  for (const StallCase& c : cases) {
    SCOPED_TRACE(c.name);
    talvix_testing::Reset();
    listener_.Clear();
    InstallPeer({Final("one", "0_to_10"), Final("two", "0_to_10"), Final("three", "0_to_10")});
    const Config config = MakeConfig("stt.recognition.type.FREE");
    switch (c.at) {
      case StallAt::kFirstOpen:
        talvix_testing::ScriptFaults(Op::kOpen, {Stalled()});
        Create(config);
        break;
      case StallAt::kOpenAStartAwaits:
        talvix_testing::ScriptFaults(Op::kOpen, {Stalled()});
        Create(config);
        ASSERT_TRUE(talvix_testing::WaitForStalled(Op::kOpen));
        recognizer_->startListening();
        Speak(2, 0);
        ASSERT_TRUE(Eventually([] { return dlog_testing::Contains("isOpening is true"); }));
        break;
      case StallAt::kNextOpen:
        talvix_testing::ScriptFaults(Op::kOpen, {talvix_testing::Fault(), Stalled()});
        Create(config);
        recognizer_->startListening();
        Speak(3, 0);
        break;
      case StallAt::kClose:
        Create(config);
        ASSERT_NO_FATAL_FAILURE(RecognizeOnceAndAgeTheSessions());
        talvix_testing::ScriptFaults(Op::kClose, {Stalled()});
        createSpeechRecognizerObject(MakeConfig("stt.recognition.type.FREE", "ko-KR"));
        break;
      case StallAt::kOwnOpen:
      case StallAt::kOwnClose:
        Create(config);
        ASSERT_NO_FATAL_FAILURE(RecognizeOnceAndAgeTheSessions());
        ASSERT_TRUE(Eventually([this] { return Inner()->getState() == IDLE; }));
        talvix_testing::ScriptFaults(c.op, {Stalled()});
        recognizer_->startListening();
        break;
      case StallAt::kSend:
        talvix_testing::ScriptFaults(Op::kSend, {Stalled()});
        Create(config);
        recognizer_->startListening();
        Speak(3, 0);
        break;
    }
    ASSERT_TRUE(talvix_testing::WaitForStalled(c.op));
    DestroyAndExpectNothingLeft();
    EXPECT_TRUE(listener_.Of("error").empty()) << "a destroy brings no onError";
    talvix_testing::ReleaseStalls();
    ASSERT_TRUE(Eventually([] { return talvix_testing::LiveClients() == 0; }));
  }
}

// Lets stalled transport calls go when a destroy has not returned within its
// limit, so that a destroy that waits for a stalled call reports instead of
// hanging the test (and ends the program when even that does not help). Its
// thread runs before the destroy begins, so arming it costs the destroy
// nothing.
class StallWatchdog {
 public:
  StallWatchdog() : thread_([this] { Watch(); }) {}
  ~StallWatchdog() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      quit_ = true;
    }
    changed_.notify_all();
    thread_.join();
  }

  void Arm(std::chrono::milliseconds limit) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      deadline_ = std::chrono::steady_clock::now() + limit;
      armed_ = true;
      fired_ = false;
    }
    changed_.notify_all();
  }
  // True when the limit passed (and the stalls were released) before this.
  bool Disarm() {
    std::lock_guard<std::mutex> lock(mutex_);
    armed_ = false;
    return fired_;
  }

 private:
  void Watch() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!quit_) {
      if (!armed_) {
        changed_.wait(lock);
        continue;
      }
      if (changed_.wait_until(lock, deadline_) == std::cv_status::no_timeout || !armed_ ||
          std::chrono::steady_clock::now() < deadline_)
        continue;
      if (fired_) {
        std::fprintf(stderr, "HANG: destroy did not return even after the stalled calls were released\n");
        std::fflush(stderr);
        std::_Exit(3);
      }
      fired_ = true;
      deadline_ += std::chrono::seconds(10);
      lock.unlock();
      talvix_testing::ReleaseStalls();
      lock.lock();
    }
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  bool quit_ = false;
  bool armed_ = false;
  bool fired_ = false;
  std::chrono::steady_clock::time_point deadline_;
  std::thread thread_;
};

void SpinUntil(std::chrono::steady_clock::time_point when) {
  while (std::chrono::steady_clock::now() < when) {
  }
}

// True once every open recorded so far has returned with a session.
bool OpensAnswered(size_t count) {
  const auto opens = talvix_testing::CallsOf(Op::kOpen);
  if (opens.size() < count) return false;
  for (const auto& open : opens)
    if (open.out.empty()) return false;
  return true;
}

// The recognition peer with one of its calls held at a gate: that call spins
// in the peer until the test opens the gate, so that the command thread goes
// on from a moment the test knows, without a thread wake-up in between.
class GatedPeer : public talvix_testing::Peer {
 public:
  // Holds the `index`-th call (from 0) of `op` (open, send or close).
  GatedPeer(std::shared_ptr<talvix_testing::RecognitionPeer> peer, Op op, int index)
      : peer_(std::move(peer)), op_(op), index_(index) {}

  void Open(talvix_testing::Delivery& d, const talvix_testing::Map& params, talvix_testing::Map& out,
            bool useProxy, bool noProxy) override {
    Gate(Op::kOpen);
    peer_->Open(d, params, out, useProxy, noProxy);
  }
  int Prepare(talvix_testing::Delivery& d, int kind, const talvix_testing::Map& a,
              const talvix_testing::Map& b, const talvix_testing::Map& c, int last) override {
    return peer_->Prepare(d, kind, a, b, c, last);
  }
  void Send(talvix_testing::Delivery& d, const char* data, unsigned int length) override {
    Gate(Op::kSend);
    peer_->Send(d, data, length);
  }
  void Process(talvix_testing::Delivery& d, const talvix_testing::Map& body) override {
    peer_->Process(d, body);
  }
  void Cancel(talvix_testing::Delivery& d) override { peer_->Cancel(d); }
  void Close(talvix_testing::Delivery& d) override {
    Gate(Op::kClose);
    peer_->Close(d);
  }

  bool WaitUntilHeld() {
    return Eventually([this] { return held_.load(); }, std::chrono::seconds(10));
  }
  void Open() { open_.store(true); }

 private:
  void Gate(Op op) {
    if (op != op_ || calls_.fetch_add(1) != index_) return;
    held_.store(true);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!open_.load() && std::chrono::steady_clock::now() < deadline) {
    }
  }

  const std::shared_ptr<talvix_testing::RecognitionPeer> peer_;
  const Op op_;
  const int index_;
  std::atomic<int> calls_{0};
  std::atomic<bool> held_{false};
  std::atomic<bool> open_{false};
};

// Where the command thread's call stalls, and what sets it on its way.
enum class Lead {
  kStartInIdle,      // the open of a start whose session grew too old; from startListening
  kOwnOpenOfAStart,  // the prepare after that open; from the moment the held open goes on
  kFirstPacketSent,  // the send of the second packet; from the moment the held first goes on
};

// destroy() from a host thread at random moments around the start of a
// transport call of the command thread that stalls: before the call begins,
// as it begins, and while it is under way. Whatever the moment, destroy
// returns within a second (the call is cut, or never made), and then no
// transport client is alive, no call is under way and no thread of the
// recognizer runs.
//
// The moments gather where the call begins: a few rounds first measure how
// long the command thread takes from the lead to the stalled call (and check
// a destroy with the call stalled), then each round destroys at a random
// moment near the current guess of that time, which moves later after a
// destroy that came before the call was made and earlier after one that
// found it made.
TEST_F(LifetimeTest, DestroyAtRandomMomentsAroundAStalledCallOfTheCommandThread) {
  struct RaceCase {
    const char* name;
    Op op;
    Lead lead;
    int rounds;
  };
  const RaceCase cases[] = {
      {"the open of a start in IDLE", Op::kOpen, Lead::kStartInIdle, 120},
      {"the prepare of a start", Op::kPrepare, Lead::kOwnOpenOfAStart, 120},
      {"a packet's send", Op::kSend, Lead::kFirstPacketSent, 150},
  };
  constexpr int kMeasuringRounds = 8;
  constexpr auto kPrompt = std::chrono::seconds(1);
  const unsigned seed = std::random_device()();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  StallWatchdog watchdog;
  threadsBefore_ = ThreadsOfProcess();

  for (const RaceCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<long> reach;  // microseconds from the lead to the stalled call
    long guess = 0, step = 1, spread = 0;
    int lastMove = 0;
    int blocked = 0, clientsLeft = 0, callsLeft = 0, threadsLeft = 0;
    std::string firstBlocked;
    for (int round = 0; round < kMeasuringRounds + c.rounds; ++round) {
      talvix_testing::Reset();
      listener_.Clear();
      auto peer = InstallPeer({Final("one", "0_to_10"), Final("two", "0_to_10")});
      std::shared_ptr<GatedPeer> gated;
      if (c.lead == Lead::kOwnOpenOfAStart) {
        gated = std::make_shared<GatedPeer>(peer, Op::kOpen, 2);  // after those of the first recognition
      } else if (c.lead == Lead::kFirstPacketSent) {
        gated = std::make_shared<GatedPeer>(peer, Op::kSend, 0);
      }
      if (gated) talvix_testing::SetPeerFactory(1, [gated](const talvix_testing::ClientInfo&) { return gated; });
      Create(MakeConfig("stt.recognition.type.FREE"));
      if (c.lead == Lead::kFirstPacketSent) {
        // The first session is open: the start prepares at once.
        ASSERT_TRUE(Eventually([] { return OpensAnswered(1); }));
      } else {
        // The session grows too old: the start opens anew on the command thread.
        ASSERT_NO_FATAL_FAILURE(RecognizeOnceAndAgeTheSessions());
        ASSERT_TRUE(Eventually([] { return OpensAnswered(2); }));
      }
      if (c.lead != Lead::kFirstPacketSent) talvix_testing::ScriptFaults(c.op, {Stalled()});
      size_t callsBefore = talvix_testing::CallsOf(c.op).size();
      std::chrono::steady_clock::time_point lead;
      switch (c.lead) {
        case Lead::kStartInIdle:
          lead = std::chrono::steady_clock::now();
          recognizer_->startListening();
          break;
        case Lead::kOwnOpenOfAStart:
          recognizer_->startListening();
          ASSERT_TRUE(gated->WaitUntilHeld());
          lead = std::chrono::steady_clock::now();
          gated->Open();
          break;
        case Lead::kFirstPacketSent:
          // The first packet is held in the peer until the speech has ended
          // (the later packets are queued behind it), then goes on; the
          // second packet's send stalls.
          talvix_testing::ScriptFaults(Op::kSend, {talvix_testing::Fault(), Stalled()});
          recognizer_->startListening();
          Speak(3, 9);
          ASSERT_TRUE(gated->WaitUntilHeld());
          ASSERT_TRUE(listener_.WaitFor("end"));
          callsBefore = talvix_testing::CallsOf(Op::kSend).size();
          lead = std::chrono::steady_clock::now();
          gated->Open();
          break;
      }

      long delay = -1;  // microseconds from the lead to the destroy; -1: once the call stalled
      if (round < kMeasuringRounds) {
        ASSERT_TRUE(talvix_testing::WaitForStalled(c.op));
        reach.push_back(static_cast<long>(
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - lead)
                .count()));
      } else {
        if (round == kMeasuringRounds) {
          std::sort(reach.begin(), reach.end());
          guess = reach[reach.size() / 2];
          spread = std::max(2L, guess / 4);
          step = std::max(1L, guess / 8);
        }
        delay = std::max(0L, guess + std::uniform_int_distribution<long>(-spread, spread)(random));
        SpinUntil(lead + std::chrono::microseconds(delay));
      }
      ISpeechRecognizer* recognizer = recognizer_;
      recognizer_ = nullptr;
      watchdog.Arm(kPrompt);
      recognizer->destroy();
      if (watchdog.Disarm() && blocked++ == 0)
        firstBlocked = "round " + std::to_string(round) + ", " + std::to_string(delay) +
                       " us after the lead (guess " + std::to_string(guess) + " us)";
      if (delay >= 0) {
        // Steps grow while the guess keeps moving one way and shrink when it turns.
        const int move = talvix_testing::CallsOf(c.op).size() > callsBefore ? -1 : 1;
        step = move == lastMove ? std::min(2 * step, std::max(2L, reach.back())) : std::max(1L, step / 2);
        lastMove = move;
        guess = std::max(0L, guess + move * step);
      }
      clientsLeft += talvix_testing::LiveClients() != 0;
      for (Op op : kTransportCalls)
        callsLeft += talvix_testing::WaitForStalled(op, 1, std::chrono::milliseconds(0));
      threadsLeft += !Eventually([this] { return ThreadsOfProcess() <= threadsBefore_; },
                                 std::chrono::seconds(2));
      talvix_testing::ReleaseStalls();
    }
    const int rounds = kMeasuringRounds + c.rounds;
    EXPECT_EQ(blocked, 0) << "destroy waited for the stalled call until it was released in " << blocked
                          << " of " << rounds << " rounds; the first: " << firstBlocked;
    EXPECT_EQ(clientsLeft, 0) << "transport clients alive after destroy returned in " << clientsLeft
                              << " of " << rounds << " rounds";
    EXPECT_EQ(callsLeft, 0) << "a transport call still under way after destroy returned in " << callsLeft
                            << " of " << rounds << " rounds";
    EXPECT_EQ(threadsLeft, 0) << "threads of the recognizer still running after destroy returned in "
                              << threadsLeft << " of " << rounds << " rounds";
  }
}

// A cancel cuts the open that a start in IDLE makes on the command thread:
// the stalled call ends at once, and the next recognition runs.
TEST_F(LifetimeTest, CancelCutsTheOpenOfAStartInIdle) {
  InstallPeer({Final("one", "0_to_10"), Final("two", "0_to_10")});
  Create(MakeConfig("stt.recognition.type.FREE"));
  ASSERT_NO_FATAL_FAILURE(RecognizeOnceAndAgeTheSessions());
  ASSERT_TRUE(Eventually([this] { return Inner()->getState() == IDLE; }));
  talvix_testing::ScriptFaults(Op::kOpen, {Stalled()});
  recognizer_->startListening();
  ASSERT_TRUE(talvix_testing::WaitForStalled(Op::kOpen));
  EXPECT_LT(RunBounded("cancelRecognition", [this] { recognizer_->cancelRecognition(); }).count(), 1000);
  EXPECT_TRUE(Eventually([] { return !talvix_testing::WaitForStalled(Op::kOpen, 1, std::chrono::milliseconds(0)); },
                         std::chrono::seconds(2)))
      << "the open is still under way after the cancel";

  listener_.Clear();
  recognizer_->startListening();
  Speak(3, 0);
  recognizer_->stopListening();
  ASSERT_TRUE(listener_.WaitFor("final"));
  EXPECT_EQ(listener_.Of("final").at(0).map.at("utterance"), "two");
  EXPECT_TRUE(listener_.Of("error").empty()) << "a cancel brings no onError";
  DestroyAndExpectNothingLeft();
}

// From one host thread: start / packet / cancel and start / packet / stop,
// interleaved with creates of the same settings (the sessions are renumbered,
// the others closed) and of other settings (every session is closed), some
// requests ending in a transport error; at the end a create with other
// settings right before destroy, as a host that reconfigures and then exits.
TEST_F(LifetimeTest, CallerLoopsInterleavedWithCreatesLeaveNothingBehindDestroy) {
  constexpr int kIterations = 240;
  std::vector<talvix_testing::RecognitionTurn> turns;
  for (int i = 0; i < 2 * kIterations + 8; ++i) {
    talvix_testing::RecognitionTurn turn = Final("again", "0_to_10");
    if (i % 7 == 5) {
      turn.err = "612";
      turn.errAfterPackets = 1;
    }
    turns.push_back(turn);
  }
  InstallPeer(turns);
  const Config settings[] = {MakeConfig("stt.recognition.type.FREE"),
                             MakeConfig("stt.recognition.type.FREE", "ko-KR")};
  int current = 0;
  Create(settings[current]);
  for (int i = 0; i < kIterations; ++i) {
    recognizer_->startListening();
    Speak(1, 0);
    if (i % 3 == 2) {
      recognizer_->stopListening();
    } else {
      recognizer_->cancelRecognition();
    }
    if (i % 8 == 3) {
      EXPECT_EQ(createSpeechRecognizerObject(settings[current]), recognizer_);
    } else if (i % 8 == 7) {
      current = 1 - current;
      EXPECT_EQ(createSpeechRecognizerObject(settings[current]), recognizer_);
    }
  }
  recognizer_->startListening();
  Speak(1, 0);
  recognizer_->stopListening();
  createSpeechRecognizerObject(settings[1 - current]);
  DestroyAndExpectNothingLeft();
}

// A start after a request that ended in a transport error gives up its
// current session and goes on on the next one. When that session is still
// opening, it is given up to its open: it is freed once, by its owner, after
// the open returned, and nothing touches it afterwards.
TEST_F(LifetimeTest, SessionGivenUpDuringItsOpenIsFreedOnceByItsOwner) {
  talvix_testing::RecognitionTurn failing;
  failing.err = "612";
  failing.errAfterPackets = 1;
  auto peer = InstallPeer({failing, Final("after", "0_to_10"), Final("later", "0_to_10")});
  Create(MakeConfig("stt.recognition.type.FREE"));
  recognizer_->startListening();
  Speak(3, 0);
  ASSERT_TRUE(listener_.WaitFor("error"));
  recognizer_->stopListening();
  // Other settings: every session is closed, and the next start makes new ones.
  createSpeechRecognizerObject(MakeConfig("stt.recognition.type.FREE", "ko-KR"));
  ASSERT_TRUE(Eventually([] { return talvix_testing::LiveClients() == 0; }));

  // The new current session's open stalls (or, when the start comes first,
  // is given up before it begins); the start gives that session up and
  // prepares its request on the next one.
  talvix_testing::ScriptFaults(Op::kOpen, {Stalled()});
  recognizer_->startListening();
  ASSERT_TRUE(talvix_testing::WaitForStalled(Op::kOpen));
  talvix_testing::ReleaseStalls();
  ASSERT_TRUE(peer->WaitForRequests([](const auto& r) { return r.size() == 2; }));
  // Once its open returned, the given-up session goes: the current and the
  // next one are left.
  ASSERT_TRUE(Eventually([] { return talvix_testing::LiveClients() == 2; }))
      << talvix_testing::LiveClients() << " transport clients";
  Speak(3, 0);
  recognizer_->stopListening();
  ASSERT_TRUE(listener_.WaitFor("final"));
  EXPECT_EQ(listener_.Of("final").at(0).map.at("utterance"), "after");

  // Later commands tidy up between commands: nothing is freed twice.
  recognizer_->cancelRecognition();
  recognizer_->startListening();
  Speak(3, 0);
  recognizer_->stopListening();
  ASSERT_TRUE(listener_.WaitFor("final", 2));
  EXPECT_EQ(listener_.Of("final").at(1).map.at("utterance"), "later");
  DestroyAndExpectNothingLeft();
}

}  // namespace
