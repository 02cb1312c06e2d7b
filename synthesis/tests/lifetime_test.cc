// Calls beside TvxServer_Finalize on another thread, as a host makes them through the shared
// library: setters, and start, data and stop on the event loop's thread, while another thread
// finalizes. Each call acts on the object before it goes or on a fresh one; none reaches a
// deleted object, and neither does a time-out timer left armed by the finalize.
#include <Ecore.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "event_loop.h"
#include "talvix_synthesis_peer.h"
#include "talvix_testing.h"
#include "tvxserver/tvx_server.h"

namespace {

using talvix_testing::SynthesisPeer;
using talvix_testing::SynthesisPlan;
using Clock = std::chrono::steady_clock;

// Calls TvxServer_Finalize over and over on a thread of its own until told to end.
class FinalizingThread {
 public:
  FinalizingThread()
      : thread_([this] {
          while (!done_.load()) {
            TvxServer_Finalize();
            finalizes_.fetch_add(1);
          }
        }) {}
  ~FinalizingThread() { Join(); }
  FinalizingThread(const FinalizingThread&) = delete;
  FinalizingThread& operator=(const FinalizingThread&) = delete;

  // Finalizes made so far.
  long Count() const { return finalizes_.load(); }

  // Ends the loop; the number of finalizes it made.
  long Join() {
    done_ = true;
    if (thread_.joinable()) thread_.join();
    return finalizes_.load();
  }

 private:
  std::atomic<bool> done_{false};
  std::atomic<long> finalizes_{0};
  std::thread thread_;
};

class LifetimeTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { loop_ = new synthesis_test::EventLoop(); }
  static void TearDownTestSuite() {
    delete loop_;
    loop_ = nullptr;
  }

  void SetUp() override {
    TvxServer_Finalize();
    talvix_testing::Reset();
    peer_ = std::make_shared<SynthesisPeer>();
    talvix_testing::SetPeerFactory(8, [this](const talvix_testing::ClientInfo&) {
      return std::static_pointer_cast<talvix_testing::Peer>(peer_);
    });
    talvix_testing::SetOpenKind(8);
    // A short stretch of PCM: every synthesis is over in a few replies.
    SynthesisPlan plan;
    plan.pcm = std::vector<int16_t>(2400, 1000);
    plan.replySizes = {1200, 3601};
    peer_->SetPlan(plan);
  }

  void TearDown() override {
    EXPECT_EQ(TvxServer_Finalize(), 0);
    EXPECT_EQ(talvix_testing::LiveClients(), 0);
    talvix_testing::Reset();
  }

  static void Configure() {
    ASSERT_EQ(TvxServer_SetConfig("tts.test", "device-1", "/tmp/test-ca.pem", 8443,
                                  TVXSERVER_CODEC_PCM),
              0);
  }

  static synthesis_test::EventLoop* loop_;
  std::shared_ptr<SynthesisPeer> peer_;
};

synthesis_test::EventLoop* LifetimeTest::loop_ = nullptr;

// Every call but start, data and stop, with what it returns on any object, fresh or not.
TEST_F(LifetimeTest, SettersBesideFinalizeOnAnotherThread) {
  struct Setter {
    const char* name;
    std::function<int32_t(int round)> call;
    int32_t result;
  };
  const Setter setters[] = {
      {"SetSpeechSpeed", [](int round) { return TvxServer_SetSpeechSpeed(round % 5); }, 0},
      {"SetQOSLevel", [](int round) { return TvxServer_SetQOSLevel(round % 3); }, 0},
      {"SetQOSTimeOut", [](int) { return TvxServer_SetQOSTimeOut(0.5f); }, 0},
      {"SetLanguage", [](int round) { return TvxServer_SetLanguage(round % 2 ? 0x011 : 0x900); },
       0},
      {"SetLanguage, no such voice", [](int) { return TvxServer_SetLanguage(0x100); },
       TVXSERVER_NO_VOICE},
      {"SetVoice", [](int round) { return TvxServer_SetVoice("en", "us", "s", 1 + round % 3); },
       0},
      {"CheckVoiceAvailable", [](int) { return TvxServer_CheckVoiceAvailable("ko", "kr", "s", 4); },
       0},
      {"SetConfig",
       [](int round) {
         return TvxServer_SetConfig("tts.test", "device-1", "/tmp/test-ca.pem", 8443, round % 2);
       },
       0},
      {"GetSamplingRate", [](int) { return TvxServer_GetSamplingRate(); }, 24000},
      {"Initialize", [](int) { return TvxServer_Initialize(); }, 0},
  };
  FinalizingThread finalizing;
  const auto deadline = Clock::now() + std::chrono::seconds(10);
  int rounds = 0;
  // Goes on until both threads have made a few thousand calls.
  for (; (rounds < 3000 || finalizing.Count() < 3000) && Clock::now() < deadline; ++rounds) {
    for (const Setter& setter : setters) {
      const int32_t result = setter.call(rounds);
      if (result != setter.result) {
        ADD_FAILURE() << setter.name << " returned " << result << " in round " << rounds;
        break;
      }
    }
  }
  EXPECT_GE(rounds, 3000);
  EXPECT_GE(finalizing.Join(), 3000);
  // The object left behind, the last one or a fresh one, works as any other.
  EXPECT_EQ(TvxServer_SetLanguage(0x011), 0);
  EXPECT_EQ(TvxServer_CheckVoiceAvailable("en", "us", "h", 2), 0);
}

// The engine's thread runs syntheses (start, a data call with the event loop turned, stop)
// while another thread finalizes: each call works on the object before it goes or on a fresh
// one, and every transport client is deleted in the end.
TEST_F(LifetimeTest, StartDataAndStopBesideFinalizeOnAnotherThread) {
  FinalizingThread finalizing;
  const auto deadline = Clock::now() + std::chrono::seconds(8);
  int rounds = 0;
  for (; (rounds < 150 || finalizing.Count() < 150) && Clock::now() < deadline; ++rounds) {
    Configure();
    TvxServer_SetQOSLevel(0);
    // A fresh object has settings enough for a start too.
    const int32_t started = TvxServer_SynthesizeStart("text");
    synthesis_test::EventLoop::Turn();
    int16_t* out = nullptr;
    int32_t samples = 0;
    const int32_t data = TvxServer_GetSynthesizedData(&out, &samples);
    std::free(out);
    const int32_t stopped = TvxServer_Stop();
    if (started != 0 || data < TVXSERVER_DATA_MORE || data > TVXSERVER_DATA_FAILED ||
        stopped != 0) {
      ADD_FAILURE() << "round " << rounds << ": start " << started << ", data " << data
                    << ", stop " << stopped;
      break;
    }
  }
  EXPECT_GE(rounds, 150);
  EXPECT_GE(finalizing.Join(), 150);
  EXPECT_GT(talvix_testing::ClientsCreated(), 0);
}

// A finalize on another thread than the event loop's, while a synthesis waits with its
// time-out armed: the timer cannot be deleted there and expires later on the loop, where it
// touches neither the deleted object nor the next synthesis.
TEST_F(LifetimeTest, ATimeOutLeftArmedByAFinalizeElsewhereTouchesNothing) {
  SynthesisPlan silent;
  silent.pcm = std::vector<int16_t>(2400, 1000);
  silent.stallAfterReplies = 0;
  peer_->SetPlan(silent);
  Configure();
  ASSERT_EQ(TvxServer_SetQOSLevel(2), 0);
  ASSERT_EQ(TvxServer_SetQOSTimeOut(0.05f), 0);
  ASSERT_EQ(TvxServer_SynthesizeStart("first"), 0);
  std::thread([] { TvxServer_Finalize(); }).join();

  // The next synthesis waits for its audio with a long time-out.
  Configure();
  ASSERT_EQ(TvxServer_SetQOSLevel(2), 0);
  ASSERT_EQ(TvxServer_SetQOSTimeOut(60.0f), 0);
  ASSERT_EQ(TvxServer_SynthesizeStart("second"), 0);
  // Past the first time-out.
  ASSERT_TRUE(synthesis_test::EventLoop::TurnPast(0.15));
  int16_t* out = nullptr;
  int32_t samples = 0;
  EXPECT_EQ(TvxServer_GetSynthesizedData(&out, &samples), TVXSERVER_DATA_WAIT);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(TvxServer_Stop(), 0);
}

}  // namespace
