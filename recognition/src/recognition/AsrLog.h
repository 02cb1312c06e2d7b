// Log lines of the recognition road: the client's lines (ClientLog.h) and
// the lines of the audio thread and the speech detector, which go out under
// their own tag with the same prefix.
#ifndef ZR9ASR_RECOGNITION_ASRLOG_H
#define ZR9ASR_RECOGNITION_ASRLOG_H

#include "ClientLog.h"

#define ZR9ASR_DETECTOR_TAG "Tlx_SpeechDetector"

#define ASR_LOGW(fmt, ...) ZR9ASR_LOGW(fmt, ##__VA_ARGS__)
#define ASR_LOGE(fmt, ...) ZR9ASR_LOGE(fmt, ##__VA_ARGS__)
#define SD_LOGW(fmt, ...) ZR9ASR_LOG_TAGGED(DLOG_WARN, ZR9ASR_DETECTOR_TAG, fmt, ##__VA_ARGS__)
#define SD_LOGE(fmt, ...) ZR9ASR_LOG_TAGGED(DLOG_ERROR, ZR9ASR_DETECTOR_TAG, fmt, ##__VA_ARGS__)

#endif  // ZR9ASR_RECOGNITION_ASRLOG_H
