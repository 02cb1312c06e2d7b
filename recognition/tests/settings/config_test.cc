// Config: defaults of a fresh object, the value text each setter stores, and copies.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Config.h"
#include "ConfigConstants.h"
#include "dlog_testing.h"

namespace {

using Params = std::map<std::string, std::string>;

// What a getter returns, as text, so that one table covers every type.
using Reading = std::function<std::string(const Config&)>;

// Turns any getter result into comparable text. Numbers go through std::to_string, so doubles show
// six decimals ("0.000000"). The bool overload gives true or false. The string overload adds
// quotes, which makes "" visible and shows that getUseWebProxy returns the text "false", not a
// bool. The non-template overloads win over the template on exact matches.
template <typename T>
std::string Text(T value) {
  return std::to_string(value);
}
std::string Text(bool value) { return value ? "true" : "false"; }
std::string Text(std::string value) { return "\"" + value + "\""; }

// Builds a capture-less Reading that calls the named getter and passes its result to Text.
#define READ(getter) [](const Config& c) { return Text(c.getter()); }

}  // namespace

// The getters return these values while the map holds no entry, so the defaults are not stored
// entries.
TEST(ConfigDefaults, EveryGetterOfAFreshConfig) {
  struct Case {
    const char* getter;
    Reading read;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"getIsEncodingRequired", READ(getIsEncodingRequired), "false"},
      {"getIsByteOrderLittleEndian", READ(getIsByteOrderLittleEndian), "true"},
      {"getLocale", READ(getLocale), "\"\""},
      {"getSamplingRate", READ(getSamplingRate), "16000"},
      {"getIsRecordingRequired", READ(getIsRecordingRequired), "false"},
      {"getIsEnableNoiseSeparation", READ(getIsEnableNoiseSeparation), "false"},
      {"getIsSpeechDetectionRequired", READ(getIsSpeechDetectionRequired), "true"},
      {"getIsRMSrequired", READ(getIsRMSrequired), "true"},
      {"getIsSpeechDetectionNotificationRequired", READ(getIsSpeechDetectionNotificationRequired),
       "true"},
      {"getSPDThresholdDuration", READ(getSPDThresholdDuration), "1"},
      {"getEPDThresholdDuration", READ(getEPDThresholdDuration), "750"},
      {"getServerIP", READ(getServerIP), "\"\""},
      {"getPortNumber", READ(getPortNumber), "443"},
      {"getWebProxyIP", READ(getWebProxyIP), "\"\""},
      {"getWebProxyPort", READ(getWebProxyPort), "8080"},
      {"getUseWebProxy", READ(getUseWebProxy), "\"false\""},
      {"getIsTLSUsed", READ(getIsTLSUsed), "true"},
      {"getCertificatePath", READ(getCertificatePath), "\"\""},
      {"getIsRecordedBufferNeeded", READ(getIsRecordedBufferNeeded), "false"},
      {"getIsTOSAccepted", READ(getIsTOSAccepted), "true"},
      {"getIsTOSOptionAccepted", READ(getIsTOSOptionAccepted), "true"},
      {"getIsUsePLMRequired", READ(getIsUsePLMRequired), "false"},
      {"getASRDictationModel", READ(getASRDictationModel), "\"\""},
      {"getUniqueDeviceIdentifier", READ(getUniqueDeviceIdentifier), "\"\""},
      {"getIsEPDSessionEnd", READ(getIsEPDSessionEnd), "false"},
      {"getASRMode", READ(getASRMode), "\"\""},
      {"getASRrampcode", READ(getASRrampcode), "\"\""},
      {"getModelName", READ(getModelName), "\"\""},
      {"getLatitude", READ(getLatitude), "0.000000"},
      {"getLongitude", READ(getLongitude), "0.000000"},
      {"getConversationId", READ(getConversationId), "\"\""},
      {"getRequestId", READ(getRequestId), "0"},
      {"getDeviceProfile", READ(getDeviceProfile), "\"\""},
      {"getIsWakeUpWord", READ(getIsWakeUpWord), "true"},
      {"getWakeUpWordText", READ(getWakeUpWordText), "\"\""},
      {"getAcousticEchoCancellationEnabled", READ(getAcousticEchoCancellationEnabled), "false"},
  };
  // The Config is const, so each getter is also shown to work on a const object.
  const Config config;
  for (const auto& c : cases) {
    EXPECT_EQ(c.expected, c.read(config)) << c.getter;
  }
  EXPECT_TRUE(config.getConfig().empty());
}

// Each setter stores one value text under its key, and its getter reads it back.
TEST(ConfigSetters, StoreTheValueTextUnderTheirKey) {
  // set changes one setting. key and stored are the single entry the map must then hold, and
  // read_back is the getter's result in Text form.
  struct Case {
    const char* name;
    std::function<void(Config&)> set;
    const char* key;
    std::string stored;
    Reading read;  // null when no getter reads the key
    std::string read_back;
  };
  // Bools are stored as "1" or "0". Doubles keep six rounded decimals, so 37.1234567 becomes
  // 37.123457. A long past 32 bits keeps all its digits. An empty locale is still stored, unlike
  // _insertParam, which skips empty values. clientNeedsSASR is written but has no getter.
  const std::vector<Case> cases = {
      {"encoding on", [](Config& c) { c.setIsEncodingRequired(true); }, "needEncoding", "1",
       READ(getIsEncodingRequired), "true"},
      {"speech detector off turns the default true to false",
       [](Config& c) { c.setIsSpeechDetectionRequired(false); }, "clientOwnsSpeechDetector", "0",
       READ(getIsSpeechDetectionRequired), "false"},
      {"locale", [](Config& c) { c.setLocale("ko-KR"); }, "locale", "ko-KR", READ(getLocale),
       "\"ko-KR\""},
      {"empty locale is stored as an empty value", [](Config& c) { c.setLocale(""); }, "locale", "",
       READ(getLocale), "\"\""},
      {"negative sampling rate", [](Config& c) { c.setSamplingRate(-1); }, "samplingRate", "-1",
       READ(getSamplingRate), "-1"},
      {"recorder", [](Config& c) { c.setIsRecordingRequired(true); }, "clientOwnsRecorder", "1",
       READ(getIsRecordingRequired), "true"},
      {"noise separation", [](Config& c) { c.setIsNoiseSeparationRequired(true); },
       "clientOwnsNoiseSeparation", "1", READ(getIsEnableNoiseSeparation), "true"},
      {"partial results, read by no getter", [](Config& c) { c.setIsPartialResultsRequired(true); },
       "clientNeedsSASR", "1", nullptr, ""},
      {"RMS off", [](Config& c) { c.setIsRMSRequired(false); }, "clientNeedsRMS", "0",
       READ(getIsRMSrequired), "false"},
      {"speech notifications off",
       [](Config& c) { c.setIsSpeechDetectionNotificationRequired(false); },
       "requireSpeechDetection", "0", READ(getIsSpeechDetectionNotificationRequired), "false"},
      {"SPD threshold", [](Config& c) { c.setSPDThresholdDuration(3); }, "spdDurationThreshHold",
       "3", READ(getSPDThresholdDuration), "3"},
      {"EPD threshold", [](Config& c) { c.setEPDThresholdDuration(1200); }, "epdDurationThreshHold",
       "1200", READ(getEPDThresholdDuration), "1200"},
      {"PLM", [](Config& c) { c.setUsePLM(true); }, "usePLM", "1", READ(getIsUsePLMRequired),
       "true"},
      {"dictation models", [](Config& c) { c.setASRDictationModel("m1,m2"); }, "asrDictModels",
       "m1,m2", READ(getASRDictationModel), "\"m1,m2\""},
      {"device id", [](Config& c) { c.setUniqueDeviceIdentifier("dev-9"); }, "deviceId", "dev-9",
       READ(getUniqueDeviceIdentifier), "\"dev-9\""},
      {"EPD session end", [](Config& c) { c.setIsEPDSessionEnd(true); }, "epdSpeechSessionEnd", "1",
       READ(getIsEPDSessionEnd), "true"},
      {"recognition type", [](Config& c) { c.setASRMode(zr9asr::RECOGNITION_TYPE_FREE_PARTIAL); },
       "asrMode", "stt.recognition.type.FREE.PARTIAL", READ(getASRMode),
       "\"stt.recognition.type.FREE.PARTIAL\""},
      {"rampcode", [](Config& c) { c.setASRrampcode("dash_dict"); }, "rampcode", "dash_dict",
       READ(getASRrampcode), "\"dash_dict\""},
      {"model name", [](Config& c) { c.setModelName("general"); }, "modelname", "general",
       READ(getModelName), "\"general\""},
      {"latitude keeps six decimals", [](Config& c) { c.setLatitude(37.1234567); }, "latitude",
       "37.123457", READ(getLatitude), "37.123457"},
      {"longitude", [](Config& c) { c.setLongitude(-122.5); }, "longitude", "-122.500000",
       READ(getLongitude), "-122.500000"},
      {"real zero", [](Config& c) { c.setLongitude(0); }, "longitude", "0.000000",
       READ(getLongitude), "0.000000"},
      {"conversation id", [](Config& c) { c.setConversationId("conv"); }, "conversationId", "conv",
       READ(getConversationId), "\"conv\""},
      {"negative request id", [](Config& c) { c.setRequestId(-5); }, "requestId", "-5",
       READ(getRequestId), "-5"},
      {"request id beyond 32 bits", [](Config& c) { c.setRequestId(1765500000000L); }, "requestId",
       "1765500000000", READ(getRequestId), "1765500000000"},
      {"device profile", [](Config& c) { c.setDeviceProfile("watch"); }, "deviceProfile", "watch",
       READ(getDeviceProfile), "\"watch\""},
      {"wake-up word off", [](Config& c) { c.setIsWakeUpWord(false); }, "isWakeUpWord", "0",
       READ(getIsWakeUpWord), "false"},
      {"wake-up word text", [](Config& c) { c.setWakeUpWordText("hi there"); }, "wakeUpWordText",
       "hi there", READ(getWakeUpWordText), "\"hi there\""},
      {"echo cancellation", [](Config& c) { c.setAcousticEchoCancellationEnabled(true); },
       "acousticEchoCancellationEnabled", "1", READ(getAcousticEchoCancellationEnabled), "true"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a fresh Config, so the map must hold exactly the one entry its setter wrote.
    Config config;
    c.set(config);
    EXPECT_EQ((Params{{c.key, c.stored}}), config.getConfig());
    // Rows with a null read check only the stored entry.
    if (c.read) {
      EXPECT_EQ(c.read_back, c.read(config));
    }
  }
}

// Setting a key again overwrites its value, even with an empty string. std::map keeps keys sorted,
// so the order in the expected map plays no part.
TEST(ConfigSetters, ALaterValueReplacesTheEarlierOne) {
  Config config;
  config.setSamplingRate(8000);
  config.setSamplingRate(16000);
  config.setLocale("en-US");
  config.setLocale("");
  EXPECT_EQ((Params{{"locale", ""}, {"samplingRate", "16000"}}), config.getConfig());
}

// copy() returns a new heap Config that the caller must delete. It gets the same entries in a
// separate map, so later changes on either side do not reach the other.
TEST(ConfigCopy, HoldsTheSameEntriesAndSharesNothing) {
  Config source;
  source.setLocale("en-US");
  source.setSamplingRate(16000);
  source.setIsEPDSessionEnd(true);
  source.setRequestId(-5);
  source.setASRMode(zr9asr::RECOGNITION_TYPE_VOICEMEMO);
  source.setServerDetails("s", 443, true, "/c", "", 8080, false);  // seven keys
  // Five setters plus the seven keys of setServerDetails make 12 distinct keys. A key written
  // twice would leave fewer entries.
  ASSERT_EQ(12u, source.getConfig().size());

  Config* copy = source.copy();
  ASSERT_NE(nullptr, copy);
  EXPECT_EQ(source.getConfig(), copy->getConfig());
  EXPECT_TRUE(copy->getIsEPDSessionEnd());
  EXPECT_EQ(-5, copy->getRequestId());

  dlog_testing::Clear();
  // _getDeviceInfo must return null on this copy.
  EXPECT_EQ(nullptr, copy->_getDeviceInfo());

  // These changes to the source come after copying, so the copy keeps "en-US" and no usePLM entry.
  source.setLocale("ko-KR");
  source.setUsePLM(true);
  EXPECT_EQ("en-US", copy->getLocale());
  EXPECT_FALSE(copy->getIsUsePLMRequired());
  copy->setSamplingRate(8000);
  EXPECT_EQ(16000, source.getSamplingRate());
  delete copy;

  // Copying by value duplicates the map as well.
  Config byValue = source;
  // Changing the by-value copy leaves the source's "ko-KR" alone, so the copy has its own map.
  byValue.setLocale("ja-JP");
  EXPECT_EQ("ko-KR", source.getLocale());
}

// _insertParam writes into the map it is given, not into the Config's own map. An empty value is
// skipped and logged at priority 5, with the text starting "Config.cpp: _insertParam(" and naming
// the key. A key already present keeps its old value, and a new key is added.
TEST(ConfigInsertParam, SkipsEmptyValuesAndKeepsExistingEntries) {
  const Config config;
  Params params{{"a", "old"}};
  dlog_testing::Clear();
  config._insertParam(&params, "b", "");
  EXPECT_EQ((Params{{"a", "old"}}), params);
  const auto lines = dlog_testing::LinesWithTag("QuilloClientAsr_1.6.10");
  ASSERT_EQ(1u, lines.size());
  EXPECT_EQ(5, lines[0].priority);
  EXPECT_NE(std::string::npos, lines[0].text.find("value is empty for key[b]"));
  EXPECT_EQ(0u, lines[0].text.find("Config.cpp: _insertParam("));

  config._insertParam(&params, "a", "new");
  config._insertParam(&params, "c", "v");
  EXPECT_EQ((Params{{"a", "old"}, {"c", "v"}}), params);
  // Every insert went to params, so the Config's own map is still empty.
  EXPECT_TRUE(config.getConfig().empty());
}
