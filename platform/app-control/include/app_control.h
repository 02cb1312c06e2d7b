/*
 * Application launch control of the device platform (stand-in).
 *
 * A caller fills an application control (target application id and extra
 * data) and asks the platform to launch it. The stand-in launches nothing: it
 * records each request and returns the result set through
 * app_control_testing.h.
 */
#ifndef NEROVA_PLATFORM_APP_CONTROL_H
#define NEROVA_PLATFORM_APP_CONTROL_H

#ifdef __cplusplus
extern "C" {
#endif

typedef struct app_control_s *app_control_h;

#define APP_CONTROL_ERROR_NONE 0
#define APP_CONTROL_ERROR_OUT_OF_MEMORY (-12)
#define APP_CONTROL_ERROR_INVALID_PARAMETER (-22)
#define APP_CONTROL_ERROR_APP_NOT_FOUND (-2)
#define APP_CONTROL_ERROR_LAUNCH_REJECTED (-3)

/* Result that a launched application hands back to the reply callback. */
typedef enum {
    APP_CONTROL_RESULT_APP_STARTED = 1,
    APP_CONTROL_RESULT_SUCCEEDED = 0,
    APP_CONTROL_RESULT_FAILED = -1,
    APP_CONTROL_RESULT_CANCELED = -2,
} app_control_result_e;

typedef void (*app_control_reply_cb)(app_control_h request, app_control_h reply,
                                     app_control_result_e result, void *user_data);

int app_control_create(app_control_h *app_control);
int app_control_destroy(app_control_h app_control);
int app_control_set_app_id(app_control_h app_control, const char *app_id);
/* Adds or replaces one extra-data entry. */
int app_control_add_extra_data(app_control_h app_control, const char *key, const char *value);
/* Asks for the launch; the reply callback (may be NULL) is called later with the result. */
int app_control_send_launch_request(app_control_h app_control, app_control_reply_cb callback,
                                    void *user_data);

#ifdef __cplusplus
}
#endif

#endif /* NEROVA_PLATFORM_APP_CONTROL_H */
