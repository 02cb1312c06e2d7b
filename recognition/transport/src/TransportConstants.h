// Constants that only the transport build has; the key names and values it
// shares with the streaming build are those of ConfigConstants.h.
#ifndef ZR9ASR_TRANSPORT_CONSTANTS_H
#define ZR9ASR_TRANSPORT_CONSTANTS_H

namespace zr9asr_transport {

// Second certificate path: a file in the engine service's package.
inline constexpr char CERT_PATH_PACKAGE[] =
    "/usr/apps/org.nerova.stt-engine-default/shared/res/00673b5b.0";

// The two Chinese-region hosts this build has beyond the streaming build's
// host list; no code reads them.
inline constexpr char SERVER_CN_DEV[] = "dev-cn.dict.orvane.example";
inline constexpr char SERVER_CN_RELEASE[] = "cn.dict.orvane.example";

// Rampcode of the synchronous open.
inline constexpr char OPEN_RAMPCODE[] = "dash";

// Session parameter key of the model name.
inline constexpr char PARAM_SERVICE_INFO[] = "serviceinfo";

// Time-out set before every transport call, in milliseconds.
inline constexpr int kTransportTimeOutMs = 15000;
// A server session older than this (seconds) is closed and opened anew.
inline constexpr double kSessionLifetimeSeconds = 270;
// A request is ended once its session is this old (seconds).
inline constexpr double kSpeechTimeLimitSeconds = 120;
// While an instance is freed, the call under way on its thread is cancelled
// again after this many milliseconds until that thread is idle (a cancel
// that came before the call began does not end it).
inline constexpr int kWorkerCancelRetryMs = 50;
// Request kind of recognition in Talvix_prepare.
inline constexpr int kPrepareRecognition = 1;

}  // namespace zr9asr_transport

#endif  // ZR9ASR_TRANSPORT_CONSTANTS_H
