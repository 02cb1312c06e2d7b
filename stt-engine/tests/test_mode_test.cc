// The test mode on the real event loop: the service runs through zr9asr_main,
// the framework's requests are made from timers on its main loop, and the
// canned results are timed with the loop's clock.
#include <Ecore.h>

#include <cmath>
#include <functional>

#include "engine_fixture.h"
#include "runtime_dir.h"
#include "service_app_testing.h"
#include "stt_engine_test_mode.h"

namespace stt_engine_test {
namespace {

constexpr char kType[] = "stt.recognition.type.FREE";
const std::vector<std::string> kCanned{"Hello", "1, 2, 3", "A, B, C", "Result3", "Dummy finish"};

struct Timed {
  double at;  // seconds after the start
  stte_testing::Result result;
};

struct Step {
  double at;
  std::function<void()> action;
};

int g_user_data = 0;

// Runs the service until `end` seconds after a test-mode start made at 0 and
// returns what the framework received, with the times it arrived.
std::vector<Timed> RunTestMode(std::vector<Step> steps, double end) {
  EnsureRuntimeDir();
  stte_testing::Reset();
  service_app_testing::Reset();
  std::vector<Timed> received;
  double started = 0;
  stte_testing::SetObserver([&] {
    auto results = stte_testing::Results();
    if (results.size() > received.size())
      received.push_back({ecore_time_get() - started, results.back()});
  });
  steps.push_back({end, [] { service_app_exit(); }});

  service_app_testing::SetLoopStartHook([&] {
    const stte_request_callback_s* engine = stte_testing::Engine();
    ASSERT_NE(nullptr, engine);
    ASSERT_EQ(0, engine->initialize());
    ASSERT_EQ(0, stte_testing::PrivateDataSetCallback()("stt_verification", "true"));
    started = ecore_time_get();
    ASSERT_EQ(0, engine->start("en_US", kType, "app", "", &g_user_data));
    for (Step& step : steps) {
      ecore_timer_add(
          step.at,
          [](void* data) -> Eina_Bool {
            (*static_cast<std::function<void()>*>(data))();
            return EINA_FALSE;
          },
          &step.action);
    }
  });
  char arg0[] = "org.nerova.stt-engine-default";
  char* argv[] = {arg0, nullptr};
  EXPECT_EQ(0, zr9asr_main(1, argv));
  stte_testing::SetObserver(nullptr);
  zr9asr_finalize();
  g_stt_verification = false;
  stt_test_mode_set_silence_detection(false);
  service_app_testing::Reset();
  return received;
}

// Checks one received result: its kind, its texts, and that it came about
// when expected (the loop's timers are never early; a loaded machine may run them late).
void ExpectResult(const Timed& t, int event, size_t count, double at) {
  EXPECT_EQ(event, t.result.event);
  EXPECT_EQ(static_cast<int>(count), t.result.count);
  EXPECT_EQ(std::vector<std::string>(kCanned.begin(), kCanned.begin() + count), t.result.texts);
  EXPECT_EQ(kType, t.result.type);
  EXPECT_EQ(&g_user_data, t.result.user_data);
  EXPECT_FALSE(t.result.has_time_info);
  EXPECT_TRUE(t.result.message_is_null);
  EXPECT_GE(t.at, at - 0.05) << "event " << event << " count " << count;
  EXPECT_LE(t.at, at + 1.0) << "event " << event << " count " << count;
}

TEST(TestModeTest, FivePartialsEveryHalfSecondThenNothingWithoutStop) {
  const char pcm[4] = {1, 2, 3, 4};
  auto received = RunTestMode(
      {{0.1, [&] { EXPECT_EQ(0, stte_testing::Engine()->set_recording(pcm, sizeof pcm)); }}},
      3.3);
  ASSERT_EQ(5u, received.size());
  for (size_t i = 0; i < 5; ++i) ExpectResult(received[i], 1, i + 1, 0.5 * (i + 1));
}

TEST(TestModeTest, StopSendsTheFinalWithTheTextsSentSoFar) {
  auto received = RunTestMode({{1.2, [] { EXPECT_EQ(0, stte_testing::Engine()->stop()); }}}, 2.4);
  ASSERT_EQ(3u, received.size());
  ExpectResult(received[0], 1, 1, 0.5);
  ExpectResult(received[1], 1, 2, 1.0);
  ExpectResult(received[2], 0, 2, 1.7);
}

TEST(TestModeTest, StopTwiceBeforeAnyPartialGivesOneEmptyFinal) {
  auto received = RunTestMode({{0.2, [] { stte_testing::Engine()->stop(); }},
                               {0.3, [] { stte_testing::Engine()->stop(); }}},
                              1.3);
  ASSERT_EQ(1u, received.size());
  ExpectResult(received[0], 0, 0, 0.7);
}

TEST(TestModeTest, CancelEndsTheRunWithoutAFinal) {
  auto received = RunTestMode(
      {{1.2, [] { EXPECT_EQ(0, stte_testing::Engine()->cancel()); }}}, 2.2);
  ASSERT_EQ(2u, received.size());
  ExpectResult(received[1], 1, 2, 1.0);
}

TEST(TestModeTest, CancelAfterStopDropsThePendingFinal) {
  auto received = RunTestMode({{0.7, [] { stte_testing::Engine()->stop(); }},
                               {0.9, [] { stte_testing::Engine()->cancel(); }}},
                              1.6);
  ASSERT_EQ(1u, received.size());
  ExpectResult(received[0], 1, 1, 0.5);
}

TEST(TestModeTest, WithSilenceDetectionTheFinalFollowsTheFifthPartial) {
  stt_test_mode_set_silence_detection(true);
  auto received = RunTestMode({}, 3.4);
  ASSERT_EQ(6u, received.size());
  ExpectResult(received[4], 1, 5, 2.5);
  ExpectResult(received[5], 0, 5, 3.0);
}

TEST(TestModeTest, ASecondStartRestartsTheCountInsteadOfPassingFive) {
  auto received = RunTestMode(
      {{1.2,
        [] { EXPECT_EQ(0, stte_testing::Engine()->start("ko_KR", kType, "", "", &g_user_data)); }},
       {2.0, [] { stte_testing::Engine()->stop(); }}},
      2.7);
  // 0.5 and 1.0 from the first run; 1.7 from the second; then its final.
  ASSERT_EQ(4u, received.size());
  ExpectResult(received[1], 1, 2, 1.0);
  ExpectResult(received[2], 1, 1, 1.7);
  ExpectResult(received[3], 0, 1, 2.5);
}

}  // namespace
}  // namespace stt_engine_test
