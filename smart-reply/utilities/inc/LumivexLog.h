// The smart-reply engine's logger.
//
// Every module of the smart-reply code base writes its diagnostics through
// lumivex_print_log(), which hands the formatted text to the platform log
// service under the tag "AutoReply". Two process-wide settings decide what is
// written:
//   - a minimum level (initially LogError): messages below it are dropped;
//   - an optional file filter (initially none): when set, only messages whose
//     `file` argument equals it byte for byte are written.
//
// The logger adds nothing to the text (no prefix, no line end): messages carry
// their own "\n" where wanted. Neither setting is locked: the smart-reply
// plug-in logs and changes them from the host's one calling thread.
#ifndef LUMIVEX_UTILITIES_LUMIVEX_LOG_H
#define LUMIVEX_UTILITIES_LUMIVEX_LOG_H

namespace Lumivex {

// Level of a message. Any other int value is accepted too: it is compared
// with the minimum level like the named ones and written with debug priority.
enum LogType : int {
  LogDebug = 0,
  LogInfo = 1,
  LogWarning = 2,
  LogError = 3,
};

// Writes one printf-style message. `file` is the caller's source file (as the
// compiler knows it, e.g. __FILE__), never null. Returns the log service's
// result for a written message and 0 for a suppressed one. Never throws.
int lumivex_print_log(LogType level, const char* file, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// Sets the process-wide minimum level; takes effect for the next message.
void setLogLevel(LogType level);

// Only messages whose `file` equals `path` are written from now on; an empty
// text (or null) removes the filter.
void enableLogFromFileOnly(const char* path);

}  // namespace Lumivex

// Convenience for callers: logs with the calling source file.
#define LUMIVEX_LOG(level, ...) ::Lumivex::lumivex_print_log((level), __FILE__, __VA_ARGS__)

#endif  // LUMIVEX_UTILITIES_LUMIVEX_LOG_H
