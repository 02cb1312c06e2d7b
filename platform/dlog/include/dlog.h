/*
 * Log service of the device platform (stand-in).
 *
 * The engines write their log lines through these calls. This stand-in writes
 * "priority tag: text" lines to stderr when the environment variable
 * NEROVA_DLOG_STDERR is set to a non-empty value, and always keeps the lines
 * in a thread-safe capture that tests read through dlog_testing.h.
 */
#ifndef NEROVA_PLATFORM_DLOG_H
#define NEROVA_PLATFORM_DLOG_H

#include <stdarg.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Priorities of a log line. */
typedef enum {
    DLOG_UNKNOWN = 0,
    DLOG_DEFAULT,
    DLOG_VERBOSE,
    DLOG_DEBUG,   /* 3 */
    DLOG_INFO,    /* 4 */
    DLOG_WARN,    /* 5 */
    DLOG_ERROR,   /* 6 */
    DLOG_FATAL,   /* 7 */
    DLOG_SILENT,
    DLOG_PRIO_MAX
} log_priority;

/* Log buffers of __dlog_print. */
typedef enum {
    LOG_ID_INVALID = -1,
    LOG_ID_MAIN,
    LOG_ID_RADIO,
    LOG_ID_SYSTEM,
    LOG_ID_APPS,
    LOG_ID_MAX
} log_id_t;

/* Success and error results of the print calls. */
#define DLOG_ERROR_NONE 0
#define DLOG_ERROR_INVALID_PARAMETER (-22)

/* Each call formats the text with printf rules and returns DLOG_ERROR_NONE,
 * or DLOG_ERROR_INVALID_PARAMETER when the tag or format is NULL. */
int dlog_print(log_priority prio, const char *tag, const char *fmt, ...)
    __attribute__((format(printf, 3, 4)));
int dlog_vprint(log_priority prio, const char *tag, const char *fmt, va_list ap);
int __dlog_print(log_id_t log_id, int prio, const char *tag, const char *fmt, ...)
    __attribute__((format(printf, 4, 5)));

#ifdef __cplusplus
}
#endif

#endif /* NEROVA_PLATFORM_DLOG_H */
