// The shared header of text constants: the fixed texts, and the endpoints that repeat.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "ConfigConstants.h"

using namespace zr9asr;

// Each constant is compared by content. The keys, including spellings such as
// "spdDurationThreshHold" and lowercase "webproxyip", are the exact texts the Config setters
// store. Changing one therefore changes what those setters write.
TEST(SharedConstants, FixedTexts) {
  struct Case {
    const char* constant;
    const char* expected;
  };
  // Each row pairs a constant's pointer with its required text.
  const std::vector<Case> cases = {
      {RESULT_ITN, "itn"}, {RESULT_UTTERANCE, "utterance"},
      {RESULT_UTTERANCE_TOKEN, "utterancetoken"}, {RESULT_SESSION_ID, "sessionid"},
      {RESULT_INSTANCE_ID, "instanceId"}, {RESULT_ASR_LATENCY, "asrLatency"},
      {RESULT_START_SEQ_NUM, "startSeqNum"}, {RESULT_FRAME_COUNT, "framecount"},
      {LOCALE_EN_US, "en-US"}, {LOCALE_KO_KR, "ko-KR"}, {LOCALE_ZH_CN, "zh-CN"},
      {LOCALE_RU_RU, "ru-RU"}, {LOCALE_JA_JP, "ja-JP"}, {LOCALE_PT_BR, "pt-BR"},
      {QMT_START_INTENT, "com.orvane.qmt.start"},
      {KEY_NEED_ENCODING, "needEncoding"}, {KEY_BYTE_ORDER_LITTLE_ENDIAN, "isByteOrderLittleEndian"},
      {KEY_LOCALE, "locale"}, {KEY_SAMPLING_RATE, "samplingRate"},
      {KEY_CLIENT_OWNS_RECORDER, "clientOwnsRecorder"},
      {KEY_CLIENT_OWNS_NOISE_SEPARATION, "clientOwnsNoiseSeparation"},
      {KEY_CLIENT_OWNS_SPEECH_DETECTOR, "clientOwnsSpeechDetector"}, {KEY_MIME_TYPE, "mimeType"},
      {KEY_CLIENT_NEEDS_SASR, "clientNeedsSASR"}, {KEY_CLIENT_NEEDS_RMS, "clientNeedsRMS"},
      {KEY_REQUIRE_SPEECH_DETECTION, "requireSpeechDetection"},
      {KEY_SPD_DURATION_THRESHOLD, "spdDurationThreshHold"},
      {KEY_EPD_DURATION_THRESHOLD, "epdDurationThreshHold"}, {KEY_PCM_DUMP_NEEDED, "pcmDumpNeeded"},
      {KEY_SERVER_ADDRESS, "serverAddress"}, {KEY_PORT_NUMBER, "portNumber"},
      {KEY_WEB_PROXY_IP, "webproxyip"}, {KEY_WEB_PROXY_PORT, "webproxyport"},
      {KEY_USE_WEB_PROXY, "usewebproxy"}, {KEY_USE_TLS, "useTLS"}, {KEY_CERT_PATH, "certPath"},
      {KEY_BUFFER_NEEDED, "bufferNeeded"}, {KEY_TOS_FULL, "tos_full"},
      {KEY_TOS_OPTIONAL, "tos_optional"}, {KEY_USE_PLM, "usePLM"},
      {KEY_ASR_DICT_MODELS, "asrDictModels"}, {KEY_SPX_DUMP_NEEDED, "spxDumpNeeded"},
      {KEY_DEVICE_ID, "deviceId"}, {KEY_EPD_SPEECH_SESSION_END, "epdSpeechSessionEnd"},
      {KEY_ASR_MODE, "asrMode"}, {KEY_RAMPCODE, "rampcode"}, {KEY_MODEL_NAME, "modelname"},
      {KEY_LATITUDE, "latitude"}, {KEY_LONGITUDE, "longitude"},
      {KEY_CONVERSATION_ID, "conversationId"}, {KEY_REQUEST_ID, "requestId"},
      {KEY_DEVICE_PROFILE, "deviceProfile"}, {KEY_IS_WAKE_UP_WORD, "isWakeUpWord"},
      {KEY_WAKE_UP_WORD_TEXT, "wakeUpWordText"},
      {KEY_ACOUSTIC_ECHO_CANCELLATION, "acousticEchoCancellationEnabled"},
      {RECOGNITION_TYPE_FREE, "stt.recognition.type.FREE"},
      {RECOGNITION_TYPE_FREE_PARTIAL, "stt.recognition.type.FREE.PARTIAL"},
      {RECOGNITION_TYPE_SEARCH, "stt.recognition.type.SEARCH"},
      {RECOGNITION_TYPE_WEB_SEARCH, "stt.recognition.type.WEB_SEARCH"},
      {RECOGNITION_TYPE_MAP, "stt.recognition.type.MAP"},
      {RECOGNITION_TYPE_VOICEMEMO, "stt.recognition.type.VOICEMEMO"},
      {CERT_PATH_SYSTEM, "/system/etc/security/cacerts/399e7759.0"},
      {WORD_FALSE, "False"}, {WORD_TRUE, "True"}, {WORD_ON, "On"}, {WORD_OFF, "Off"},
      {CLIENT_VERSION_TEXT, "20150428.0.42"},
      {RAMPCODE_DASH, "dash"}, {RAMPCODE_DASH_DICT, "dash_dict"},
      {CERT_PATH_SSL, "/etc/ssl/certs/3513523f.0"},
  };
  // EXPECT_STREQ compares characters up to the NUL, not addresses, so two constants in separate
  // storage with equal text both pass.
  for (const auto& c : cases) EXPECT_STREQ(c.expected, c.constant);
}

// Endpoints that the header repeats hold the same host; twelve hosts in all.
TEST(SharedConstants, EndpointsRepeatTheirHosts) {
  // Each pair must hold equal text. ENDPOINT_SANDBOX_DEFAULT is tied to ENDPOINT_SANDBOX, which is
  // tied to SERVER_SANDBOX, so all three must agree.
  const std::vector<std::pair<const char*, const char*>> same = {
      {SERVER_KR_DICTATION_DEFAULT, SERVER_KR_DICTATION},
      {ENDPOINT_QA, SERVER_QA},
      {ENDPOINT_SANDBOX, SERVER_SANDBOX},
      {SERVER2_QA, SERVER_QA},
      {ENDPOINT_KR_DEV, SERVER_KR_DEV},
      {ENDPOINT_US_RELEASE, SERVER_US_RELEASE},
      {ENDPOINT_KR_DICTATION, SERVER_KR_DICTATION},
      {ENDPOINT_SANDBOX_DEFAULT, ENDPOINT_SANDBOX},
  };
  // The first argument of the pair is the one compared; the second gives the required text.
  for (const auto& s : same) EXPECT_STREQ(s.second, s.first);

  // A std::set of strings drops duplicates by text, so a size of 12 proves the twelve listed hosts
  // are pairwise different.
  const std::set<std::string> hosts = {
      SERVER_QA,          SERVER_SANDBOX,     SERVER_KR_DEV,       SERVER_US_RELEASE,
      SERVER_KR_DICTATION, SERVER2_KR_QA,     SERVER2_US_QA,       SERVER2_KR_RELEASE,
      SERVER2_US_RELEASE, SERVER2_KR_QA_ALT,  VOICE_API_US,        VOICE_API_KR};
  EXPECT_EQ(12u, hosts.size());
  // DEFAULT_WEB_PROXY_IP must match none of those hosts.
  EXPECT_EQ(0u, hosts.count(DEFAULT_WEB_PROXY_IP));
}
