/*
 * C interface of the extraction engine: turns a text into a JSON text through one process-wide
 * text-to-JSON extraction object. Every text returned is a new C string that the caller releases
 * with OXA_free_string. Calls are not guarded: callers serialise them.
 */
#ifndef KRESTAL_OXA_OXA_H
#define KRESTAL_OXA_OXA_H

#ifdef __cplusplus
extern "C" {
#endif

/* Replaces the extraction object by a new one initialised with `init_text`. Returns null on
 * success, otherwise a new C string with the error text; the new object stays installed either
 * way and is released by OXA_release. OXA_init_debug does the same with verbose logging. */
char* OXA_init(const char* init_text);
char* OXA_init_debug(const char* init_text);

/* Deletes the extraction object, if any. */
void OXA_release(void);

/* The JSON answer of the extraction object for `text` and `context` (a new C string, never null).
 * Requires an earlier OXA_init; exceptions of the extraction object are not caught. */
char* OXA_recognize_from_text(const char* text, const char* context);

/* Always the new C string { "error": "not implemented"}. */
char* OXA_recognize_from_featuredoc(void);

/* Releases a C string returned above; null is ignored. */
void OXA_free_string(char* s);

#ifdef __cplusplus
}

#include <ostream>
#include <string>

namespace qzu {
namespace vrmal {
namespace oxa {

// A new NUL-terminated copy of `s` (allocated with new[]), ending at the first NUL byte of `s`.
char* str_to_new_chararr(const std::string& s);

// The engine's logging levels; logging is compiled out of this build.
enum LogLevel { LOG_NONE = 0, LOG_ERROR = 1, LOG_WARNING = 2, LOG_INFO = 3, LOG_DEBUG = 4, LOG_TRACE = 5 };

// The logging sink of this build: swallows everything written to it.
class NullStream {
 public:
  template <typename T>
  NullStream& operator<<(const T&) { return *this; }
  NullStream& operator<<(std::ostream& (*)(std::ostream&)) { return *this; }
};

void init_logging_if_compiletime_enabled(LogLevel level);
void init_null_logging_if_compiletime_enabled();

}  // namespace oxa
}  // namespace vrmal
}  // namespace qzu
#endif

#endif /* KRESTAL_OXA_OXA_H */
