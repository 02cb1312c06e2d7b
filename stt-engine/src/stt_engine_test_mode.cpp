/*
 * Runs the test mode from one file-wide state. Start resets the count and arms a repeating 0.5 s
 * timer whose callback sends a partial result with one more canned text each tick. Stop removes
 * that timer and arms a one-shot final timer. With silence detection on, the partial callback arms
 * the final timer itself after the last text. Each callback clears its own handle before returning
 * EINA_FALSE, so DeleteTimers never deletes a timer that has already ended.
 */
#include "stt_engine_test_mode.h"

#include <Ecore.h>

#include <string>

#include "stt_engine_log.h"
#include "stte.h"

namespace {

constexpr double kTimerInterval = 0.5;
constexpr int kCannedCount = 5;
const char* kCannedTexts[kCannedCount] = {"Hello", "1, 2, 3", "A, B, C", "Result3",
                                                "Dummy finish"};

struct TestModeState {
  std::string language;
  std::string type;
  int count = 0;
  void* user_data = nullptr;
  bool silence_detection = false;
  Ecore_Timer* partial_timer = nullptr;
  Ecore_Timer* final_timer = nullptr;
};

TestModeState g_state;

// Sends the first g_state.count texts. A stop after two ticks sends "Hello" and "1, 2, 3", and a
// stop before the first tick sends zero texts.
Eina_Bool __send_dummy_final_result(void* user_data) {
  SLOGI("Send dummy final result");
  int ret = stte_send_result(STTE_RESULT_EVENT_FINAL_RESULT, g_state.type.c_str(), kCannedTexts,
                             g_state.count, nullptr, nullptr, user_data);
  if (ret != 0) SLOGE("Fail to send result (%d)", ret);
  g_state.final_timer = nullptr;
  return EINA_FALSE;
}

Eina_Bool __send_dummy_partial_result(void* user_data) {
  SLOGI("Send dummy partial result (%d)", g_state.count);
  // The count rises before the send, so the first tick sends one text and the fifth sends all
  // five. Returning EINA_TRUE keeps the timer running until then.
  g_state.count = g_state.count + 1;
  int ret = stte_send_result(STTE_RESULT_EVENT_PARTIAL_RESULT, g_state.type.c_str(), kCannedTexts,
                             g_state.count, nullptr, nullptr, user_data);
  if (ret != 0) SLOGE("Fail to send result (%d)", ret);
  if (g_state.count < kCannedCount) return EINA_TRUE;
  if (g_state.silence_detection)
    g_state.final_timer = ecore_timer_add(kTimerInterval, __send_dummy_final_result, user_data);
  g_state.partial_timer = nullptr;
  return EINA_FALSE;
}

void DeleteTimers() {
  if (g_state.partial_timer != nullptr) {
    ecore_timer_del(g_state.partial_timer);
    g_state.partial_timer = nullptr;
  }
  if (g_state.final_timer != nullptr) {
    ecore_timer_del(g_state.final_timer);
    g_state.final_timer = nullptr;
  }
}

}  // namespace

void stt_test_mode_start(const char* language, const char* type, void* user_data) {
  SLOGI("Start engine by test mode (%s / %s)", PrintableText(language), PrintableText(type));
  // A second start would otherwise run two partial timers over one count.
  DeleteTimers();
  g_state.language = language != nullptr ? language : "";
  g_state.type = type != nullptr ? type : "";
  g_state.count = 0;
  g_state.user_data = user_data;
  g_state.partial_timer = ecore_timer_add(kTimerInterval, __send_dummy_partial_result, user_data);
}

void stt_test_mode_stop() {
  SLOGI("Stop engine by test mode");
  if (g_state.partial_timer != nullptr) {
    ecore_timer_del(g_state.partial_timer);
    g_state.partial_timer = nullptr;
  }
  // A final that silence detection has already armed is not armed a second time.
  if (g_state.final_timer == nullptr)
    g_state.final_timer =
        ecore_timer_add(kTimerInterval, __send_dummy_final_result, g_state.user_data);
}

void stt_test_mode_cancel() {
  SLOGI("Cancel engine by test mode");
  DeleteTimers();
}

void stt_test_mode_set_silence_detection(bool value) { g_state.silence_detection = value; }
