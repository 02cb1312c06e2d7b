// The Config that a start builds: locale, server by locale group, web proxy,
// private-data overrides and the fixed settings.
#include <algorithm>
#include <ostream>

#include "connection.h"

#include "engine_fixture.h"

namespace stt_engine_test {
namespace {

// The recognition type used where a test does not check the type.
constexpr char kFree[] = "stt.recognition.type.FREE";

// Only exact-case forms with a hyphen or an underscore convert. Lower-case regions, a bare
// language and all-caps forms all give the empty text, just as an unknown locale does.
TEST(LocaleTableTest, ConvertsEitherFormToTheHyphenForm) {
  Zr9asrWrapper wrapper(TestSettings(), nullptr);
  const std::pair<const char*, const char*> cases[] = {
      {"en-US", "en-US"}, {"en_US", "en-US"}, {"zh_HK", "zh-HK"}, {"it-IT", "it-IT"},
      {"en_us", ""},      {"en", ""},         {"xx_XX", ""},      {"EN-US", ""}};
  for (const auto& c : cases) EXPECT_EQ(c.second, wrapper.toTalvixLocale(c.first)) << c.first;
  // Fifteen entries, one for each locale-group case below.
  EXPECT_EQ(15u, wrapper.localeList().size());
  wrapper.InitLocaleList();  // fills only an empty table
  EXPECT_EQ(15u, wrapper.localeList().size());
}

// One input language, the hyphen locale it must become, and the server host of its group.
struct GroupCase {
  const char* language;
  const char* locale;
  const char* host;
};

// Lets gtest name a failing parameter by its language instead of printing its bytes.
void PrintTo(const GroupCase& c, std::ostream* os) { *os << c.language; }

class LocaleGroupTest : public EngineTest, public ::testing::WithParamInterface<GroupCase> {};

// Each start builds exactly one Config. Its locale also becomes the wrapper's current locale. Port
// 443, TLS and the certificate path are the same for both groups.
TEST_P(LocaleGroupTest, ChoosesTheServerOfTheLocaleGroup) {
  const GroupCase& c = GetParam();
  ASSERT_EQ(0, Zr9instance->configureASR(c.language, kFree, nullptr));
  ASSERT_EQ(1u, configs_.size());
  const Config& config = configs_[0];
  EXPECT_EQ(c.locale, config.getLocale());
  EXPECT_EQ(c.locale, Zr9instance->currentLocale());
  EXPECT_EQ(c.host, config.getServerIP());
  EXPECT_EQ(443, config.getPortNumber());
  EXPECT_TRUE(config.getIsTLSUsed());
  EXPECT_EQ("/etc/ssl/certs/fc5a8f99.0", config.getCertificatePath());
}

// Nine locales go to the first group host and six go to the second. de-DE and ja-JP are given in
// hyphen form, so both input forms are checked against a group.
INSTANTIATE_TEST_SUITE_P(
    AllLocales, LocaleGroupTest,
    ::testing::Values(GroupCase{"en_US", "en-US", "first.example"},
                      GroupCase{"es_US", "es-US", "first.example"},
                      GroupCase{"fr_FR", "fr-FR", "first.example"},
                      GroupCase{"de-DE", "de-DE", "first.example"},
                      GroupCase{"ru_RU", "ru-RU", "first.example"},
                      GroupCase{"pt_BR", "pt-BR", "first.example"},
                      GroupCase{"es_ES", "es-ES", "first.example"},
                      GroupCase{"en_GB", "en-GB", "first.example"},
                      GroupCase{"it_IT", "it-IT", "first.example"},
                      GroupCase{"ko_KR", "ko-KR", "second.example"},
                      GroupCase{"zh_CN", "zh-CN", "second.example"},
                      GroupCase{"ja-JP", "ja-JP", "second.example"},
                      GroupCase{"zh_TW", "zh-TW", "second.example"},
                      GroupCase{"zh_SG", "zh-SG", "second.example"},
                      GroupCase{"zh_HK", "zh-HK", "second.example"}));

// The VOICEMEMO type is passed to the Config unchanged as the ASR mode. The wrapper keeps the type
// and the user-data pointer it was given.
TEST_F(EngineTest, FixedSettingsOfEveryStart) {
  int user_data = 0;
  Zr9instance->setSpeechDetectionSupported(true);
  ASSERT_EQ(0, Zr9instance->configureASR("en_US", "stt.recognition.type.VOICEMEMO", &user_data));
  const Config& c = configs_.at(0);
  EXPECT_FALSE(c.getIsRecordingRequired());
  EXPECT_TRUE(c.getIsEnableNoiseSeparation());
  EXPECT_TRUE(c.getIsSpeechDetectionNotificationRequired());
  EXPECT_EQ(16000, c.getSamplingRate());
  EXPECT_TRUE(c.getIsEncodingRequired());
  EXPECT_TRUE(c.getIsSpeechDetectionRequired());
  EXPECT_TRUE(c.getIsEPDSessionEnd());  // the framework's silence detection
  EXPECT_EQ("gasrnerovatest", c.getUniqueDeviceIdentifier());
  EXPECT_EQ("stt.recognition.type.VOICEMEMO", c.getASRMode());
  EXPECT_EQ("dash_dict", c.getASRrampcode());
  EXPECT_EQ(750, c.getEPDThresholdDuration());
  EXPECT_TRUE(c.getIsTOSAccepted());
  EXPECT_TRUE(c.getIsTOSOptionAccepted());
  EXPECT_FALSE(c.getIsUsePLMRequired());
  EXPECT_EQ("", c.getConversationId());
  EXPECT_EQ(1u, c.getConfig().count("conversationId"));  // set, to the empty text
  EXPECT_EQ("stt.recognition.type.VOICEMEMO", Zr9instance->recognitionType());
  EXPECT_EQ(&user_data, Zr9instance->userData());
}

// The second start fails its language check, so the first start's Config and recognizer stay as
// they were.
TEST_F(EngineTest, InvalidLanguageCreatesNothingAndKeepsTheRecognizer) {
  ASSERT_EQ(0, Zr9instance->configureASR("en_US", kFree, nullptr));
  int other = 0;
  EXPECT_EQ(STTE_ERROR_INVALID_LANGUAGE, Zr9instance->configureASR("xx_XX", "t", &other));
  EXPECT_EQ(1u, configs_.size());
  EXPECT_EQ(recognizer_.get(), Zr9instance->recognizer());
  // Type and user data are stored even though the configuration failed.
  EXPECT_EQ("t", Zr9instance->recognitionType());
  EXPECT_EQ(&other, Zr9instance->userData());
  // The current locale is cleared to empty when the language check fails.
  EXPECT_EQ("", Zr9instance->currentLocale());
}

// A missing language or type reads "(null)" in the configuration's lines, as
// in the engine callbacks' own lines; the request itself keeps an empty type.
struct NullTextCase {
  const char* name;
  const char* language;
  const char* type;
  // The value configureASR must return for this case.
  int result;
  // Whole log texts, each of which must appear among the captured lines. The trailing blank after
  // "(null) " is part of the text that is checked.
  std::vector<std::string> lines;
};

void PrintTo(const NullTextCase& c, std::ostream* os) { *os << c.name; }

class NullTextTest : public EngineTest, public ::testing::WithParamInterface<NullTextCase> {};

// The log is cleared first, so only this start's lines are searched. A null type must leave an
// empty recognition type.
TEST_P(NullTextTest, ConfigurationLinesPrintNull) {
  const NullTextCase& c = GetParam();
  dlog_testing::Clear();
  EXPECT_EQ(c.result, Zr9instance->configureASR(c.language, c.type, nullptr));
  std::vector<std::string> texts;
  for (const auto& line : dlog_testing::Lines()) texts.push_back(line.text);
  for (const std::string& line : c.lines)
    EXPECT_NE(texts.end(), std::find(texts.begin(), texts.end(), line)) << line;
  EXPECT_EQ(c.type != nullptr ? c.type : "", Zr9instance->recognitionType());
}

// The lambda turns each case's name field into the test's name.
INSTANTIATE_TEST_SUITE_P(
    Cases, NullTextTest,
    ::testing::Values(
        NullTextCase{"NullLanguage", nullptr, kFree, STTE_ERROR_INVALID_LANGUAGE,
                     {"Zr9asrWrapper::configureASR() : (null) - stt.recognition.type.FREE",
                      "Zr9asrWrapper::configureASR() Invalid language : (null) "}},
        NullTextCase{"NullType", "en_US", nullptr, 0,
                     {"Zr9asrWrapper::configureASR() : en_US - (null)"}},
        NullTextCase{"BothNull", nullptr, nullptr, STTE_ERROR_INVALID_LANGUAGE,
                     {"Zr9asrWrapper::configureASR() : (null) - (null)",
                      "Zr9asrWrapper::configureASR() Invalid language : (null) "}}),
    [](const auto& info) { return std::string(info.param.name); });

// The wrapper's own copy of the type holds at most 63 characters, so 100 x's become 63.
TEST_F(EngineTest, LongTypeIsCutTo63Characters) {
  const std::string type(100, 'x');
  Zr9instance->configureASR("en_US", type.c_str(), nullptr);
  EXPECT_EQ(std::string(63, 'x'), Zr9instance->recognitionType());
  EXPECT_EQ(type, configs_.at(0).getASRMode());  // the Config gets the type as given
}

struct ProxyCase {
  const char* name;
  int create_result;
  std::optional<std::string> proxy;
  const char* address;
  const char* use;
};

void PrintTo(const ProxyCase& c, std::ostream* os) { *os << c.name; }

class ProxyTest : public EngineTest, public ::testing::WithParamInterface<ProxyCase> {};

TEST_P(ProxyTest, TakesTheHostOfTheDeviceProxyWithPort8080) {
  const ProxyCase& c = GetParam();
  connection_testing::SetCreateResult(c.create_result);
  connection_testing::SetProxy(c.proxy);
  ASSERT_EQ(0, Zr9instance->configureASR("en_US", kFree, nullptr));
  const Config& config = configs_.at(0);
  EXPECT_EQ(c.address, config.getWebProxyIP());
  EXPECT_EQ(8080, config.getWebProxyPort());
  EXPECT_EQ(c.use, config.getUseWebProxy());
  EXPECT_EQ(std::string(c.use) == "true", Zr9instance->useProxy());
  EXPECT_EQ(0, connection_testing::LiveCount());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProxyTest,
    ::testing::Values(
        ProxyCase{"HostAndPort", 0, std::string("192.0.2.7:3128"), "192.0.2.7", "true"},
        ProxyCase{"HostOnly", 0, std::string("proxy.example"), "proxy.example", "true"},
        ProxyCase{"NoProxy", 0, std::nullopt, zr9asr::DEFAULT_WEB_PROXY_IP, "false"},
        ProxyCase{"EmptyProxy", 0, std::string(""), zr9asr::DEFAULT_WEB_PROXY_IP, "false"},
        ProxyCase{"NoConnection", CONNECTION_ERROR_NO_CONNECTION, std::string("192.0.2.7:1"),
                  zr9asr::DEFAULT_WEB_PROXY_IP, "false"}),
    [](const auto& info) { return std::string(info.param.name); });

// An override text, whether the device has a proxy, and the host the Config must get.
struct ServerOverrideCase {
  const char* name;
  const char* override_text;
  bool proxy;
  std::string host;
};

void PrintTo(const ServerOverrideCase& c, std::ostream* os) { *os << c.name; }

class ServerOverrideTest : public EngineTest,
                           public ::testing::WithParamInterface<ServerOverrideCase> {};

// ko_KR is used because it would otherwise pick the second group's server. Only the host may
// change.
TEST_P(ServerOverrideTest, ReplacesTheGroupServer) {
  const ServerOverrideCase& c = GetParam();
  if (c.proxy) connection_testing::SetProxy(std::string("192.0.2.7:3128"));
  ASSERT_TRUE(Zr9instance->setServerOverride(c.override_text));
  ASSERT_EQ(0, Zr9instance->configureASR("ko_KR", kFree, nullptr));
  const Config& config = configs_.at(0);
  EXPECT_EQ(c.host, config.getServerIP());
  // The other six values are those of the group server's call.
  EXPECT_EQ(443, config.getPortNumber());
  // The proxy flag follows the device proxy, not the override.
  EXPECT_EQ(c.proxy ? "true" : "false", config.getUseWebProxy());
  EXPECT_EQ("/etc/ssl/certs/fc5a8f99.0", config.getCertificatePath());
}

// "qa" picks one host with a proxy and another without. "sbx" gives the sandbox host either way.
// Any other text is taken as a host verbatim, so the match is exact and case-sensitive.
INSTANTIATE_TEST_SUITE_P(
    Cases, ServerOverrideTest,
    ::testing::Values(ServerOverrideCase{"QaWithProxy", "qa", true, "qa-proxy.example"},
                      ServerOverrideCase{"QaWithoutProxy", "qa", false, "qa.example"},
                      ServerOverrideCase{"Sandbox", "sbx", false, "sandbox.example"},
                      ServerOverrideCase{"SandboxWithProxy", "sbx", true, "sandbox.example"},
                      ServerOverrideCase{"UpperCaseIsAHost", "QA", false, "QA"},
                      ServerOverrideCase{"TrailingBlankIsAHost", "qa ", true, "qa "},
                      ServerOverrideCase{"Host", "asr.test.example", false, "asr.test.example"}),
    [](const auto& info) { return std::string(info.param.name); });

// Each tuple holds a rampcode override (null for none), an EPD value, the rampcode the Config must
// carry and a log line that must appear.
TEST_F(EngineTest, RampcodeAndEndPointOverridesReachTheConfig) {
  const std::tuple<const char*, int, const char*, const char*> cases[] = {
      // rampcode override, epd, expected rampcode, expected log line
      {nullptr, 750, "dash_dict", "Debug mode: Set EPD(750)"},
      {"dash_da", 1750, "dash_da", "Debug mode: Set Default EPD: EPD_THRESHOLD_LONG"},
      {"dash_dict", 1000, "dash_dict", "Debug mode: Set EPD(1000)"},
      {"custom", 0, "custom", "Debug mode - Set Rampcode: custom"}};
  // Each case reinstalls the wrapper and clears the captured configs and log lines, so each check
  // sees only that case's start.
  for (const auto& [rampcode, epd, expected_rampcode, log_line] : cases) {
    InstallWrapper();
    configs_.clear();
    dlog_testing::Clear();
    if (rampcode != nullptr) {
      ASSERT_TRUE(Zr9instance->setRampcodeOverride(rampcode));
    }
    // The EPD value reaches the Config unchanged. 1750 is logged by the default long threshold's
    // name, and the rampcode case checks the rampcode line instead of an EPD line.
    Zr9instance->setEpdThreshold(epd);
    ASSERT_EQ(0, Zr9instance->configureASR("en_US", kFree, nullptr));
    EXPECT_EQ(expected_rampcode, configs_.at(0).getASRrampcode());
    EXPECT_EQ(epd, configs_.at(0).getEPDThresholdDuration());
    EXPECT_TRUE(dlog_testing::Contains(log_line)) << log_line;
  }
}

// The defaults come from the zr9asr constants. The environment replaces both group hosts with one
// server address, and it also replaces the port and the certificate path.
TEST(ServerSettingsTest, EnvironmentReplacesHostPortAndCertificate) {
  const stt_engine::ServerSettings defaults = stt_engine::ServerSettings::Defaults();
  EXPECT_EQ(zr9asr::SERVER_US_RELEASE, defaults.first_group_host);
  EXPECT_EQ(zr9asr::ENDPOINT_US_RELEASE, defaults.second_group_host);
  EXPECT_EQ(zr9asr::SERVER_QA, defaults.qa_proxy_host);
  EXPECT_EQ(zr9asr::ENDPOINT_QA, defaults.qa_host);
  EXPECT_EQ(zr9asr::ENDPOINT_SANDBOX, defaults.sandbox_host);
  EXPECT_EQ(443, defaults.port);
  EXPECT_EQ("/etc/ssl/certs/fc5a8f99.0", defaults.certificate_path);

  setenv("NEROVA_STT_SERVER", "127.0.0.1", 1);
  setenv("NEROVA_STT_PORT", "50051", 1);
  setenv("NEROVA_STT_CERT", "/tmp/ca.pem", 1);
  stt_engine::ServerSettings s = stt_engine::ServerSettings::FromEnvironment();
  EXPECT_EQ("127.0.0.1", s.first_group_host);
  EXPECT_EQ("127.0.0.1", s.second_group_host);
  EXPECT_EQ(50051, s.port);
  EXPECT_EQ("/tmp/ca.pem", s.certificate_path);

  // Zero, a value above 65535, trailing letters and a negative value each fall back to port 443.
  for (const char* bad : {"0", "70000", "12ab", "-5"}) {
    setenv("NEROVA_STT_PORT", bad, 1);
    EXPECT_EQ(443, stt_engine::ServerSettings::FromEnvironment().port) << bad;
  }
  // The variables are unset so that later tests in the same process read the defaults again.
  unsetenv("NEROVA_STT_SERVER");
  unsetenv("NEROVA_STT_PORT");
  unsetenv("NEROVA_STT_CERT");
}

}  // namespace
}  // namespace stt_engine_test
