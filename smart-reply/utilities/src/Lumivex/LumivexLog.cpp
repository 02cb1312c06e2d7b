#include "LumivexLog.h"

#include <cstdarg>
#include <string>

#include <dlog.h>

namespace Lumivex {
namespace {

const char kLogTag[] = "AutoReply";

// The two process-wide settings. Plain variables on purpose: only the host's
// calling thread logs or changes them.
int g_minimumLevel = LogError;

std::string& fileFilter() {
  static std::string filter;  // function-local so that it exists before any static initialiser logs
  return filter;
}

log_priority priorityOf(int level) {
  switch (level) {
    case LogInfo:
      return DLOG_INFO;
    case LogWarning:
      return DLOG_WARN;
    case LogError:
      return DLOG_ERROR;
    default:
      return DLOG_DEBUG;
  }
}

}  // namespace

int lumivex_print_log(LogType level, const char* file, const char* format, ...) {
  const std::string& filter = fileFilter();
  if (!filter.empty() && (file == nullptr || filter != file)) return 0;
  if (static_cast<int>(level) < g_minimumLevel) return 0;

  va_list args;
  va_start(args, format);
  int result = dlog_vprint(priorityOf(level), kLogTag, format, args);
  va_end(args);
  return result;
}

void setLogLevel(LogType level) { g_minimumLevel = static_cast<int>(level); }

void enableLogFromFileOnly(const char* path) { fileFilter() = path != nullptr ? path : ""; }

}  // namespace Lumivex
