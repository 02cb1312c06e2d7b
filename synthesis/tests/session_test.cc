// Whole syntheses through the C interface, over the voice transport stand-in and its
// text-to-speech peer, with the host's Opus decoding stand-in and a real event loop.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "event_loop.h"
#include "opus_reference.h"
#include "talvix_synthesis_peer.h"
#include "talvix_testing.h"
#include "tvx_opus_testing.h"
#include "tvx_server_object.h"
#include "tvxserver/tvx_server.h"

namespace {

using talvix_testing::Fault;
using talvix_testing::Op;
using talvix_testing::SynthesisPeer;
using talvix_testing::SynthesisPlan;
using talvix_testing::SynthesisRequest;
using Clock = std::chrono::steady_clock;

// What a host collects from the data calls of one synthesis.
struct Outcome {
  int result = -1;           // the first result other than 0 and 2, or -1 on time-out
  std::vector<int16_t> pcm;  // every sample handed out
  int chunks = 0;            // calls that handed out a chunk
};

class SessionTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { loop_ = new synthesis_test::EventLoop(); }
  static void TearDownTestSuite() {
    delete loop_;
    loop_ = nullptr;
  }

  void SetUp() override {
    TvxServer_Finalize();
    talvix_testing::Reset();
    tvx_opus_testing::Reset();
    peer_ = std::make_shared<SynthesisPeer>();
    talvix_testing::SetPeerFactory(8, [this](const talvix_testing::ClientInfo&) {
      return std::static_pointer_cast<talvix_testing::Peer>(peer_);
    });
    talvix_testing::SetOpenKind(8);
    Configure(TVXSERVER_CODEC_OPUS);
    // Far beyond any test's run; the tests of the time-out set their own.
    ASSERT_EQ(TvxServer_SetQOSTimeOut(60.0f), 0);
  }

  void TearDown() override {
    TvxServer_Finalize();
    EXPECT_EQ(talvix_testing::LiveClients(), 0);
    talvix_testing::Reset();
    tvx_opus_testing::Reset();
  }

  static void Configure(eTvxServerCodec codec) {
    ASSERT_EQ(TvxServer_SetConfig("tts.test", "device-1", "/tmp/test-ca.pem", 8443, codec), 0);
  }

  // Polls as a host does, turning the event loop between calls, until the synthesis ends.
  static Outcome Collect(std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    Outcome outcome;
    const auto deadline = Clock::now() + limit;
    while (Clock::now() < deadline) {
      synthesis_test::EventLoop::Turn();
      int16_t* out = nullptr;
      int32_t samples = 0;
      const int result = TvxServer_GetSynthesizedData(&out, &samples);
      if (out != nullptr) {
        outcome.pcm.insert(outcome.pcm.end(), out, out + samples);
        ++outcome.chunks;
        std::free(out);
      }
      if (result != TVXSERVER_DATA_MORE && result != TVXSERVER_DATA_WAIT) {
        outcome.result = result;
        break;
      }
    }
    return outcome;
  }

  SynthesisRequest OnlyRequest() {
    std::vector<SynthesisRequest> requests = peer_->Requests();
    EXPECT_EQ(requests.size(), 1u);
    return requests.empty() ? SynthesisRequest() : requests.back();
  }

  // What the client must hand out for a request: the reference decode of the packets sent,
  // or the samples sent.
  static std::vector<int16_t> Expected(const SynthesisRequest& request) {
    return request.opus ? opus_reference::Decode(request.packets, 24000) : request.pcm;
  }

  // Polls until `count` chunks are handed out (the stream delivering at level 0); their
  // samples. Stops early at any result but 0 and 2, or at the deadline.
  static std::vector<int16_t> Take(int count) {
    std::vector<int16_t> pcm;
    int taken = 0;
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (taken < count && Clock::now() < deadline) {
      synthesis_test::EventLoop::Turn();
      int16_t* out = nullptr;
      int32_t samples = 0;
      const int result = TvxServer_GetSynthesizedData(&out, &samples);
      if (out != nullptr) {
        pcm.insert(pcm.end(), out, out + samples);
        ++taken;
        std::free(out);
      }
      if (result != TVXSERVER_DATA_MORE && result != TVXSERVER_DATA_WAIT) break;
    }
    EXPECT_EQ(taken, count);
    return pcm;
  }

  // Waits until the session thread has done its work (it ends right after the stream start).
  static bool WaitForSessionThreadEnd() {
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (pServer->sessionRunning.load()) {
      if (Clock::now() >= deadline) return false;
      std::this_thread::yield();
    }
    return true;
  }

  // Waits until the last chunk of the stream is queued: every reply has been handled.
  static bool WaitForLastChunkQueued() {
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (Clock::now() < deadline) {
      {
        std::lock_guard<std::mutex> hold(pServer->queueLock);
        if (!pServer->chunkQueue.empty() && pServer->chunkQueue.back()->last == 2) return true;
      }
      std::this_thread::yield();
    }
    return false;
  }

  static std::vector<Op> Ops() {
    std::vector<Op> ops;
    for (const talvix_testing::Call& call : talvix_testing::Calls()) {
      if (call.op != Op::kEnableLog && call.op != Op::kTimeOut) ops.push_back(call.op);
    }
    return ops;
  }

  static synthesis_test::EventLoop* loop_;
  std::shared_ptr<SynthesisPeer> peer_;
};

synthesis_test::EventLoop* SessionTest::loop_ = nullptr;

// The test signal at a gain of its own, so that samples of one text show in another's audio.
std::vector<int16_t> Signal(int samples, double gain) {
  std::vector<int16_t> pcm = opus_reference::TestSignal(samples, 24000);
  for (int16_t& sample : pcm) sample = int16_t(sample * gain);
  return pcm;
}

TEST_F(SessionTest, RepliesSplitAtAwkwardOffsetsComeBackSampleForSample) {
  struct Case {
    const char* name;
    eTvxServerCodec codec;
    std::vector<size_t> splits;
    int level;
  } cases[] = {
      {"opus, mixed splits, level 1", TVXSERVER_CODEC_OPUS, {1, 7, 13, 50, 301, 5, 977}, 1},
      {"opus, each reply just past a packet end, level 0", TVXSERVER_CODEC_OPUS, {1}, 0},
      {"opus, header-sized pieces, level 2", TVXSERVER_CODEC_OPUS, {11, 12, 13}, 2},
      {"opus, all in one reply, level 1", TVXSERVER_CODEC_OPUS, {}, 1},
      {"pcm, odd splits, level 0", TVXSERVER_CODEC_PCM, {3, 1, 5, 999, 7}, 0},
      {"pcm, one byte at a time, level 1", TVXSERVER_CODEC_PCM, {1}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    Configure(c.codec);
    ASSERT_EQ(TvxServer_SetQOSLevel(c.level), 0);
    SynthesisPlan plan;
    plan.replySizes = c.splits;
    plan.pcm = opus_reference::TestSignal(24000 / 5 + 77, 24000);  // 0.2 s and a bit
    peer_->SetPlan(plan);

    ASSERT_EQ(TvxServer_SynthesizeStart("Testing, one two."), 0);
    const Outcome outcome = Collect();
    EXPECT_EQ(outcome.result, TVXSERVER_DATA_LAST);
    const SynthesisRequest request = OnlyRequest();
    EXPECT_EQ(request.opus, c.codec == TVXSERVER_CODEC_OPUS);
    EXPECT_GT(request.replies.size(), c.splits.empty() ? 0u : 3u);
    EXPECT_EQ(outcome.pcm, Expected(request));
    if (c.codec == TVXSERVER_CODEC_OPUS) {
      EXPECT_EQ(tvx_opus_testing::GetCounts().releaseCalls, 1);
    }
    EXPECT_EQ(TvxServer_Stop(), 0);
    TearDown();
  }
}

TEST_F(SessionTest, SpokenTextWithTheSelectedVoice) {
  ASSERT_EQ(TvxServer_SetLanguage(0x011), 0);
  ASSERT_EQ(TvxServer_SetSpeechSpeed(3), 0);
  ASSERT_EQ(TvxServer_SynthesizeStart("Hello from the wrist."), 0);
  const Outcome outcome = Collect();
  ASSERT_EQ(outcome.result, TVXSERVER_DATA_LAST);
  const SynthesisRequest request = OnlyRequest();
  ASSERT_TRUE(request.speakError.empty()) << request.speakError;
  EXPECT_EQ(request.text, "Hello from the wrist.");
  EXPECT_EQ(request.params.at("locale"), "en-US");
  EXPECT_EQ(request.params.at("profile"), "M02");
  EXPECT_EQ(request.params.at("accept"),
            "audio/raw;coding=opus;sampleRate=24000;bitRate=24000;speedRate=0.50");
  EXPECT_GT(request.pcm.size(), 24000u / 2) << "at least half a second of speech";
  EXPECT_EQ(outcome.pcm, Expected(request));
  EXPECT_GT(outcome.chunks, 1);

  // The client and the open were made as the settings say.
  EXPECT_EQ(request.clientInfo.server, "tts.test");
  EXPECT_EQ(request.clientInfo.port, 8443);
  EXPECT_EQ(request.clientInfo.deviceId, "device-1");
  EXPECT_TRUE(request.clientInfo.tlsConstructor);
  EXPECT_TRUE(request.clientInfo.useTls);
  EXPECT_EQ(request.clientInfo.certPath, "/tmp/test-ca.pem");
  EXPECT_EQ(request.clientInfo.proxyAddress, "");
  EXPECT_EQ(request.clientInfo.proxyPort, 0);
  const std::vector<talvix_testing::Call> opens = talvix_testing::CallsOf(Op::kOpen);
  ASSERT_EQ(opens.size(), 1u);
  EXPECT_EQ(opens[0].params, (talvix_testing::Map{{"locale", "en-US"}}));
  EXPECT_FALSE(opens[0].useProxy);
  EXPECT_TRUE(opens[0].noProxy);
  const std::vector<talvix_testing::Call> prepares = talvix_testing::CallsOf(Op::kPrepare);
  ASSERT_EQ(prepares.size(), 1u);
  EXPECT_EQ(prepares[0].number, 8);
  // Only the third map carries parameters.
  EXPECT_EQ(prepares[0].params, request.params);
  EXPECT_EQ(prepares[0].params.size(), 3u);
  EXPECT_EQ(Ops(), (std::vector<Op>{Op::kOpen, Op::kPrepare, Op::kProcess}));
  EXPECT_EQ(TvxServer_Stop(), 0);
  EXPECT_EQ(Ops(), (std::vector<Op>{Op::kOpen, Op::kPrepare, Op::kProcess, Op::kCancel,
                                    Op::kClose}));
  EXPECT_EQ(talvix_testing::LiveClients(), 0);
}

TEST_F(SessionTest, FiveFailedStreamStartsThenTheTimeOut) {
  talvix_testing::ScriptFaults(Op::kPrepare, std::vector<Fault>(6, Fault{false, true}));
  ASSERT_EQ(TvxServer_SetQOSTimeOut(0.3f), 0);
  ASSERT_EQ(TvxServer_SynthesizeStart("never spoken"), 0);
  const auto started = Clock::now();
  // The attempts run on the session thread; the time-out only fires once the loop turns.
  const auto deadline = started + std::chrono::seconds(10);
  while (pServer->sessionRunning.load() && Clock::now() < deadline) std::this_thread::yield();
  ASSERT_FALSE(pServer->sessionRunning.load());
  EXPECT_EQ(pServer->sessionState.load(), 0);
  EXPECT_EQ(pServer->streamState.load(), 2);
  const Outcome outcome = Collect();
  EXPECT_EQ(outcome.result, TVXSERVER_DATA_TIMED_OUT);
  EXPECT_GE(Clock::now() - started, std::chrono::milliseconds(250));
  // An open before every attempt, and a close after every failed one.
  std::vector<Op> expected;
  for (int attempt = 0; attempt < 5; ++attempt) {
    expected.insert(expected.end(), {Op::kOpen, Op::kPrepare, Op::kClose});
  }
  // The time-out's stop cancels and closes the client.
  expected.insert(expected.end(), {Op::kCancel, Op::kClose});
  EXPECT_EQ(Ops(), expected);
  EXPECT_EQ(talvix_testing::LiveClients(), 0);
  EXPECT_TRUE(peer_->Requests().empty());
}

TEST_F(SessionTest, FailingClosesAndCancelsAreContained) {
  SynthesisPlan plan;
  plan.pcm = opus_reference::TestSignal(4800, 24000);
  peer_->SetPlan(plan);
  // The first stream start fails and so does the close after it: the next attempt goes on.
  talvix_testing::ScriptFaults(Op::kPrepare, {Fault{false, true}});
  talvix_testing::ScriptFaults(Op::kClose, {Fault{false, true}});
  ASSERT_EQ(TvxServer_SynthesizeStart("text"), 0);
  const Outcome outcome = Collect();
  EXPECT_EQ(outcome.result, TVXSERVER_DATA_LAST);
  EXPECT_EQ(outcome.pcm, Expected(OnlyRequest()));
  EXPECT_EQ(Ops(), (std::vector<Op>{Op::kOpen, Op::kPrepare, Op::kClose, Op::kOpen,
                                    Op::kPrepare, Op::kProcess}));

  // A stop whose cancel and close both throw still deletes the client; nothing reaches the
  // host, and the next start works on a new client.
  talvix_testing::ScriptFaults(Op::kCancel, {Fault{false, true}});
  talvix_testing::ScriptFaults(Op::kClose, {Fault{false, true}});
  EXPECT_EQ(TvxServer_Stop(), 0);
  EXPECT_EQ(pServer->client, nullptr);
  EXPECT_EQ(talvix_testing::LiveClients(), 0);
  const std::vector<talvix_testing::Call> calls = talvix_testing::Calls();
  ASSERT_GE(calls.size(), 2u);
  EXPECT_TRUE(calls[calls.size() - 2].threw && calls.back().threw);
  ASSERT_EQ(TvxServer_SynthesizeStart("again"), 0);
  EXPECT_EQ(Collect().result, TVXSERVER_DATA_LAST);
  EXPECT_EQ(talvix_testing::ClientsCreated(), 2);
  EXPECT_EQ(TvxServer_Stop(), 0);
}

TEST_F(SessionTest, FailedOpenEndsTheSynthesisAtOnce) {
  talvix_testing::ScriptFaults(Op::kOpen, {Fault{false, true}});
  ASSERT_EQ(TvxServer_SynthesizeStart("never spoken"), 0);
  EXPECT_EQ(Collect(std::chrono::seconds(10)).result, TVXSERVER_DATA_TIMED_OUT);
  EXPECT_EQ(talvix_testing::CallsOf(Op::kPrepare).size(), 0u);
  EXPECT_EQ(pServer->streamState.load(), 4);
}

TEST_F(SessionTest, RefusedOrStalledSynthesis) {
  struct Case {
    const char* name;
    int level;
    bool refuse;
    SynthesisPlan::BadLength badLength;
    int stallAfter;
    float timeOut;
    int result;
  } cases[] = {
      {"server refuses", 1, true, SynthesisPlan::BadLength::kNone, -1, 60.0f,
       TVXSERVER_DATA_FAILED},
      {"payload length over the limit", 2, false, SynthesisPlan::BadLength::kOversized, -1,
       60.0f, TVXSERVER_DATA_FAILED},
      {"no reply, level 1", 1, false, SynthesisPlan::BadLength::kNone, 0, 0.3f,
       TVXSERVER_DATA_TIMED_OUT},
      {"some replies, level 2", 2, false, SynthesisPlan::BadLength::kNone, 3, 0.3f,
       TVXSERVER_DATA_TIMED_OUT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    SynthesisPlan plan;
    plan.pcm = opus_reference::TestSignal(24000, 24000);
    plan.replySizes = {700};
    plan.refuse = c.refuse;
    plan.badLength = c.badLength;
    plan.badPacket = 4;
    plan.stallAfterReplies = c.stallAfter;
    peer_->SetPlan(plan);
    ASSERT_EQ(TvxServer_SetQOSLevel(c.level), 0);
    ASSERT_EQ(TvxServer_SetQOSTimeOut(c.timeOut), 0);
    ASSERT_EQ(TvxServer_SynthesizeStart("text"), 0);
    const Outcome outcome = Collect();
    EXPECT_EQ(outcome.result, c.result);
    EXPECT_TRUE(outcome.pcm.empty());
    EXPECT_EQ(pServer->streamState.load(), 4);
    EXPECT_TRUE(pServer->chunkQueue.empty());
    EXPECT_EQ(pServer->client, nullptr);
    // After the failure the data call reports the finished synthesis.
    int16_t* out = nullptr;
    int32_t samples = 0;
    EXPECT_EQ(TvxServer_GetSynthesizedData(&out, &samples), TVXSERVER_DATA_LAST);
    TearDown();
  }
}

TEST_F(SessionTest, NoTimeOutOnceDeliveryHasBegun) {
  SynthesisPlan plan;
  plan.pcm = opus_reference::TestSignal(24000, 24000);
  plan.replySizes = {1000};
  plan.stallAfterReplies = 2;
  peer_->SetPlan(plan);
  ASSERT_EQ(TvxServer_SetQOSLevel(0), 0);
  ASSERT_EQ(TvxServer_SetQOSTimeOut(0.1f), 0);
  ASSERT_EQ(TvxServer_SynthesizeStart("text"), 0);
  ASSERT_TRUE(peer_->WaitForRequests([](const auto& requests) { return !requests.empty(); }));
  // Delivery begins before the event loop gets a chance to run the timer.
  int delivered = 0;
  const auto deadline = Clock::now() + std::chrono::seconds(10);
  while (delivered == 0 && Clock::now() < deadline) {
    int16_t* out = nullptr;
    int32_t samples = 0;
    ASSERT_EQ(TvxServer_GetSynthesizedData(&out, &samples) % 2, 0);  // 0 or 2
    if (out != nullptr) ++delivered;
    std::free(out);
  }
  ASSERT_EQ(delivered, 1);
  // Runs well past the time-out: the stream keeps waiting for audio.
  const Outcome outcome = Collect(std::chrono::milliseconds(600));
  EXPECT_EQ(outcome.result, -1);
  EXPECT_GT(outcome.chunks, 0);
  EXPECT_EQ(pServer->streamState.load(), 3);
  EXPECT_EQ(pServer->qosTimer, nullptr);
  EXPECT_EQ(TvxServer_Stop(), 0);
}

TEST_F(SessionTest, StartWhileTheSessionStartsIsRefusedAndChangesNothing) {
  talvix_testing::ScriptFaults(Op::kOpen, {Fault{true, false}});
  SynthesisPlan plan;
  plan.pcm = opus_reference::TestSignal(4800, 24000);
  peer_->SetPlan(plan);
  ASSERT_EQ(TvxServer_SynthesizeStart("first"), 0);
  ASSERT_TRUE(talvix_testing::WaitForStalled(Op::kOpen));
  Talvix* client = pServer->client;
  EXPECT_EQ(TvxServer_SynthesizeStart("second"), -1);
  EXPECT_EQ(pServer->text, "first");
  EXPECT_EQ(pServer->client, client);
  EXPECT_EQ(pServer->streamState.load(), 2);
  EXPECT_EQ(talvix_testing::ClientsCreated(), 1);
  talvix_testing::ReleaseStalls();
  const Outcome outcome = Collect();
  EXPECT_EQ(outcome.result, TVXSERVER_DATA_LAST);
  EXPECT_EQ(OnlyRequest().text, "first");
  EXPECT_EQ(outcome.pcm, Expected(OnlyRequest()));
}

TEST_F(SessionTest, SessionsAreReusedUntilAStop) {
  SynthesisPlan plan;
  plan.pcm = opus_reference::TestSignal(4800, 24000);
  peer_->SetPlan(plan);
  for (const char* text : {"one", "two"}) {
    ASSERT_EQ(TvxServer_SynthesizeStart(text), 0);
    EXPECT_EQ(Collect().result, TVXSERVER_DATA_LAST);
  }
  // The second synthesis ran on the open session: only prepare and process.
  EXPECT_EQ(Ops(), (std::vector<Op>{Op::kOpen, Op::kPrepare, Op::kProcess, Op::kPrepare,
                                    Op::kProcess}));
  EXPECT_EQ(talvix_testing::ClientsCreated(), 1);

  EXPECT_EQ(TvxServer_Stop(), 0);
  ASSERT_EQ(TvxServer_SynthesizeStart("three"), 0);
  EXPECT_EQ(Collect().result, TVXSERVER_DATA_LAST);
  EXPECT_EQ(talvix_testing::ClientsCreated(), 2);
  EXPECT_EQ(peer_->Opens(), 2);
  std::vector<SynthesisRequest> requests = peer_->Requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[2].text, "three");
  EXPECT_EQ(requests[1].client, requests[0].client);
  EXPECT_NE(requests[2].client, requests[0].client);
  EXPECT_EQ(TvxServer_Stop(), 0);
}

TEST_F(SessionTest, StopWaitsForTheSessionThreadBeforeTearingDown) {
  talvix_testing::ScriptFaults(Op::kOpen, {Fault{true, false}});
  ASSERT_EQ(TvxServer_SynthesizeStart("text"), 0);
  ASSERT_TRUE(talvix_testing::WaitForStalled(Op::kOpen));
  // Lets the open go on only once the stop has begun.
  std::thread releaser([] {
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (!pServer->stopFlag.load() && Clock::now() < deadline) std::this_thread::yield();
    talvix_testing::ReleaseStalls();
  });
  EXPECT_EQ(TvxServer_Stop(), 0);
  releaser.join();
  // The thread saw the stop after its open and started no stream; the client was cancelled,
  // closed and deleted only after the open returned.
  EXPECT_EQ(Ops(), (std::vector<Op>{Op::kOpen, Op::kCancel, Op::kClose}));
  EXPECT_EQ(talvix_testing::LiveClients(), 0);
  EXPECT_EQ(pServer->sessionState.load(), 4);
  EXPECT_FALSE(pServer->sessionThread.joinable());
}

TEST_F(SessionTest, StopWhileRepliesAreArriving) {
  Configure(TVXSERVER_CODEC_PCM);
  SynthesisPlan plan;
  plan.pcm = opus_reference::TestSignal(24000, 24000);
  plan.replySizes = {3};  // 16000 replies
  peer_->SetPlan(plan);
  ASSERT_EQ(TvxServer_SetQOSLevel(0), 0);
  ASSERT_EQ(TvxServer_SynthesizeStart("text"), 0);
  ASSERT_TRUE(peer_->WaitForRequests([](const auto& requests) { return !requests.empty(); }));
  // A few chunks out, then stop with replies still queued or being handled.
  int delivered = 0;
  const auto deadline = Clock::now() + std::chrono::seconds(10);
  while (delivered < 3 && Clock::now() < deadline) {
    int16_t* out = nullptr;
    int32_t samples = 0;
    TvxServer_GetSynthesizedData(&out, &samples);
    if (out != nullptr) ++delivered;
    std::free(out);
  }
  EXPECT_EQ(TvxServer_Stop(), 0);
  EXPECT_EQ(talvix_testing::LiveClients(), 0);
  // Nothing of the stopped synthesis is left or handed out later.
  EXPECT_TRUE(pServer->chunkQueue.empty());
  EXPECT_EQ(pServer->tailChunk, nullptr);
  int16_t* out = nullptr;
  int32_t samples = -1;
  EXPECT_EQ(TvxServer_GetSynthesizedData(&out, &samples), TVXSERVER_DATA_LAST);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(samples, -1);
}

// A second start before the first text's stream has ended: that stream keeps going, and its
// replies, which the session cannot tell apart from a new stream's, never reach the second
// text. Once the first stream has ended (its last reply arrived, or a stop), the second text
// comes out alone: no queued chunk, carried-over byte or decoder state of the first is left.
TEST_F(SessionTest, AStartNeverHandsOutAnEarlierTextsAudio) {
  enum class First { kStillArriving, kEndedNotAllTaken, kStoppedWhileArriving, kBrokeMidway };
  struct Case {
    const char* name;
    eTvxServerCodec codec;
    First first;
    int startResult;  // of the second text's start
  } cases[] = {
      {"opus, first stream still arriving", TVXSERVER_CODEC_OPUS, First::kStillArriving, -1},
      {"pcm, first stream still arriving", TVXSERVER_CODEC_PCM, First::kStillArriving, -1},
      {"opus, first stream ended, not all taken, no stop", TVXSERVER_CODEC_OPUS,
       First::kEndedNotAllTaken, 0},
      {"pcm, first stream ended, not all taken, no stop", TVXSERVER_CODEC_PCM,
       First::kEndedNotAllTaken, 0},
      {"opus, stopped while arriving", TVXSERVER_CODEC_OPUS, First::kStoppedWhileArriving, 0},
      {"pcm, stopped while arriving", TVXSERVER_CODEC_PCM, First::kStoppedWhileArriving, 0},
      {"opus, a bad packet length midway, stopped by the data call", TVXSERVER_CODEC_OPUS,
       First::kBrokeMidway, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    Configure(c.codec);
    ASSERT_EQ(TvxServer_SetQOSLevel(0), 0);
    SynthesisPlan first;
    first.pcm = Signal(24000 + 33, 1.0);
    first.replySizes = {701, 3, 1500};
    if (c.first == First::kStillArriving || c.first == First::kStoppedWhileArriving) {
      first.holdAfterReplies = 3;
    }
    if (c.first == First::kBrokeMidway) {
      first.badLength = SynthesisPlan::BadLength::kOversized;
      first.badPacket = 20;  // in the third reply of about five
    }
    peer_->SetPlan(first);
    ASSERT_EQ(TvxServer_SynthesizeStart("first text"), 0);
    ASSERT_TRUE(peer_->WaitForRequests([](const auto& requests) { return !requests.empty(); }));
    // The session thread has started the stream and ended: only the stream is under way.
    ASSERT_TRUE(WaitForSessionThreadEnd());

    std::vector<int16_t> firstAudio;
    if (c.first == First::kBrokeMidway) {
      EXPECT_EQ(Collect().result, TVXSERVER_DATA_FAILED);
      EXPECT_GT(tvx_opus_testing::GetCounts().packetsDecoded, 0);
    } else {
      firstAudio = Take(1);
    }
    if (c.first == First::kEndedNotAllTaken) {
      ASSERT_TRUE(WaitForLastChunkQueued());
    }
    if (c.first == First::kStoppedWhileArriving) {
      EXPECT_EQ(TvxServer_Stop(), 0);
    }

    SynthesisPlan second;
    second.pcm = Signal(24000 / 3 + 5, -0.5);
    second.replySizes = {333, 1, 2000};
    peer_->SetPlan(second);
    const int started = TvxServer_SynthesizeStart("second text");
    EXPECT_EQ(started, c.startResult);
    // What is left of the first stream arrives now.
    peer_->ReleaseHeld();
    if (started != 0) {
      // The first synthesis goes on as if nothing had happened.
      const Outcome rest = Collect();
      EXPECT_EQ(rest.result, TVXSERVER_DATA_LAST);
      firstAudio.insert(firstAudio.end(), rest.pcm.begin(), rest.pcm.end());
      EXPECT_EQ(firstAudio, Expected(peer_->Requests().front()));
      EXPECT_EQ(TvxServer_Stop(), 0);
      ASSERT_EQ(TvxServer_SynthesizeStart("second text"), 0);
    }
    const Outcome outcome = Collect();
    EXPECT_EQ(outcome.result, TVXSERVER_DATA_LAST);
    const std::vector<SynthesisRequest> requests = peer_->Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].text, "second text");
    EXPECT_TRUE(outcome.pcm == Expected(requests[1]))
        << outcome.pcm.size() << " samples handed out, " << Expected(requests[1]).size()
        << " expected";
    EXPECT_EQ(TvxServer_Stop(), 0);
    TearDown();
  }
}

// Settings changed by the engine's thread right after a start, while its session is still
// opening: that synthesis keeps the voice, speed and coding of its start; the next start
// takes the new ones.
TEST_F(SessionTest, SettingsChangedDuringASynthesisApplyFromTheNextStart) {
  SynthesisPlan plan;
  plan.pcm = Signal(4800, 1.0);
  peer_->SetPlan(plan);
  talvix_testing::ScriptFaults(Op::kOpen, {Fault{true, false}});
  ASSERT_EQ(TvxServer_SynthesizeStart("first"), 0);
  ASSERT_TRUE(talvix_testing::WaitForStalled(Op::kOpen));
  ASSERT_EQ(TvxServer_SetLanguage(0x011), 0);
  ASSERT_EQ(TvxServer_SetSpeechSpeed(3), 0);
  Configure(TVXSERVER_CODEC_PCM);
  talvix_testing::ReleaseStalls();
  const Outcome first = Collect();
  EXPECT_EQ(first.result, TVXSERVER_DATA_LAST);
  ASSERT_TRUE(WaitForSessionThreadEnd());
  ASSERT_EQ(TvxServer_SynthesizeStart("second"), 0);
  const Outcome second = Collect();
  EXPECT_EQ(second.result, TVXSERVER_DATA_LAST);

  const std::vector<SynthesisRequest> requests = peer_->Requests();
  ASSERT_EQ(requests.size(), 2u);
  const talvix_testing::Map atStart = {
      {"locale", "de-DE"},
      {"profile", "F01"},
      {"accept", "audio/raw;coding=opus;sampleRate=24000;bitRate=24000;speedRate=1.00"}};
  const talvix_testing::Map changed = {
      {"locale", "en-US"},
      {"profile", "M02"},
      {"accept", "audio/raw;coding=pcm;sampleRate=24000;bitRate=none;speedRate=0.50"}};
  EXPECT_EQ(requests[0].params, atStart);
  EXPECT_EQ(requests[1].params, changed);
  EXPECT_EQ(first.pcm, Expected(requests[0]));
  EXPECT_EQ(second.pcm, Expected(requests[1]));
  EXPECT_EQ(TvxServer_Stop(), 0);
}

// A settings thread of the host's own calls every setter over and over while syntheses run on
// the engine's thread: each synthesis still hands out exactly the audio of its own request.
TEST_F(SessionTest, SettersOnAnotherThreadDuringSyntheses) {
  SynthesisPlan plan;
  plan.pcm = Signal(12000, 1.0);
  plan.replySizes = {501};
  peer_->SetPlan(plan);
  std::atomic<bool> done{false};
  std::thread settings([&done] {
    for (int round = 0; !done.load(); ++round) {
      TvxServer_SetLanguage(round % 2 != 0 ? 0x011 : 0x900);
      TvxServer_SetVoice("en", "us", "s", 1 + round % 3);
      TvxServer_CheckVoiceAvailable("ko", "kr", "s", 4);
      TvxServer_SetSpeechSpeed(round % 5);
      TvxServer_SetQOSLevel(round % 3);
      TvxServer_SetQOSTimeOut(60.0f);
      TvxServer_SetConfig("tts.test", "device-1", "/tmp/test-ca.pem", 8443, round % 2);
      TvxServer_GetSamplingRate();
      std::this_thread::yield();
    }
  });
  const char* texts[] = {"one", "two", "three"};
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(texts[i]);
    EXPECT_EQ(TvxServer_SynthesizeStart(texts[i]), 0);
    const Outcome outcome = Collect();
    EXPECT_EQ(outcome.result, TVXSERVER_DATA_LAST);
    const std::vector<SynthesisRequest> requests = peer_->Requests();
    if (requests.size() == i + 1) {
      EXPECT_EQ(requests[i].text, texts[i]);
      EXPECT_EQ(outcome.pcm, Expected(requests[i]));
    } else {
      ADD_FAILURE() << requests.size() << " requests after " << i + 1 << " starts";
    }
    EXPECT_EQ(TvxServer_Stop(), 0);
  }
  done = true;
  settings.join();
}

TEST_F(SessionTest, StartNeedsTheSettingsAndAText) {
  ASSERT_EQ(TvxServer_SetConfig("", "device", "/tmp/ca.pem", 443, 0), 0);
  EXPECT_EQ(TvxServer_SynthesizeStart("text"), -1);
  EXPECT_EQ(TvxServer_SynthesizeStart(nullptr), -1);
  EXPECT_EQ(talvix_testing::ClientsCreated(), 0);
  // No synthesis was started: the data call fails and stops.
  int16_t* out = nullptr;
  int32_t samples = 0;
  EXPECT_EQ(TvxServer_GetSynthesizedData(&out, &samples), TVXSERVER_DATA_FAILED);
  EXPECT_EQ(TvxServer_Stop(), 0);
}

}  // namespace
