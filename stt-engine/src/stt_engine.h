// The engine service's callbacks for the speech-to-text engine framework.
//
// zr9asr_main registers the callback table and the private-data callbacks and
// runs the service-application main loop. The framework then calls the
// callbacks on the main-loop thread; initialize and finalize create and delete
// the one Zr9asrWrapper (Zr9instance); start, recording data, stop and cancel
// drive its recognizer, or the test mode while "stt_verification" is on.
// Around each recognition the assistant service is told over its message port
// ("cancel" at start, "start" after stop or cancel).
#ifndef STT_ENGINE_STT_ENGINE_H
#define STT_ENGINE_STT_ENGINE_H

#include "app_control.h"
#include "stte.h"

class Zr9asrWrapper;

// The one wrapper; null before initialize and after finalize.
extern Zr9asrWrapper* Zr9instance;
// The test-mode flag, set by the private data "stt_verification".
extern bool g_stt_verification;

// The service's whole life: registration, then the main loop until the
// platform ends it. -1 when stte_main fails.
int zr9asr_main(int argc, char** argv);

// Fills `table` with version 1 and the sixteen engine callbacks.
void zr9asr_fill_callback_table(stte_request_callback_s* table);

int zr9asr_initialize(void);
int zr9asr_finalize(void);
int zr9asr_foreach_supported_languages(stte_supported_language_cb callback, void* user_data);
int zr9asr_is_valid_language(const char* language, bool* is_valid);
bool zr9asr_support_silence_detection(void);
int zr9asr_support_recognition_type(const char* type, bool* is_supported);
int zr9asr_get_format(stte_audio_type_e* types, int* rate, int* channels);
// Reports the words of a result-time text ("timings st:res:txt words") with
// their start and end; releases the text in every case but a null one.
int zr9asr_foreach_result_time(void* time_info, stte_result_time_cb callback, void* user_data);
int zr9asr_set_silence_detection(bool value);
int zr9asr_start(const char* language, const char* type, const char* appid,
                 const char* credential, void* user_data);
int zr9asr_set_recording_data(const void* data, unsigned int length);
int zr9asr_stop(void);
int zr9asr_cancel(void);
int zr9asr_check_app_agreed(const char* appid, bool* is_agreed);
bool zr9asr_need_app_credential(void);

// Private data: "server", "rampcode", "epd", "stt_verification"; "version" to read.
int zr9asr_set_private_data(const char* key, const char* data);
int zr9asr_get_private_data(const char* key, char** data);

// A start without test mode and without the assistant-service notice.
int zr9asr_start_ex(const char* language, const char* type, const char* text, void* user_data);
// Recognizes a raw 16-bit PCM file synchronously (640-byte blocks, then stop).
int zr9asr_start_file(const char* language, const char* type, const char* path,
                      stte_audio_type_e audio_type, int rate, void* user_data);

// Consent application.
bool zr9asr_tos_check_agreed(const char* appid);
bool zr9asr_tos_launch_app(const char* appid);
void zr9asr_tos_app_cb(app_control_h request, app_control_h reply, app_control_result_e result,
                       void* user_data);

// True when the assistant service's message port exists.
bool check_remote_port(void);

#endif  // STT_ENGINE_STT_ENGINE_H
