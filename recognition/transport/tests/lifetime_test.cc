// Lifetimes of the transport build's sessions and threads, driven from one
// host thread as a host drives the library: destroy with a transport call
// stalled (an open or a close of its own thread, or of the command thread),
// caller-operation loops interleaved with creates of the same and of other
// settings, and a session given up while its open runs.
//
// After destroy returns on a host thread nothing of the recognizer runs: no
// transport client is left, no transport call is still under way, and the
// process has no more threads than before the recognizer was made.
#include <dirent.h>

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
