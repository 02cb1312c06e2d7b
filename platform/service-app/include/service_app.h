/*
 * Service-application framework of the device platform (stand-in).
 *
 * service_app_main initialises the event loop (Ecore), calls the create
 * callback, runs the main loop until service_app_exit is called, then calls
 * terminate. Event handlers are recorded; the stand-in raises no events.
 */
#ifndef NEROVA_PLATFORM_SERVICE_APP_H
#define NEROVA_PLATFORM_SERVICE_APP_H

#include <stdbool.h>

#include "app_control.h"

#ifdef __cplusplus
extern "C" {
#endif

#define APP_ERROR_NONE 0
#define APP_ERROR_INVALID_PARAMETER (-22)
#define APP_ERROR_INVALID_CONTEXT (-1)

typedef enum {
    APP_EVENT_LOW_MEMORY = 0,
    APP_EVENT_LOW_BATTERY = 1,
    APP_EVENT_LANGUAGE_CHANGED = 2,
    APP_EVENT_DEVICE_ORIENTATION_CHANGED = 3,
    APP_EVENT_REGION_FORMAT_CHANGED = 4,
    APP_EVENT_SUSPENDED_STATE_CHANGED = 5,
} app_event_type_e;

typedef struct app_event_handler_s *app_event_handler_h;
typedef struct app_event_info_s *app_event_info_h;
typedef void (*app_event_cb)(app_event_info_h event_info, void *user_data);

typedef bool (*service_app_create_cb)(void *user_data);
typedef void (*service_app_terminate_cb)(void *user_data);
typedef void (*service_app_control_cb)(app_control_h app_control, void *user_data);

typedef struct {
    service_app_create_cb create;
    service_app_terminate_cb terminate;
    service_app_control_cb app_control;
} service_app_lifecycle_callback_s;

int service_app_add_event_handler(app_event_handler_h *handler, app_event_type_e event_type,
                                  app_event_cb callback, void *user_data);
int service_app_remove_event_handler(app_event_handler_h handler);

/* Runs the service until service_app_exit; returns APP_ERROR_NONE,
 * APP_ERROR_INVALID_PARAMETER without callbacks or without create, or
 * APP_ERROR_INVALID_CONTEXT when create answers false or the event loop
 * cannot start. */
int service_app_main(int argc, char **argv, service_app_lifecycle_callback_s *callback,
                     void *user_data);

/* Ends the main loop of service_app_main; call it on the main-loop thread. */
void service_app_exit(void);

#ifdef __cplusplus
}
#endif

#endif /* NEROVA_PLATFORM_SERVICE_APP_H */
