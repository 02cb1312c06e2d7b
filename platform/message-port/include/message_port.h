/*
 * Message ports of the device platform (stand-in).
 *
 * An application sends a bundle to a port that another application has
 * registered. The stand-in has no other applications: whether a remote port
 * exists and what the calls return are set through message_port_testing.h,
 * and every message sent is recorded there.
 */
#ifndef NEROVA_PLATFORM_MESSAGE_PORT_H
#define NEROVA_PLATFORM_MESSAGE_PORT_H

#include <stdbool.h>

#include "bundle.h"

#ifdef __cplusplus
extern "C" {
#endif

#define MESSAGE_PORT_ERROR_NONE 0
#define MESSAGE_PORT_ERROR_OUT_OF_MEMORY (-12)
#define MESSAGE_PORT_ERROR_INVALID_PARAMETER (-22)
#define MESSAGE_PORT_ERROR_PORT_NOT_FOUND (-2)
#define MESSAGE_PORT_ERROR_IO_ERROR (-5)

/* Sets *exist to whether the application has registered the port. */
int message_port_check_remote_port(const char *remote_app_id, const char *remote_port,
                                   bool *exist);

/* Sends a copy of the bundle to the remote port; the bundle stays the caller's. */
int message_port_send_message(const char *remote_app_id, const char *remote_port,
                              bundle *message);

#ifdef __cplusplus
}
#endif

#endif /* NEROVA_PLATFORM_MESSAGE_PORT_H */
