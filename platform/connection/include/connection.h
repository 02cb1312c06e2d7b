/*
 * Network connection manager of the device platform (stand-in).
 *
 * Only the web-proxy lookup is offered. The proxy text and the result of
 * connection_create are set through connection_testing.h.
 */
#ifndef NEROVA_PLATFORM_CONNECTION_H
#define NEROVA_PLATFORM_CONNECTION_H

#ifdef __cplusplus
extern "C" {
#endif

typedef struct connection_s *connection_h;

#define CONNECTION_ERROR_NONE 0
#define CONNECTION_ERROR_OUT_OF_MEMORY (-12)
#define CONNECTION_ERROR_INVALID_PARAMETER (-22)
#define CONNECTION_ERROR_NO_CONNECTION (-3)

typedef enum {
    CONNECTION_ADDRESS_FAMILY_IPV4 = 0,
    CONNECTION_ADDRESS_FAMILY_IPV6 = 1,
} connection_address_family_e;

int connection_create(connection_h *connection);
int connection_destroy(connection_h connection);

/* Sets *proxy to a newly allocated "host:port" text (the caller frees it with
 * free), or to NULL when the device has no proxy. */
int connection_get_proxy(connection_h connection, connection_address_family_e address_family,
                         char **proxy);

#ifdef __cplusplus
}
#endif

#endif /* NEROVA_PLATFORM_CONNECTION_H */
