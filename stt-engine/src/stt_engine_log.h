// Log lines of the engine callbacks and the test mode: the platform log's main
// buffer, tag "ZR9ASR", each line led by "file: function(line) > : ".
#ifndef STT_ENGINE_STT_ENGINE_LOG_H
#define STT_ENGINE_STT_ENGINE_LOG_H

#include <cstring>

#include "dlog.h"

#define ZR9ASR_LOG_TAG "ZR9ASR"
#define ZR9ASR_FILE_NAME (std::strrchr(__FILE__, '/') ? std::strrchr(__FILE__, '/') + 1 : __FILE__)

// A line in the name of `function` (a helper logging for the callback that called it).
#define ZR9ASR_LOG_AS(function, prio, fmt, ...)                                                \
  __dlog_print(LOG_ID_MAIN, prio, ZR9ASR_LOG_TAG, "%s: %s(%d) > : " fmt "\n", ZR9ASR_FILE_NAME, \
               function, __LINE__, ##__VA_ARGS__)
#define ZR9ASR_LOG(prio, fmt, ...) ZR9ASR_LOG_AS(__func__, prio, fmt, ##__VA_ARGS__)

// A text for a "%s" of a log line: a missing text reads "(null)", as printf prints it.
inline const char* PrintableText(const char* text) { return text != nullptr ? text : "(null)"; }

#define SLOGD(fmt, ...) ZR9ASR_LOG(DLOG_DEBUG, fmt, ##__VA_ARGS__)
#define SLOGI(fmt, ...) ZR9ASR_LOG(DLOG_INFO, fmt, ##__VA_ARGS__)
#define SLOGE(fmt, ...) ZR9ASR_LOG(DLOG_ERROR, fmt, ##__VA_ARGS__)

#endif  // STT_ENGINE_STT_ENGINE_LOG_H
