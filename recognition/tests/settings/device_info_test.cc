// DeviceInfo over caller-supplied data objects: pass-through, defaults, fallbacks
// for missing objects, and the getters that log.
#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

#include "DeviceInfo.h"
#include "dlog_testing.h"

namespace {

// Data objects that answer every text operation with the operation's own name, so a
// getter wired to the wrong operation shows at once.
struct NamedAccount : IEngineRetrieveDeviceAccountData {
  std::string getAccountAccessToken() override { return "secret-access-token"; }
  std::string getAccountId() override { return "getAccountId"; }
  std::string getAccountPassword() override { return "secret-password"; }
  std::string getAccountProvider() override { return "getAccountProvider"; }
  std::string getAccountAuthAccessToken() override { return "secret-auth-token"; }
  std::string getAccountAuthId() override { return "getAccountAuthId"; }
  std::string getAccountAuthServerUrl() override { return "getAccountAuthServerUrl"; }
  std::string getAccountAuthServerApiUrl() override { return "getAccountAuthServerApiUrl"; }
  std::string getDeviceOwnerOauthToken() override { return "secret-oauth-token"; }
  std::string getAccountAuthServerRegion() override { return "getAccountAuthServerRegion"; }
};

struct NamedQuillo : IEngineRetrieveDeviceQuilloData {
  std::string getQuilloAppVersion() override { return "getQuilloAppVersion"; }
  std::string getQuilloXJaxoHost() override { return "getQuilloXJaxoHost"; }
  std::string getQuilloJaxoServerPort() override { return "getQuilloJaxoServerPort"; }
  std::string getMetaHeaderData() override { return "getMetaHeaderData"; }
  std::string getInputSourceType() override { return "getInputSourceType"; }
  std::string getVoiceEnrollGroundTruth() override { return groundTruth; }
  std::string getVoiceEnrollmentStageIndex() override { return "2"; }
  bool getVoiceEnrollmentIsLastStage() override { return lastStage; }
  bool getIs24HourFormat() override { return true; }
  bool getSavingAudio() override { return true; }
  int64_t getQuilloRequestId() override { return 1765500000000LL; }
  int64_t getQuilloPriorRequestId() override { return -7; }
  int getMdeClientMode() override { return 3; }
  bool isTestMode() override { return true; }
  std::string groundTruth = "abc";
  bool lastStage = true;
};

struct NamedConfig : IEngineRetrieveDeviceConfigData {
  std::string getAsrRampCode() override { return "getAsrRampCode"; }
  std::string getNluRampCode() override { return "getNluRampCode"; }
  std::string getRampCode() override { return "getRampCode"; }
};

struct MovingLocation : IEngineRetrieveDeviceLocationData {
  std::string getCountry() override { return country; }
  std::string getLocale() override { return locale; }
  double getLatitude() override { return 37.5; }
  double getLongitude() override { return -122.25; }
  bool getIsLocationDisabled() override { return true; }
  std::string country = "KR";
  std::string locale = "ko-KR";
};

struct NamedTts : IEngineRetrieveDeviceServerTtsData {
  bool getEnabled() override { return true; }
  std::string getTeller() override { return "getTeller"; }
};

struct NamedSystem : IEngineRetrieveDeviceSystemData {
  std::string getTimezone() override { return "+0900"; }
  std::string getProxyUri() override { return "getProxyUri"; }
};

// Hands out whichever objects a test gives it (null for the others).
struct Supplier : IEngineRetrieveDeviceData {
  IEngineRetrieveDeviceAccountData* getDeviceAccountData() override { return account; }
  IEngineRetrieveDeviceQuilloData* getDeviceQuilloData() override { return quillo; }
  IEngineRetrieveDeviceConfigData* getDeviceConfigData() override { return config; }
  IEngineRetrieveDeviceLocationData* getDeviceLocationData() override { return location; }
  IEngineRetrieveDeviceServerTtsData* getDeviceServerTtsData() override { return tts; }
  IEngineRetrieveDeviceSystemData* getDeviceSystemData() override { return system; }
  IEngineRetrieveDeviceAccountData* account = nullptr;
  IEngineRetrieveDeviceQuilloData* quillo = nullptr;
  IEngineRetrieveDeviceConfigData* config = nullptr;
  IEngineRetrieveDeviceLocationData* location = nullptr;
  IEngineRetrieveDeviceServerTtsData* tts = nullptr;
  IEngineRetrieveDeviceSystemData* system = nullptr;
};

using Reading = std::function<std::string(DeviceInfo&)>;
std::string Text(const std::string& v) { return v; }
std::string Text(bool v) { return v ? "true" : "false"; }
std::string Text(double v) { return std::to_string(v); }
std::string Text(int64_t v) { return std::to_string(v); }
std::string Text(int v) { return std::to_string(v); }
#define READ(getter) [](DeviceInfo& d) { return Text(d.getter()); }

struct Row {
  const char* getter;
  Reading read;
  std::string expected;
};

std::vector<std::string> LibraryLines() {
  std::vector<std::string> texts;
  for (const auto& line : dlog_testing::LinesWithTag("QuilloClientAsr_1.6.10")) {
    EXPECT_EQ(5, line.priority);
    texts.push_back(line.text);
  }
  return texts;
}

}  // namespace

TEST(DeviceInfoDefaults, DataObjectsThatOverrideNothing) {
  IEngineRetrieveDeviceAccountData account;
  IEngineRetrieveDeviceQuilloData quillo;
  IEngineRetrieveDeviceConfigData config;
  IEngineRetrieveDeviceLocationData location;
  IEngineRetrieveDeviceServerTtsData tts;
  IEngineRetrieveDeviceSystemData system;
  Supplier supplier;
  supplier.account = &account;
  supplier.quillo = &quillo;
  supplier.config = &config;
  supplier.location = &location;
  supplier.tts = &tts;
  supplier.system = &system;
  DeviceInfo info(&supplier);
  const std::vector<Row> rows = {
      {"getLocale", READ(getLocale), "en-US"},
      {"getTimeZone", READ(getTimeZone), "-0800"},
      {"getQuilloRequestId", READ(getQuilloRequestId), "1"},
      {"getQuilloPriorRequestId", READ(getQuilloPriorRequestId), "1"},
      {"getLatitude", READ(getLatitude), "0.000000"},
      {"getLongitude", READ(getLongitude), "0.000000"},
      {"getCountry", READ(getCountry), ""},
      {"getIsLocationDisabled", READ(getIsLocationDisabled), "false"},
      {"getServerTtsEnabled", READ(getServerTtsEnabled), "false"},
      {"getQuilloEnabled", READ(getQuilloEnabled), "false"},
      {"getQuilloWaitForAppContext", READ(getQuilloWaitForAppContext), "false"},
      {"getIs24HourFormat", READ(getIs24HourFormat), "false"},
      {"getSavingAudio", READ(getSavingAudio), "false"},
      {"isTestMode", READ(isTestMode), "false"},
      {"getMdeClientMode", READ(getMdeClientMode), "0"},
      {"getQuilloAppVersion", READ(getQuilloAppVersion), ""},
      {"getDeviceProfile", READ(getDeviceProfile), ""},
      {"getAccountId", READ(getAccountId), ""},
      {"getAsrRampCode", READ(getAsrRampCode), ""},
      {"getServerTtsSpeaker", READ(getServerTtsSpeaker), ""},
      {"getProxyUri", READ(getProxyUri), ""},
  };
  for (const auto& r : rows) EXPECT_EQ(r.expected, r.read(info)) << r.getter;
}

TEST(DeviceInfoGetters, EachReadsItsOwnOperation) {
  NamedAccount account;
  NamedQuillo quillo;
  NamedConfig config;
  MovingLocation location;
  NamedTts tts;
  NamedSystem system;
  Supplier supplier{};
  supplier.account = &account;
  supplier.quillo = &quillo;
  supplier.config = &config;
  supplier.location = &location;
  supplier.tts = &tts;
  supplier.system = &system;
  DeviceInfo info(&supplier);
  const std::vector<Row> rows = {
      {"getLatitude", READ(getLatitude), "37.500000"},
      {"getLongitude", READ(getLongitude), "-122.250000"},
      {"getCountry", READ(getCountry), "KR"},
      {"getLocale", READ(getLocale), "ko-KR"},
      {"getIsLocationDisabled", READ(getIsLocationDisabled), "true"},
      {"getIs24HourFormat", READ(getIs24HourFormat), "true"},
      {"getTimeZone", READ(getTimeZone), "+0900"},
      {"getAsrRampCode", READ(getAsrRampCode), "getAsrRampCode"},
      {"getNluRampCode", READ(getNluRampCode), "getNluRampCode"},
      {"getRampCode", READ(getRampCode), "getRampCode"},
      {"getServerTtsEnabled", READ(getServerTtsEnabled), "true"},
      {"getServerTtsSpeaker", READ(getServerTtsSpeaker), "getTeller"},
      {"getQuilloAppVersion", READ(getQuilloAppVersion), "getQuilloAppVersion"},
      {"getQuilloXJaxoHost", READ(getQuilloXJaxoHost), "getQuilloXJaxoHost"},
      {"getQuilloJaxoServerPort", READ(getQuilloJaxoServerPort), "getQuilloJaxoServerPort"},
      {"getQuilloRequestId", READ(getQuilloRequestId), "1765500000000"},
      {"getQuilloPriorRequestId", READ(getQuilloPriorRequestId), "-7"},
      {"getSavingAudio", READ(getSavingAudio), "true"},
      {"getInputSourceType", READ(getInputSourceType), "getInputSourceType"},
      {"getAccountId", READ(getAccountId), "getAccountId"},
      {"getAccountProvider", READ(getAccountProvider), "getAccountProvider"},
      {"getAccountAuthId", READ(getAccountAuthId), "getAccountAuthId"},
      {"getAccountAuthServerUrl", READ(getAccountAuthServerUrl), "getAccountAuthServerUrl"},
      {"getAccountAuthServerApiUrl", READ(getAccountAuthServerApiUrl), "getAccountAuthServerApiUrl"},
      {"getAccountAuthServerRegion", READ(getAccountAuthServerRegion), "getAccountAuthServerRegion"},
      {"getAccountPassword", READ(getAccountPassword), "secret-password"},
      {"getAccountAccessToken", READ(getAccountAccessToken), "secret-access-token"},
      {"getAccountAuthAccessToken", READ(getAccountAuthAccessToken), "secret-auth-token"},
      {"getDeviceOwnerOauthToken", READ(getDeviceOwnerOauthToken), "secret-oauth-token"},
      {"getProxyUri", READ(getProxyUri), "getProxyUri"},
      {"getMetaHeaderData", READ(getMetaHeaderData), "getMetaHeaderData"},
      {"getMdeClientMode", READ(getMdeClientMode), "3"},
      {"isTestMode", READ(isTestMode), "true"},
  };
  dlog_testing::Clear();
  for (const auto& r : rows) EXPECT_EQ(r.expected, r.read(info)) << r.getter;
  for (const auto& text : LibraryLines()) {
    EXPECT_EQ(std::string::npos, text.find("secret")) << "account value logged: " << text;
  }
}

TEST(DeviceInfoGetters, CountryIsReadOnceLocationFollowsTheObject) {
  MovingLocation location;
  Supplier supplier;
  supplier.location = &location;
  DeviceInfo info(&supplier);
  location.country = "US";
  location.locale = "en-US";
  EXPECT_EQ("KR", info.getCountry());
  EXPECT_EQ("en-US", info.getLocale());
}

TEST(DeviceInfoGetters, LoggingGetters) {
  NamedQuillo quillo;
  MovingLocation location;
  Supplier supplier;
  supplier.quillo = &quillo;
  supplier.location = &location;
  DeviceInfo info(&supplier);
  struct Case {
    const char* name;
    std::function<void()> setUp;
    Reading read;
    std::string expected;
    std::string function;  // named in the line's prefix
    std::string logged;    // the text after the prefix
  };
  const std::vector<Case> cases = {
      {"app version", [] {}, READ(getQuilloAppVersion), "getQuilloAppVersion",
       "getQuilloAppVersion", "Have to remove : appVersion[getQuilloAppVersion]"},
      {"ground truth of three letters", [&] { quillo.groundTruth = "abc"; },
       READ(getVoiceEnrollGroundTruth), "abc", "getVoiceEnrollGroundTruth", "groundTruth[YWJj]"},
      {"empty ground truth", [&] { quillo.groundTruth = ""; }, READ(getVoiceEnrollGroundTruth),
       "", "getVoiceEnrollGroundTruth", "groundTruth[]"},
      {"ground truth is encoded up to its first NUL",
       [&] { quillo.groundTruth = std::string("ab\0cd", 5); }, READ(getVoiceEnrollGroundTruth),
       std::string("ab\0cd", 5), "getVoiceEnrollGroundTruth", "groundTruth[YWI=]"},
      {"stage index", [] {}, READ(getVoiceEnrollmentStageIndex), "2",
       "getVoiceEnrollmentStageIndex", "stageIndex[2]"},
      {"last stage true", [&] { quillo.lastStage = true; }, READ(getVoiceEnrollmentIsLastStage),
       "true", "getVoiceEnrollmentIsLastStage", "isLastStage[1]"},
      {"last stage false", [&] { quillo.lastStage = false; }, READ(getVoiceEnrollmentIsLastStage),
       "false", "getVoiceEnrollmentIsLastStage", "isLastStage[0]"},
      {"MDE client mode", [] {}, READ(getMdeClientMode), "3", "getMdeClientMode", "RemoveMe retv [3]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.setUp();
    dlog_testing::Clear();
    EXPECT_EQ(c.expected, c.read(info));
    const auto lines = LibraryLines();
    ASSERT_EQ(1u, lines.size());
    const std::regex line("DeviceInfo\\.cpp: " + c.function + "\\([0-9]+\\) > (.*)");
    std::smatch match;
    ASSERT_TRUE(std::regex_match(lines[0], match, line)) << lines[0];
    EXPECT_EQ(c.logged, match[1].str());
  }
}

TEST(DeviceInfoMissingObjects, FallBackToTheOperationDefaults) {
  MovingLocation location;
  Supplier supplier;  // only a location object
  supplier.location = &location;
  DeviceInfo info(&supplier);
  dlog_testing::Clear();
  EXPECT_FALSE(info.getServerTtsEnabled());
  EXPECT_EQ(0, info.getMdeClientMode());
  const auto lines = LibraryLines();
  ASSERT_EQ(1u, lines.size());
  EXPECT_NE(std::string::npos, lines[0].find("RemoveMe retv [0]"));
  // The other getters answer with their operation's default as well.
  EXPECT_EQ(1, info.getQuilloRequestId());
  EXPECT_EQ("-0800", info.getTimeZone());
  EXPECT_EQ("", info.getAccountPassword());
  EXPECT_EQ("", info.getRampCode());
}

TEST(DeviceInfoMissingObjects, NoLocationOrNoDataMeansNoDeviceInfo) {
  Supplier noLocation;
  EXPECT_THROW(DeviceInfo{&noLocation}, std::invalid_argument);
  EXPECT_THROW(DeviceInfo{nullptr}, std::invalid_argument);
}

TEST(DeviceInfoDump, ReturnsTheValueUnchanged) {
  dlog_testing::Clear();
  EXPECT_TRUE(DeviceInfo::__dlogDump("f", 1, true));
  EXPECT_EQ(-4, DeviceInfo::__dlogDump("f", 2, -4));
  EXPECT_EQ("t", DeviceInfo::__dlogDump("f", 3, std::string("t")));
  EXPECT_TRUE(dlog_testing::Lines().empty());
}
