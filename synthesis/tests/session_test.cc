// Whole syntheses through the C interface, over the voice transport stand-in and its
// text-to-speech peer, with the host's Opus decoding stand-in and a real event loop.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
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
