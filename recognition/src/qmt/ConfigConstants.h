// Text constants shared by the recognition client library, its transport build and
// the speech-to-text engine service: result-map keys, locale texts, the keys of
// Config, the recognition types, service endpoints, certificate paths and rampcode
// values. They are constant for the life of the process.
//
// The order below is fixed; keep new constants out of it.
#ifndef ZR9ASR_CONFIG_CONSTANTS_H
#define ZR9ASR_CONFIG_CONSTANTS_H

namespace zr9asr {

// --- Keys of the result maps ------------------------------------------------------
inline constexpr char RESULT_ITN[] = "itn";                        // word timings
// In modes other than 2, finals are joined per key across sessions, so this text from earlier
// sessions arrives concatenated, each part followed by a space, ahead of the stopped session's
// text.
inline constexpr char RESULT_UTTERANCE[] = "utterance";            // recognised text
inline constexpr char RESULT_UTTERANCE_TOKEN[] = "utterancetoken"; // tokenised text
inline constexpr char RESULT_SESSION_ID[] = "sessionid";
inline constexpr char RESULT_INSTANCE_ID[] = "instanceId";
inline constexpr char RESULT_ASR_LATENCY[] = "asrLatency";
// The result thread reads this key through its own literal "startSeqNum" and parses it with
// readLeadingInt. Text that is missing or unparsable counts as 0, so the itn timings get no shift.
inline constexpr char RESULT_START_SEQ_NUM[] = "startSeqNum";      // first packet of the instance
inline constexpr char RESULT_FRAME_COUNT[] = "framecount";

// --- Locales (language-REGION) ----------------------------------------------------
inline constexpr char LOCALE_EN_US[] = "en-US";
// createSpeechRecognizer compares whole locale texts, so an "en-US" Config against a "ko-KR" one,
// or any difference in case or separator, cancels and rebuilds the inner recognizer instead of
// reusing it.
inline constexpr char LOCALE_KO_KR[] = "ko-KR";
inline constexpr char LOCALE_ZH_CN[] = "zh-CN";
inline constexpr char LOCALE_RU_RU[] = "ru-RU";
inline constexpr char LOCALE_JA_JP[] = "ja-JP";
inline constexpr char LOCALE_PT_BR[] = "pt-BR";

// Start intent name of the voice service framework.
inline constexpr char QMT_START_INTENT[] = "com.orvane.qmt.start";

// --- Keys of Config ---------------------------------------------------------------
inline constexpr char KEY_NEED_ENCODING[] = "needEncoding";
inline constexpr char KEY_BYTE_ORDER_LITTLE_ENDIAN[] = "isByteOrderLittleEndian";
inline constexpr char KEY_LOCALE[] = "locale";
inline constexpr char KEY_SAMPLING_RATE[] = "samplingRate";
inline constexpr char KEY_CLIENT_OWNS_RECORDER[] = "clientOwnsRecorder";
inline constexpr char KEY_CLIENT_OWNS_NOISE_SEPARATION[] = "clientOwnsNoiseSeparation";
inline constexpr char KEY_CLIENT_OWNS_SPEECH_DETECTOR[] = "clientOwnsSpeechDetector";
inline constexpr char KEY_MIME_TYPE[] = "mimeType";
inline constexpr char KEY_CLIENT_NEEDS_SASR[] = "clientNeedsSASR";
inline constexpr char KEY_CLIENT_NEEDS_RMS[] = "clientNeedsRMS";
inline constexpr char KEY_REQUIRE_SPEECH_DETECTION[] = "requireSpeechDetection";
// Keys are matched byte for byte, so this text, including the capitalisation of each letter, must
// stay exactly as written for readers of Config to find the value.
inline constexpr char KEY_SPD_DURATION_THRESHOLD[] = "spdDurationThreshHold";
inline constexpr char KEY_EPD_DURATION_THRESHOLD[] = "epdDurationThreshHold";
inline constexpr char KEY_PCM_DUMP_NEEDED[] = "pcmDumpNeeded";
inline constexpr char KEY_SERVER_ADDRESS[] = "serverAddress";
inline constexpr char KEY_PORT_NUMBER[] = "portNumber";
inline constexpr char KEY_WEB_PROXY_IP[] = "webproxyip";
inline constexpr char KEY_WEB_PROXY_PORT[] = "webproxyport";
inline constexpr char KEY_USE_WEB_PROXY[] = "usewebproxy";
inline constexpr char KEY_USE_TLS[] = "useTLS";
inline constexpr char KEY_CERT_PATH[] = "certPath";
inline constexpr char KEY_BUFFER_NEEDED[] = "bufferNeeded";
inline constexpr char KEY_TOS_FULL[] = "tos_full";
inline constexpr char KEY_TOS_OPTIONAL[] = "tos_optional";
inline constexpr char KEY_USE_PLM[] = "usePLM";
inline constexpr char KEY_ASR_DICT_MODELS[] = "asrDictModels";
inline constexpr char KEY_SPX_DUMP_NEEDED[] = "spxDumpNeeded";
inline constexpr char KEY_DEVICE_ID[] = "deviceId";
inline constexpr char KEY_EPD_SPEECH_SESSION_END[] = "epdSpeechSessionEnd";
inline constexpr char KEY_ASR_MODE[] = "asrMode";
inline constexpr char KEY_RAMPCODE[] = "rampcode";
inline constexpr char KEY_MODEL_NAME[] = "modelname";
inline constexpr char KEY_LATITUDE[] = "latitude";
inline constexpr char KEY_LONGITUDE[] = "longitude";
inline constexpr char KEY_CONVERSATION_ID[] = "conversationId";
inline constexpr char KEY_REQUEST_ID[] = "requestId";
inline constexpr char KEY_DEVICE_PROFILE[] = "deviceProfile";
inline constexpr char KEY_IS_WAKE_UP_WORD[] = "isWakeUpWord";
inline constexpr char KEY_WAKE_UP_WORD_TEXT[] = "wakeUpWordText";
inline constexpr char KEY_ACOUSTIC_ECHO_CANCELLATION[] = "acousticEchoCancellationEnabled";

// --- Recognition types: the values of KEY_ASR_MODE --------------------------------
inline constexpr char RECOGNITION_TYPE_FREE[] = "stt.recognition.type.FREE";
// The FREE text is a prefix of this one, so a starts-with test for FREE would also match
// FREE.PARTIAL; mode checks must compare whole texts.
inline constexpr char RECOGNITION_TYPE_FREE_PARTIAL[] = "stt.recognition.type.FREE.PARTIAL";
inline constexpr char RECOGNITION_TYPE_SEARCH[] = "stt.recognition.type.SEARCH";
inline constexpr char RECOGNITION_TYPE_WEB_SEARCH[] = "stt.recognition.type.WEB_SEARCH";
inline constexpr char RECOGNITION_TYPE_MAP[] = "stt.recognition.type.MAP";
inline constexpr char RECOGNITION_TYPE_VOICEMEMO[] = "stt.recognition.type.VOICEMEMO";

// --- Recognition service endpoints -------------------------------------------------
inline constexpr char SERVER_QA[] = "qa.dict.orvane.example";
inline constexpr char SERVER_SANDBOX[] = "sandbox.dict.orvane.example";
inline constexpr char SERVER_KR_DEV[] = "dev-kr.dict.orvane.example";
inline constexpr char SERVER_US_RELEASE[] = "us.dict.orvane.example";
inline constexpr char SERVER_KR_DICTATION[] = "dictation-kr.dict.orvane.example";
// This holds the same host text as SERVER_KR_DICTATION, but it is a separate array with its own
// address, so the two compare equal only by content (strcmp or std::string), never by pointer.
inline constexpr char SERVER_KR_DICTATION_DEFAULT[] = "dictation-kr.dict.orvane.example";
// Absolute path of one certificate file. It is taken as it stands, without a directory search, so
// a platform with another store layout needs another text.
inline constexpr char CERT_PATH_SYSTEM[] = "/system/etc/security/cacerts/399e7759.0";

// --- Words and version ------------------------------------------------------------
inline constexpr char WORD_FALSE[] = "False";
inline constexpr char WORD_TRUE[] = "True";
inline constexpr char WORD_ON[] = "On";
inline constexpr char WORD_OFF[] = "Off";
// createSpeechRecognizer logs its own literal text rather than this constant, so changing this
// value leaves that log line unchanged.
inline constexpr char CLIENT_VERSION_TEXT[] = "20150428.0.42";

// This has the same text as SERVER_QA and ENDPOINT_SANDBOX below matches SERVER_SANDBOX. Each
// inline constexpr name has a single definition across translation units, but different names are
// still different objects.
inline constexpr char ENDPOINT_QA[] = "qa.dict.orvane.example";
inline constexpr char ENDPOINT_SANDBOX[] = "sandbox.dict.orvane.example";

// --- Rampcode values ---------------------------------------------------------------
inline constexpr char RAMPCODE_DASH[] = "dash";            // transport build
// RAMPCODE_DASH is a prefix of this value, so code that tells the two apart must compare the full
// text; a prefix test for "dash" accepts both.
inline constexpr char RAMPCODE_DASH_DICT[] = "dash_dict";  // engine service

// --- Endpoints of the second service family and the voice-API hosts ---------------
inline constexpr char SERVER2_KR_QA[] = "qa-kr.asr.orvane.example";
inline constexpr char SERVER2_US_QA[] = "qa-us.asr.orvane.example";
inline constexpr char SERVER2_KR_RELEASE[] = "kr.asr.orvane.example";
inline constexpr char SERVER2_US_RELEASE[] = "us.asr.orvane.example";
// Despite the SERVER2 prefix, this repeats the host text of SERVER_QA rather than the second
// family's hosts.
inline constexpr char SERVER2_QA[] = "qa.dict.orvane.example";
inline constexpr char SERVER2_KR_QA_ALT[] = "qa2-kr.asr.orvane.example";
inline constexpr char VOICE_API_US[] = "us.voiceapi.orvane.example";
inline constexpr char VOICE_API_KR[] = "kr.voiceapi.orvane.example";

// Default web-proxy address of the engine service.
inline constexpr char DEFAULT_WEB_PROXY_IP[] = "10.10.10.10";

inline constexpr char ENDPOINT_KR_DEV[] = "dev-kr.dict.orvane.example";
inline constexpr char ENDPOINT_US_RELEASE[] = "us.dict.orvane.example";
inline constexpr char ENDPOINT_KR_DICTATION[] = "dictation-kr.dict.orvane.example";
// This has the same host text as SERVER_SANDBOX and ENDPOINT_SANDBOX; only the name tells the
// three apart.
inline constexpr char ENDPOINT_SANDBOX_DEFAULT[] = "sandbox.dict.orvane.example";

// Root-certificate file of the recognition service.
inline constexpr char CERT_PATH_SSL[] = "/etc/ssl/certs/3513523f.0";

}  // namespace zr9asr

#endif  // ZR9ASR_CONFIG_CONSTANTS_H
