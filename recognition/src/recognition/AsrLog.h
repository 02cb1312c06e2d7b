// Log lines of the recognition client: the platform log service, the
// client's tag and the "file: function(line) > " prefix.
#ifndef ZR9ASR_RECOGNITION_ASRLOG_H
#define ZR9ASR_RECOGNITION_ASRLOG_H

#include <dlog.h>

namespace asrlog {

// The file name without its folders, for the prefix of a log line.
constexpr const char* baseName(const char* path) {
  const char* base = path;
  for (const char* p = path; *p != '\0'; ++p) {
    if (*p == '/') base = p + 1;
  }
  return base;
}

}  // namespace asrlog

#define ZR9ASR_CLIENT_TAG "QuilloClientAsr_1.6.10"
#define ZR9ASR_DETECTOR_TAG "Tlx_SpeechDetector"

#define ZR9ASR_LOG(prio, tag, fmt, ...)                                                  \
  dlog_print(prio, tag, "%s: %s(%d) > " fmt, asrlog::baseName(__FILE__), __func__, __LINE__, \
             ##__VA_ARGS__)

// Ordinary lines (warning priority) and failures (error priority) of the client.
#define ASR_LOGW(fmt, ...) ZR9ASR_LOG(DLOG_WARN, ZR9ASR_CLIENT_TAG, fmt, ##__VA_ARGS__)
#define ASR_LOGE(fmt, ...) ZR9ASR_LOG(DLOG_ERROR, ZR9ASR_CLIENT_TAG, fmt, ##__VA_ARGS__)

// Lines of the audio thread and the speech detector.
#define SD_LOGW(fmt, ...) ZR9ASR_LOG(DLOG_WARN, ZR9ASR_DETECTOR_TAG, fmt, ##__VA_ARGS__)
#define SD_LOGE(fmt, ...) ZR9ASR_LOG(DLOG_ERROR, ZR9ASR_DETECTOR_TAG, fmt, ##__VA_ARGS__)

#endif  // ZR9ASR_RECOGNITION_ASRLOG_H
