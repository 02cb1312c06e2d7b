/*
 * Implements the engine callbacks that the speech-to-text framework calls, and the process entry
 * that registers them. zr9asr_main fills the callback table and the private-data hooks, hands them
 * to stte_main, then runs the service application loop. The global wrapper is created by
 * zr9asr_initialize and deleted by zr9asr_finalize, and each callback that uses it answers
 * STTE_ERROR_INVALID_STATE while it is null. Start, stop and cancel drive the wrapper's recognizer
 * and tell the assistant service over a message port when a recognition begins and ends, unless
 * the verification flag, set through private data, sends them to the test-mode functions.
 */
#include "stt_engine.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Zr9asrWrapper.h"
#include "bundle.h"
#include "message_port.h"
#include "service_app.h"
#include "stt_engine_log.h"
#include "stt_engine_test_mode.h"

// Created by zr9asr_initialize, then deleted and reset to null by zr9asr_finalize.
Zr9asrWrapper* Zr9instance = nullptr;
// Set only through the private-data key "stt_verification"; while it is true, zr9asr_start,
// zr9asr_set_recording_data, zr9asr_stop and zr9asr_cancel bypass the recognizer.
bool g_stt_verification = false;

namespace {

constexpr char kEngineId[] = "4FAF79CF-FE69-40E0-AE11-69369F6DA743";
constexpr char kEngineName[] = "Zr9 ASR";
constexpr char kEngineSetting[] = "libzr9asr.so";
constexpr char kAssistantApp[] = "org.nerova.multi-assistant-service";
constexpr char kAssistantPort[] = "multi_assistant_service_message_port";
constexpr char kConsentApp[] = "com.orvane.voice-tos-app";
constexpr char kResultTimeMarker[] = "st:res:txt";
// At the format that zr9asr_get_format reports (16-bit mono at 16000 Hz, 32000 bytes a second),
// 640 bytes are 320 samples, which is 20 ms of audio.
constexpr size_t kFileBlockBytes = 640;

// Matched with an exact strcmp, so a variant in other case such as "stt.recognition.type.free"
// counts as unsupported.
const char* const kRecognitionTypes[] = {
    "stt.recognition.type.FREE",     "stt.recognition.type.SEARCH",
    "stt.recognition.type.WEB_SEARCH", "stt.recognition.type.MAP",
    "stt.recognition.type.FREE.PARTIAL", "stt.recognition.type.VOICEMEMO"};

int zr9asr_get_info(char** engine_uuid, char** engine_name, char** engine_setting,
                    bool* use_network) {
  // Nothing is written unless all four pointers are given; each text is then a separate strdup
  // allocation.
  if (engine_uuid == nullptr || engine_name == nullptr || engine_setting == nullptr ||
      use_network == nullptr)
    return STTE_ERROR_INVALID_PARAMETER;
  *engine_uuid = strdup(kEngineId);
  *engine_name = strdup(kEngineName);
  *engine_setting = strdup(kEngineSetting);
  *use_network = true;
  return STTE_ERROR_NONE;
}

// Tells the assistant service "cancel" (a recognition starts) or "start"
// (it ended), logging in the name of the callback `caller`. Failures are only
// logged.
void NotifyAssistantService(const char* caller, const char* command) {
  if (!check_remote_port()) {
    ZR9ASR_LOG_AS(caller, DLOG_ERROR, "message port check remote port error");
    return;
  }
  // The unique_ptr frees the bundle on every path, including after a failed send.
  std::unique_ptr<bundle, decltype(&bundle_free)> message(bundle_create(), &bundle_free);
  if (!message) return;
  bundle_add_str(message.get(), "command", command);
  int ret = message_port_send_message(kAssistantApp, kAssistantPort, message.get());
  if (ret != MESSAGE_PORT_ERROR_NONE) {
    ZR9ASR_LOG_AS(caller, DLOG_ERROR, "message_port_check_remote_port error: %d", ret);
  } else {
    ZR9ASR_LOG_AS(caller, DLOG_DEBUG, "Send message done");
  }
}

// Checks shared by the start variants: recognition type, then language,
// logged in the name of the callback `caller`.
int CheckTypeAndLanguage(const char* caller, const char* language, const char* type) {
  bool ok = false;
  // The type is checked first, so a call that is wrong in both type and language reports the type
  // error.
  int ret = zr9asr_support_recognition_type(type, &ok);
  if (ret != 0) {
    ZR9ASR_LOG_AS(caller, DLOG_ERROR, "zr9asr_support_recognition_type fail (%d)", ret);
    return ret;
  }
  if (!ok) {
    ZR9ASR_LOG_AS(caller, DLOG_ERROR, "Not supported type (%s)", PrintableText(type));
    return STTE_ERROR_INVALID_PARAMETER;
  }
  // With no wrapper this answers STTE_ERROR_INVALID_STATE, and that code is passed on unchanged.
  ret = zr9asr_is_valid_language(language, &ok);
  if (ret != 0) {
    ZR9ASR_LOG_AS(caller, DLOG_ERROR, "zr9asr_is_valid_language fail (%d)", ret);
    return ret;
  }
  if (!ok) {
    ZR9ASR_LOG_AS(caller, DLOG_ERROR, "Not supported language (%s)", PrintableText(language));
    return STTE_ERROR_INVALID_LANGUAGE;
  }
  return STTE_ERROR_NONE;
}

// Reads a decimal number the way strtol does (blanks and a sign first; no
// digits give 0), kept within int.
int ReadDecimal(const char* text) {
  // Examples: "1500" gives 1500, " -20ms" gives -20, "abc" gives 0, and "9999999999" is clamped to
  // INT_MAX.
  long value = std::strtol(text, nullptr, 10);
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

// Lifecycle of the service application: nothing to do beyond running.
bool ServiceCreate(void*) { return true; }
void ServiceTerminate(void*) {}
void ServiceAppControl(app_control_h, void*) {}
void IgnoreEvent(app_event_info_h, void*) {}

// Given as user data to the lifecycle and event callbacks, none of which reads it.
struct ServiceUserData {
  int unused;
};

}  // namespace

// Value-initialising the table first leaves each callback that is not assigned below null.
void zr9asr_fill_callback_table(stte_request_callback_s* table) {
  *table = stte_request_callback_s{};
  table->version = 1;
  table->get_info = zr9asr_get_info;
  table->initialize = zr9asr_initialize;
  table->deinitialize = zr9asr_finalize;
  table->foreach_langs = zr9asr_foreach_supported_languages;
  table->is_valid_lang = zr9asr_is_valid_language;
  table->support_silence = zr9asr_support_silence_detection;
  table->support_recognition_type = zr9asr_support_recognition_type;
  table->get_audio_format = zr9asr_get_format;
  table->foreach_result_time = zr9asr_foreach_result_time;
  table->set_silence_detection = zr9asr_set_silence_detection;
  table->start = zr9asr_start;
  table->set_recording = zr9asr_set_recording_data;
  table->stop = zr9asr_stop;
  table->cancel = zr9asr_cancel;
  table->check_app_agreed = zr9asr_check_app_agreed;
  table->need_app_credential = zr9asr_need_app_credential;
}

int zr9asr_main(int argc, char** argv) {
  SLOGD("====== begin");
  // Static, so the table stays valid for the whole process rather than only for this call.
  static stte_request_callback_s table;
  zr9asr_fill_callback_table(&table);
  stte_set_private_data_set_cb(zr9asr_set_private_data);
  stte_set_private_data_requested_cb(zr9asr_get_private_data);

  SLOGD("====== before Main");
  // On failure the process returns -1 before the service loop or its event handlers are set up.
  if (stte_main(argc, argv, &table) != 0) return -1;
  SLOGD("====== after Main");

  service_app_lifecycle_callback_s lifecycle{};
  lifecycle.create = ServiceCreate;
  lifecycle.terminate = ServiceTerminate;
  lifecycle.app_control = ServiceAppControl;
  static ServiceUserData user_data{};
  // The four handles are filled by the calls below and are not removed; IgnoreEvent does nothing
  // for these events.
  app_event_handler_h handlers[4] = {};
  service_app_add_event_handler(&handlers[0], APP_EVENT_LOW_BATTERY, IgnoreEvent, &user_data);
  service_app_add_event_handler(&handlers[1], APP_EVENT_LOW_MEMORY, IgnoreEvent, &user_data);
  service_app_add_event_handler(&handlers[2], APP_EVENT_LANGUAGE_CHANGED, IgnoreEvent,
                                &user_data);
  service_app_add_event_handler(&handlers[3], APP_EVENT_REGION_FORMAT_CHANGED, IgnoreEvent,
                                &user_data);

  SLOGD("====== end");
  // Runs the service application's main loop; what it returns becomes the process's exit status.
  return service_app_main(argc, argv, &lifecycle, &user_data);
}

int zr9asr_initialize(void) {
  SLOGD("====== zr9asr_initialize======");
  // A second initialize is refused and keeps the existing wrapper together with its recognizer and
  // overrides.
  if (Zr9instance != nullptr) {
    SLOGE("====== END of zr9asr_initialize ====== already initialized");
    return STTE_ERROR_INVALID_STATE;
  }
  Zr9instance = new Zr9asrWrapper();
  SLOGD("====== END of zr9asr_initialize ======");
  return STTE_ERROR_NONE;
}

int zr9asr_finalize(void) {
  SLOGD("====== zr9asr_finalize======");
  if (Zr9instance == nullptr) {
    SLOGE("====== END of zr9asr_finalize ======");
    return STTE_ERROR_INVALID_STATE;
  }
  // Resetting to null lets later callbacks report INVALID_STATE and lets a new initialize succeed.
  delete Zr9instance;
  Zr9instance = nullptr;
  SLOGD("====== END of zr9asr_finalize ======");
  return STTE_ERROR_NONE;
}

int zr9asr_foreach_supported_languages(stte_supported_language_cb callback, void* user_data) {
  SLOGD("====== zr9asr_foreach_supported_languages======");
  if (callback == nullptr) return STTE_ERROR_INVALID_PARAMETER;
  if (Zr9instance == nullptr) return STTE_ERROR_INVALID_STATE;
  // Reports each key of the table, in the underscore form such as "en_US", in the map's sorted
  // order.
  for (const auto& entry : Zr9instance->localeList()) callback(entry.first.c_str(), user_data);
  SLOGD("====== END of zr9asr_foreach_supported_languages ======");
  return STTE_ERROR_NONE;
}

int zr9asr_is_valid_language(const char* language, bool* is_valid) {
  // The wrapper is checked before the output pointer, so with both missing the answer is
  // INVALID_STATE.
  if (Zr9instance == nullptr) return STTE_ERROR_INVALID_STATE;
  if (is_valid == nullptr) return STTE_ERROR_INVALID_PARAMETER;
  *is_valid = Zr9instance->isSupported(language);
  return STTE_ERROR_NONE;
}

bool zr9asr_support_silence_detection(void) {
  // Answered from the wrapper's class, which always supports it.
  return true;
}

int zr9asr_support_recognition_type(const char* type, bool* is_supported) {
  if (is_supported == nullptr) return STTE_ERROR_INVALID_PARAMETER;
  *is_supported = false;
  // A null type is a successful query whose answer is "not supported", not a parameter error.
  if (type == nullptr) return STTE_ERROR_NONE;
  for (const char* known : kRecognitionTypes)
    if (std::strcmp(type, known) == 0) *is_supported = true;
  return STTE_ERROR_NONE;
}

int zr9asr_get_format(stte_audio_type_e* types, int* rate, int* channels) {
  if (types == nullptr || rate == nullptr || channels == nullptr)
    return STTE_ERROR_INVALID_PARAMETER;
  *types = STTE_AUDIO_TYPE_PCM_S16_LE;
  *rate = 16000;
  *channels = 1;
  return STTE_ERROR_NONE;
}

int zr9asr_foreach_result_time(void* time_info, stte_result_time_cb callback, void* user_data) {
  SLOGD("====== zr9asr_foreach_result_time======");
  if (time_info == nullptr) return STTE_ERROR_INVALID_PARAMETER;
  // The text is ours from here on, whatever else is wrong with the call.
  std::unique_ptr<char, decltype(&std::free)> text(static_cast<char*>(time_info), &std::free);
  if (callback == nullptr) return STTE_ERROR_INVALID_PARAMETER;

  std::vector<const char*> timings;
  std::vector<const char*> words;
  bool after_marker = false;
  char* save = nullptr;
  // strtok_r writes terminators into the owned text, so the pointers kept in both vectors point
  // into it and stay valid until the function returns and frees it.
  for (char* token = strtok_r(text.get(), " ", &save); token != nullptr;
       token = strtok_r(nullptr, " ", &save)) {
    if (std::strcmp(token, kResultTimeMarker) == 0) {
      after_marker = true;
      continue;
    }
    (after_marker ? words : timings).push_back(token);
  }
  // Each timing token pairs with the word at the same position, and a count mismatch reports no
  // words at all. Example: "0_400 400_900 st:res:txt hello world" gives timings {0_400, 400_900}
  // and words {hello, world}.
  if (timings.size() != words.size()) {
    SLOGE("====== END of zr9asr_foreach_result_time ====== ITN size = %zu result text size = %zu",
          timings.size(), words.size());
    return STTE_ERROR_INVALID_STATE;
  }
  const size_t n = timings.size();
  // Indices start at 1. In the example, "hello" is BEGINNING from 0 to 400 and "world" is END from
  // 400 to 900; a single pair is reported only as END, and no pairs make no calls.
  for (size_t i = 1; i <= n; ++i) {
    const char* timing = timings[i - 1];
    const char* last_underscore = std::strrchr(timing, '_');
    // The start is the leading number and the end the number after the last underscore; a token
    // without an underscore, such as "250", gives 250 for both.
    long start = std::strtol(timing, nullptr, 10);
    long end = last_underscore != nullptr ? std::strtol(last_underscore + 1, nullptr, 10) : start;
    stte_result_time_event_e event = i == n  ? STTE_RESULT_TIME_EVENT_END
                                     : i > 1 ? STTE_RESULT_TIME_EVENT_MIDDLE
                                             : STTE_RESULT_TIME_EVENT_BEGINNING;
    callback(static_cast<int>(i), event, words[i - 1], start, end, user_data);
  }
  SLOGD("====== END of zr9asr_foreach_result_time ======");
  return STTE_ERROR_NONE;
}

int zr9asr_set_silence_detection(bool value) {
  SLOGD("====== zr9asr_set_silence_detection====== (%d)", value);
  if (Zr9instance == nullptr) return STTE_ERROR_INVALID_STATE;
  Zr9instance->setSpeechDetectionSupported(value);
  return STTE_ERROR_NONE;
}

int zr9asr_start(const char* language, const char* type, const char* /*appid*/,
                 const char* /*credential*/, void* user_data) {
  SLOGD("====== zr9asr_start======");
  if (Zr9instance == nullptr) {
    SLOGE("====== END of zr9asr_start ======");
    return STTE_ERROR_INVALID_STATE;
  }
  int ret = CheckTypeAndLanguage(__func__, language, type);
  if (ret != STTE_ERROR_NONE) return ret;

  // Test mode returns right after the checks, so it neither notifies the assistant service nor
  // touches the recognizer.
  if (g_stt_verification) {
    SLOGI("Skip Starting. This is Test procedure. (%d)", 1);
    stt_test_mode_start(language, type, user_data);
    return STTE_ERROR_NONE;
  }

  // The assistant is told to cancel before configuration, so it receives that message even when
  // configureASR then fails.
  NotifyAssistantService(__func__, "cancel");
  ret = Zr9instance->configureASR(language, type, user_data);
  if (ret != STTE_ERROR_NONE) return ret;
  ISpeechRecognizer* recognizer = Zr9instance->recognizer();
  if (recognizer == nullptr) return STTE_ERROR_INVALID_STATE;
  recognizer->startListening();
  SLOGD("====== END of zr9asr_start ======");
  return STTE_ERROR_NONE;
}

int zr9asr_set_recording_data(const void* data, unsigned int length) {
  if (Zr9instance == nullptr) {
    SLOGE("====== END of zr9asr_set_recording_data ====== ");
    return STTE_ERROR_INVALID_STATE;
  }
  if (g_stt_verification) {
    SLOGI("Skip recording data. This is Test procedure. (%d)", 1);
    return STTE_ERROR_NONE;
  }
  ISpeechRecognizer* recognizer = Zr9instance->recognizer();
  if (recognizer == nullptr) return STTE_ERROR_INVALID_STATE;
  // The recognizer is checked first; after that, null data with zero length passes and sends an
  // empty block, while null data with any positive length is rejected.
  if (data == nullptr && length > 0) return STTE_ERROR_INVALID_PARAMETER;
  // The recognizer copies the bytes; this block is released when the call returns.
  const auto* bytes = static_cast<const unsigned char*>(data);
  std::vector<unsigned char> block(bytes, bytes + (data == nullptr ? 0 : length));
  recognizer->sendAudio(block.data(), length, false);
  return STTE_ERROR_NONE;
}

namespace {

// Stop and cancel: one family, differing only in the recognizer operation,
// the test-mode call and the words of their logs (written in the name of
// `caller`).
int EndRecognition(const char* caller, const char* test_mode_line, void (*test_mode_end)(),
                   void (ISpeechRecognizer::*end)()) {
  ZR9ASR_LOG_AS(caller, DLOG_DEBUG, "====== %s======", caller);
  if (Zr9instance == nullptr) {
    ZR9ASR_LOG_AS(caller, DLOG_ERROR, "====== END of %s ======", caller);
    return STTE_ERROR_INVALID_STATE;
  }
  if (g_stt_verification) {
    ZR9ASR_LOG_AS(caller, DLOG_INFO, "%s (%d)", test_mode_line, 1);
    test_mode_end();
    return STTE_ERROR_NONE;
  }
  ISpeechRecognizer* recognizer = Zr9instance->recognizer();
  if (recognizer == nullptr) return STTE_ERROR_INVALID_STATE;
  (recognizer->*end)();
  // The assistant is told "start" only after the recognizer call, and not at all in test mode or
  // when there is no recognizer.
  NotifyAssistantService(caller, "start");
  ZR9ASR_LOG_AS(caller, DLOG_DEBUG, "====== END of %s ======", caller);
  return STTE_ERROR_NONE;
}

}  // namespace

int zr9asr_stop(void) {
  return EndRecognition(__func__, "Skip stopping. This is Test procedure.", stt_test_mode_stop,
                        &ISpeechRecognizer::stopListening);
}

int zr9asr_cancel(void) {
  return EndRecognition(__func__, "Skip Canceling. This is Test procedure.", stt_test_mode_cancel,
                        &ISpeechRecognizer::cancelRecognition);
}

int zr9asr_check_app_agreed(const char* /*appid*/, bool* is_agreed) {
  if (is_agreed == nullptr) return STTE_ERROR_INVALID_PARAMETER;
  *is_agreed = true;
  return STTE_ERROR_NONE;
}

bool zr9asr_need_app_credential(void) { return false; }

int zr9asr_set_private_data(const char* key, const char* data) {
  if (key == nullptr || data == nullptr) return STTE_ERROR_INVALID_PARAMETER;
  // Only these three keys need the wrapper. "stt_verification" works even before
  // zr9asr_initialize, and any other key is accepted and ignored with STTE_ERROR_NONE.
  const bool wrapper_key = std::strcmp(key, "server") == 0 ||
                           std::strcmp(key, "rampcode") == 0 || std::strcmp(key, "epd") == 0;
  if (wrapper_key) {
    if (Zr9instance == nullptr) return STTE_ERROR_INVALID_STATE;
    SLOGD("--- set_private_data: key(%s), data(%s)", key, data);
    if (std::strcmp(key, "server") == 0) {
      if (!Zr9instance->setServerOverride(data)) {
        SLOGE("====== Fail to allocate memory (server) ======");
        return STTE_ERROR_OUT_OF_MEMORY;
      }
    } else if (std::strcmp(key, "rampcode") == 0) {
      if (!Zr9instance->setRampcodeOverride(data)) {
        SLOGE("====== Fail to allocate memory (rampcode) ======");
        return STTE_ERROR_OUT_OF_MEMORY;
      }
    } else {
      // ReadDecimal cannot fail: "1500" sets 1500 ms, and a non-number such as "off" sets 0.
      Zr9instance->setEpdThreshold(ReadDecimal(data));
    }
  } else if (std::strcmp(key, "stt_verification") == 0) {
    SLOGD("--- set_private_data: key(%s), data(%s)", key, data);
    // Any value other than exactly "true", including "True" or "1", turns verification off.
    g_stt_verification = std::strcmp(data, "true") == 0;
  }
  return STTE_ERROR_NONE;
}

int zr9asr_get_private_data(const char* key, char** data) {
  if (key == nullptr || data == nullptr) return STTE_ERROR_INVALID_PARAMETER;
  // Only "version" is answered, with a new strdup allocation; for any other key *data is left as
  // it was and the result is still STTE_ERROR_NONE.
  if (std::strcmp(key, "version") == 0) {
    *data = strdup("1.0");
    if (*data == nullptr) return STTE_ERROR_OUT_OF_MEMORY;
  }
  return STTE_ERROR_NONE;
}

int zr9asr_start_ex(const char* language, const char* type, const char* /*text*/,
                    void* user_data) {
  // Unlike zr9asr_start, this has no test-mode branch and sends no message to the assistant
  // service; the text argument is not read.
  if (Zr9instance == nullptr) return STTE_ERROR_INVALID_STATE;
  int ret = CheckTypeAndLanguage(__func__, language, type);
  if (ret != STTE_ERROR_NONE) return ret;
  ret = Zr9instance->configureASR(language, type, user_data);
  if (ret != STTE_ERROR_NONE) {
    SLOGE("configureASR fail (%d)", ret);
    return ret;
  }
  ISpeechRecognizer* recognizer = Zr9instance->recognizer();
  if (recognizer == nullptr) {
    SLOGE("mSpRecognizer not available");
    return STTE_ERROR_INVALID_STATE;
  }
  recognizer->startListening();
  return STTE_ERROR_NONE;
}

int zr9asr_start_file(const char* language, const char* type, const char* path,
                      stte_audio_type_e /*audio_type*/, int /*rate*/, void* user_data) {
  if (Zr9instance == nullptr) return STTE_ERROR_INVALID_STATE;
  if (path == nullptr) return STTE_ERROR_OPERATION_FAILED;
  // The unique_ptr closes the file on every early return; because the file is opened before the
  // type is checked, a missing file is reported first.
  std::unique_ptr<FILE, decltype(&std::fclose)> file(std::fopen(path, "rb"), &std::fclose);
  if (!file) return STTE_ERROR_OPERATION_FAILED;
  bool ok = false;
  zr9asr_support_recognition_type(type, &ok);
  if (!ok) return STTE_ERROR_INVALID_PARAMETER;
  Zr9instance->configureASR(language, type, user_data);
  ISpeechRecognizer* recognizer = Zr9instance->recognizer();
  if (recognizer == nullptr) return STTE_ERROR_INVALID_STATE;

  recognizer->startListening();
  std::vector<unsigned char> block(kFileBlockBytes);
  // feof turns true only after a read comes up short. A 1300-byte file sends blocks of 640, 640
  // and 20 bytes; a 1280-byte file sends 640, 640 and then an empty block from the read that meets
  // the end.
  while (!std::feof(file.get())) {
    size_t count = std::fread(block.data(), 1, block.size(), file.get());
    recognizer->sendAudio(block.data(), static_cast<unsigned int>(count), false);
    if (count == 0 && std::ferror(file.get())) break;  // a read error never reaches the end
  }
  // The file is closed before the recognizer is told to stop, once every block has been sent.
  file.reset();
  recognizer->stopListening();
  return STTE_ERROR_NONE;
}

bool zr9asr_tos_check_agreed(const char* /*appid*/) { return true; }

bool zr9asr_tos_launch_app(const char* appid) {
  app_control_h handle = nullptr;
  if (app_control_create(&handle) != APP_CONTROL_ERROR_NONE) {
    SLOGE("Launching ToS app failed (%d)", -1);
    return false;
  }
  // The unique_ptr destroys the handle on every return after it is created, including after a
  // successful launch request.
  std::unique_ptr<app_control_s, decltype(&app_control_destroy)> control(handle,
                                                                         &app_control_destroy);
  app_control_set_app_id(handle, kConsentApp);
  // A null appid is sent as an empty extra, while the raw pointer still goes to the reply callback
  // as its user data.
  app_control_add_extra_data(handle, "appid", appid != nullptr ? appid : "");
  int ret = app_control_send_launch_request(handle, zr9asr_tos_app_cb,
                                            const_cast<char*>(appid));
  if (ret != APP_CONTROL_ERROR_NONE) {
    SLOGE("Launching ToS app failed (%d)", ret);
    return false;
  }
  return true;
}

void zr9asr_tos_app_cb(app_control_h /*request*/, app_control_h /*reply*/,
                       app_control_result_e result, void* /*user_data*/) {
  // The user data is the caller's application id text, which may be gone by
  // the time the reply comes: it is not read.
  SLOGD("ToS app reply (%d)", static_cast<int>(result));
}

bool check_remote_port(void) {
  bool exists = false;
  int ret = message_port_check_remote_port(kAssistantApp, kAssistantPort, &exists);
  // A failed query and an absent port both return false, so NotifyAssistantService treats the two
  // alike and sends nothing.
  if (ret != MESSAGE_PORT_ERROR_NONE) {
    SLOGE("message_port_check_remote_port error: %d", ret);
    return false;
  }
  SLOGD("message_port_check_remote_port: %d", exists);
  return exists;
}
