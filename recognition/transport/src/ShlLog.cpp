/*
 * Forwards one printf-style line, with its priority and tag, to the platform log service.
 */
#include "ShlLog.h"

#include <dlog.h>

#include <cstdarg>

void SHL_Log::shl_log_print(shl_log_priority priority, const char* tag, const char* format, ...) {
  va_list args;
  va_start(args, format);
  dlog_vprint(static_cast<log_priority>(priority), tag, format, args);
  va_end(args);
}
