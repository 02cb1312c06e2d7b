// Log helper of the transport build: one printf-style line to the platform
// log service, under the tag it is given.
#ifndef ZR9ASR_TRANSPORT_SHLLOG_H
#define ZR9ASR_TRANSPORT_SHLLOG_H

// Priorities: the log service's priority numbers.
enum shl_log_priority {
  SHL_LOG_UNKNOWN = 0,
  SHL_LOG_DEFAULT,
  SHL_LOG_VERBOSE,
  SHL_LOG_DEBUG,
  SHL_LOG_INFO,
  SHL_LOG_WARN,
  SHL_LOG_ERROR,
  SHL_LOG_FATAL,
  SHL_LOG_SILENT,
};

class SHL_Log {
 public:
  // Hands the tag, the format and its arguments to dlog_vprint unchanged.
  static void shl_log_print(shl_log_priority priority, const char* tag, const char* format, ...)
      __attribute__((format(printf, 3, 4)));
};

// Trace lines (priority 4) and error lines (priority 6) under a tag.
#define TLOG(tag, fmt, ...) SHL_Log::shl_log_print(SHL_LOG_INFO, (tag), fmt, ##__VA_ARGS__)
#define TLOGE(tag, fmt, ...) SHL_Log::shl_log_print(SHL_LOG_ERROR, (tag), fmt, ##__VA_ARGS__)

#endif  // ZR9ASR_TRANSPORT_SHLLOG_H
