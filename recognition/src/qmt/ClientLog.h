// Log lines of the recognition client.
//
// Every line goes to the platform log service under the library's tag and begins
// with "<source file>: <function>(<line>) > ". Ordinary lines use the warning
// priority, failures the error priority.
#ifndef ZR9ASR_CLIENT_LOG_H
#define ZR9ASR_CLIENT_LOG_H

#include <dlog.h>

// Tag of every log line of the recognition client.
#define ZR9ASR_LOG_TAG "QuilloClientAsr_1.6.10"

namespace zr9asr_log {

// The file name part of a source path, for the line prefix.
constexpr const char* BaseName(const char* path) {
  const char* name = path;
  for (const char* p = path; *p != '\0'; ++p) {
    if (*p == '/') name = p + 1;
  }
  return name;
}

}  // namespace zr9asr_log

// Writes one line at `prio` under `tag`, prefixed with file, function and line.
#define ZR9ASR_LOG_TAGGED(prio, tag, fmt, ...)                                       \
  dlog_print((prio), (tag), "%s: %s(%d) > " fmt, zr9asr_log::BaseName(__FILE__), \
             __func__, __LINE__, ##__VA_ARGS__)

// Ordinary lines (warning priority, 5) and failures (error priority, 6).
#define ZR9ASR_LOGW(fmt, ...) ZR9ASR_LOG_TAGGED(DLOG_WARN, ZR9ASR_LOG_TAG, fmt, ##__VA_ARGS__)
#define ZR9ASR_LOGE(fmt, ...) ZR9ASR_LOG_TAGGED(DLOG_ERROR, ZR9ASR_LOG_TAG, fmt, ##__VA_ARGS__)

#endif  // ZR9ASR_CLIENT_LOG_H
