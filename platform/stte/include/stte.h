/*
 * Speech-to-text engine framework of the device platform (stand-in).
 *
 * An engine service registers a table of engine callbacks with stte_main and
 * hands results, speech events and errors back with the stte_send_* calls.
 *
 * The stand-in records everything an engine sends (stte_testing.h) and lets a
 * test call the registered table directly. When the environment variable
 * NEROVA_STTE_HOST_FD names an open socket, stte_main also connects the
 * service to a framework host at the other end of it (stte_host_link.h): the
 * host's requests are carried out on the service's main loop, and what the
 * engine sends goes back to the host.
 */
#ifndef NEROVA_PLATFORM_STTE_H
#define NEROVA_PLATFORM_STTE_H

#include <stdbool.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Result values of the engine callbacks and of the framework calls. */
typedef enum {
    STTE_ERROR_NONE = 0,
    STTE_ERROR_OUT_OF_MEMORY = -12,
    STTE_ERROR_IO_ERROR = -5,
    STTE_ERROR_INVALID_PARAMETER = -22,
    STTE_ERROR_NETWORK_DOWN = -100,
    STTE_ERROR_INVALID_STATE = (int)0xfd100001,
    STTE_ERROR_INVALID_LANGUAGE = (int)0xfd100002,
    STTE_ERROR_OPERATION_FAILED = (int)0xfd100004,
    STTE_ERROR_NOT_SUPPORTED_FEATURE = (int)0xfd100005,
} stte_error_e;

typedef enum {
    STTE_AUDIO_TYPE_PCM_S16_LE = 0, /* 16-bit signed little-endian PCM */
    STTE_AUDIO_TYPE_PCM_U8 = 1,
} stte_audio_type_e;

typedef enum {
    STTE_RESULT_EVENT_FINAL_RESULT = 0,
    STTE_RESULT_EVENT_PARTIAL_RESULT = 1,
    STTE_RESULT_EVENT_ERROR = 2,
} stte_result_event_e;

typedef enum {
    STTE_RESULT_TIME_EVENT_BEGINNING = 0, /* first word */
    STTE_RESULT_TIME_EVENT_MIDDLE = 1,    /* a middle word */
    STTE_RESULT_TIME_EVENT_END = 2,       /* last word */
} stte_result_time_event_e;

typedef enum {
    STTE_SPEECH_STATUS_BEGINNING_POINT_DETECTED = 0,
    STTE_SPEECH_STATUS_END_POINT_DETECTED = 1,
} stte_speech_status_e;

typedef bool (*stte_supported_language_cb)(const char *language, void *user_data);
typedef bool (*stte_result_time_cb)(int index, stte_result_time_event_e event, const char *text,
                                    long start_time, long end_time, void *user_data);

typedef int (*stte_get_info_cb)(char **engine_uuid, char **engine_name, char **engine_setting,
                                bool *use_network);
typedef int (*stte_initialize_cb)(void);
typedef int (*stte_deinitialize_cb)(void);
typedef int (*stte_foreach_supported_langs_cb)(stte_supported_language_cb callback,
                                               void *user_data);
typedef int (*stte_is_valid_language_cb)(const char *language, bool *is_valid);
typedef bool (*stte_support_silence_detection_cb)(void);
typedef int (*stte_support_recognition_type_cb)(const char *type, bool *is_supported);
typedef int (*stte_get_recording_format_cb)(stte_audio_type_e *types, int *rate, int *channels);
typedef int (*stte_foreach_result_time_cb)(void *time_info, stte_result_time_cb callback,
                                           void *user_data);
typedef int (*stte_set_silence_detection_cb)(bool value);
typedef int (*stte_start_cb)(const char *language, const char *type, const char *appid,
                             const char *credential, void *user_data);
typedef int (*stte_set_recording_data_cb)(const void *data, unsigned int length);
typedef int (*stte_stop_cb)(void);
typedef int (*stte_cancel_cb)(void);
typedef int (*stte_check_app_agreed_cb)(const char *appid, bool *is_agreed);
typedef bool (*stte_need_app_credential_cb)(void);

/* The engine callback table: version 1 and sixteen callbacks. */
typedef struct {
    int version;
    stte_get_info_cb get_info;
    stte_initialize_cb initialize;
    stte_deinitialize_cb deinitialize;
    stte_foreach_supported_langs_cb foreach_langs;
    stte_is_valid_language_cb is_valid_lang;
    stte_support_silence_detection_cb support_silence;
    stte_support_recognition_type_cb support_recognition_type;
    stte_get_recording_format_cb get_audio_format;
    stte_foreach_result_time_cb foreach_result_time;
    stte_set_silence_detection_cb set_silence_detection;
    stte_start_cb start;
    stte_set_recording_data_cb set_recording;
    stte_stop_cb stop;
    stte_cancel_cb cancel;
    stte_check_app_agreed_cb check_app_agreed;
    stte_need_app_credential_cb need_app_credential;
} stte_request_callback_s;

typedef int (*stte_private_data_set_cb)(const char *key, const char *data);
typedef int (*stte_private_data_requested_cb)(const char *key, char **data);

/* Registers the engine's table and connects to the framework; 0 on success. */
int stte_main(int argc, char **argv, stte_request_callback_s *callback);

/* Both are registered before stte_main. The answer of the requested callback
 * is newly allocated and belongs to the framework. */
int stte_set_private_data_set_cb(stte_private_data_set_cb callback_func);
int stte_set_private_data_requested_cb(stte_private_data_requested_cb callback_func);

/* A final (0) or partial (1) result of the recognition type of the start.
 * The texts stay the caller's; a non-NULL time_info becomes the framework's,
 * which hands it back to the engine's foreach_result_time callback. */
int stte_send_result(stte_result_event_e event, const char *type, const char **result,
                     int result_count, const char *msg, void *time_info, void *user_data);

int stte_send_error(stte_error_e error, const char *msg);

int stte_send_speech_status(stte_speech_status_e status, void *user_data);

#ifdef __cplusplus
}
#endif

#endif /* NEROVA_PLATFORM_STTE_H */
