// DeviceInfo over caller-supplied data objects: pass-through, defaults, fallbacks
// for missing objects, and the getters that log.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "DeviceInfo.h"
#include "dlog_testing.h"

namespace {

// Data objects that answer every text operation with the operation's own name, so a
// getter wired to the wrong operation shows at once.
struct NamedAccount : IEngineRetrieveDeviceAccountData {
  // The four credential operations answer with values containing "secret" instead of their own
  // names. The getter test can then check that each value passes through, and can scan the
  // library's log lines for any that leaked.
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

// Every text operation answers with its own name; a flag operation is true only when
// its name is in `on`, so a getter wired to the wrong operation shows at once.
struct NamedQuillo : IEngineRetrieveDeviceQuilloData {
  // Flag operations look their own name up in `on`, so a test switches on exactly the flags it
  // names and every other flag stays false.
  bool getQuilloEnabled() override { return Flag(__func__); }
  std::string getQuilloAppVersion() override { return __func__; }
  std::string getQuilloPlmSyncVersion() override { return __func__; }
  std::string getQuilloServiceId() override { return __func__; }
  std::string getQuilloCanRevision() override { return __func__; }
  std::string getQuilloCanLang() override { return __func__; }
  std::string getQuilloJaxoDeviceId() override { return __func__; }
  std::string getQuilloJaxoDeviceType() override { return __func__; }
  std::string getQuilloGrpcCertPath() override { return __func__; }
  std::string getQuilloClientVersion() override { return __func__; }
  std::string getQuilloClientId() override { return __func__; }
  std::string getMetaHeaderData() override { return __func__; }
  std::string getQuilloRegion() override { return __func__; }
  std::string getQuilloOAuthCallback() override { return __func__; }
  std::string getQuilloJaxoServerUrl() override { return __func__; }
  std::string getQuilloJaxoServerPort() override { return __func__; }
  std::string getQuilloDeviceModel() override { return __func__; }
  std::string getStoreCountry() override { return __func__; }
  bool getQuilloWaitForAppContext() override { return Flag(__func__); }
  std::string getQuilloConversationId() override { return __func__; }
  // One value is too large for 32 bits and the other is negative, so a getter that narrowed the
  // 64-bit id or lost its sign would fail its row.
  int64_t getQuilloRequestId() override { return 1765500000000LL; }
  int64_t getQuilloPriorRequestId() override { return -7; }
  std::string getQuilloXJaxoHost() override { return __func__; }
  std::string getQuilloCapabilities() override { return __func__; }
  std::string getQuilloTTSFeedbackVoiceStyle() override { return __func__; }
  std::string getQuilloCanWorkSpaceID() override { return __func__; }
  std::string getDomoraDeviceId() override { return __func__; }
  std::string getKpqToken() override { return __func__; }
  std::string getDeviceSubType() override { return __func__; }
  // Answers from a field rather than the operation name, so LoggingGetters can set empty and
  // embedded-NUL values. Its default "abc" is the row EachReadsItsOwnOperation expects.
  std::string getVoiceEnrollGroundTruth() override { return groundTruth; }
  std::string getVoiceEnrollmentStageIndex() override { return __func__; }
  bool getVoiceEnrollmentIsLastStage() override { return Flag(__func__); }
  bool getQuilloIsVoiceRecognitionTriggered() override { return Flag(__func__); }
  bool getQuilloIsWakeupWordIncluded() override { return Flag(__func__); }
  std::string getQuilloWakeupWordText() override { return __func__; }
  bool getQuilloIsAcousticEchoCancellationEnabled() override { return Flag(__func__); }
  std::string getQuilloWakeupServiceVersion() override { return __func__; }
  bool getQuilloIsAutoEndPointSupported() override { return Flag(__func__); }
  bool getIs24HourFormat() override { return Flag(__func__); }
  std::string getDeviceContext() override { return __func__; }
  std::string getDeviceProfile() override { return __func__; }
  bool getSavingAudio() override { return Flag(__func__); }
  std::string getExecutionContext() override { return __func__; }
  std::string getInputSourceType() override { return __func__; }
  // 3 stands apart from the 0 that the Defaults and MissingObjects tests expect when no object
  // overrides the operation.
  int getMdeClientMode() override { return 3; }
  bool isTestMode() override { return Flag(__func__); }

  // std::set holds no duplicates, so count is 0 or 1 and the name is either on or off.
  bool Flag(const char* name) const { return on.count(name) > 0; }
  // Empty by default, so every flag reads false until a test fills the set.
  std::set<std::string> on;
  std::string groundTruth = "abc";
};

struct NamedConfig : IEngineRetrieveDeviceConfigData {
  std::string getAsrRampCode() override { return "getAsrRampCode"; }
  std::string getNluRampCode() override { return "getNluRampCode"; }
  std::string getRampCode() override { return "getRampCode"; }
};

// Country and locale are public fields that a test may change after DeviceInfo is built. This
// separates values DeviceInfo keeps from construction from values it asks the object for on every
// call.
struct MovingLocation : IEngineRetrieveDeviceLocationData {
  std::string getCountry() override {
    // Counted so the construction test can check that DeviceInfo reads the country once, during
    // its constructor, and never again.
    ++countryReads;
    return country;
  }
  std::string getCurrentTime() override { return __func__; }
  std::string getLocale() override { return locale; }
  // 37.5 and -122.25 are exact binary fractions, so std::to_string's six decimals give "37.500000"
  // and "-122.250000" with no rounding to worry about.
  double getLatitude() override { return 37.5; }
  double getLongitude() override { return -122.25; }
  // true is the opposite of the false seen with an object that overrides nothing, so the
  // pass-through is visible.
  bool getIsLocationDisabled() override { return true; }
  std::string country = "KR";
  std::string locale = "ko-KR";
  int countryReads = 0;
};

struct NamedTts : IEngineRetrieveDeviceServerTtsData {
  bool getEnabled() override { return true; }
  std::string getTeller() override { return "getTeller"; }
};

struct NamedSystem : IEngineRetrieveDeviceSystemData {
  // "+0900" differs from the "-0800" expected when the operation is not overridden.
  std::string getTimezone() override { return "+0900"; }
  std::string getProxyUri() override { return "getProxyUri"; }
};

// Hands out whichever objects a test gives it (null for the others), and records the
// order in which DeviceInfo asks for them.
struct Supplier : IEngineRetrieveDeviceData {
  // Any pointer may be null. They are stored as given, and nothing in this struct deletes them.
  Supplier(IEngineRetrieveDeviceAccountData* account, IEngineRetrieveDeviceQuilloData* quillo,
           IEngineRetrieveDeviceConfigData* config, IEngineRetrieveDeviceLocationData* location,
           IEngineRetrieveDeviceServerTtsData* tts, IEngineRetrieveDeviceSystemData* system)
      : account(account), quillo(quillo), config(config), location(location), tts(tts),
        system(system) {}
  // Used when a test needs only a location and perhaps a Quillo object; the other four stay null,
  // which is how the MissingObjects tests reach the fallbacks. Default-constructed, it returns
  // null for all six.
  explicit Supplier(IEngineRetrieveDeviceLocationData* location = nullptr,
                    IEngineRetrieveDeviceQuilloData* quillo = nullptr)
      : Supplier(nullptr, quillo, nullptr, location, nullptr, nullptr) {}

  // Each operation records its own name through __func__ before returning the stored pointer, so
  // `asked` also counts calls that answer null.
  IEngineRetrieveDeviceAccountData* getDeviceAccountData() override {
    return Asked(__func__, account);
  }
  IEngineRetrieveDeviceQuilloData* getDeviceQuilloData() override { return Asked(__func__, quillo); }
  IEngineRetrieveDeviceConfigData* getDeviceConfigData() override { return Asked(__func__, config); }
  IEngineRetrieveDeviceLocationData* getDeviceLocationData() override {
    return Asked(__func__, location);
  }
  IEngineRetrieveDeviceServerTtsData* getDeviceServerTtsData() override {
    return Asked(__func__, tts);
  }
  IEngineRetrieveDeviceSystemData* getDeviceSystemData() override { return Asked(__func__, system); }

  // Logs the calling operation's name and returns `data` unchanged. It is a template so one helper
  // serves all six pointer types.
  template <typename Data>
  Data* Asked(const char* name, Data* data) {
    asked.push_back(name);
    return data;
  }

  IEngineRetrieveDeviceAccountData* account;
  IEngineRetrieveDeviceQuilloData* quillo;
  IEngineRetrieveDeviceConfigData* config;
  IEngineRetrieveDeviceLocationData* location;
  IEngineRetrieveDeviceServerTtsData* tts;
  IEngineRetrieveDeviceSystemData* system;
  // One entry per request, in call order, with repeats kept; the construction test compares it
  // with the expected six-call sequence.
  std::vector<std::string> asked;
};

// One data object of each kind, every one answering with its operation names.
struct NamedData {
  NamedAccount account;
  NamedQuillo quillo;
  NamedConfig config;
  MovingLocation location;
  NamedTts tts;
  NamedSystem system;
  // Declared after the six objects it points at, so they are constructed before it and, destroyed
  // in reverse order, outlive it.
  Supplier supplier{&account, &quillo, &config, &location, &tts, &system};
};

using Reading = std::function<std::string(DeviceInfo&)>;
// The Text overloads turn each getter's result into a string, so rows of mixed return types share
// one table. There is an exact overload per return type, because an int64_t with only int, double
// and bool overloads would be ambiguous.
std::string Text(const std::string& v) { return v; }
std::string Text(bool v) { return v ? "true" : "false"; }
// std::to_string prints six decimals, so 0.0 becomes "0.000000" and 37.5 becomes "37.500000".
std::string Text(double v) { return std::to_string(v); }
std::string Text(int64_t v) { return std::to_string(v); }
std::string Text(int v) { return std::to_string(v); }
// Expands to a capture-free lambda that calls the named getter on the DeviceInfo it is given and
// converts the result through Text, so each row names its getter once.
#define READ(getter) [](DeviceInfo& d) { return Text(d.getter()); }

struct Row {
  // Used only as the label in failure messages; `read` does the actual call.
  const char* getter;
  Reading read;
  std::string expected;
};

// Collects the lines logged under the library's tag, checks that each has priority 5, and returns
// their texts. Callers clear the log first, so only lines from their own calls are counted.
std::vector<std::string> LibraryLines() {
  std::vector<std::string> texts;
  for (const auto& line : dlog_testing::LinesWithTag("QuilloClientAsr_1.6.10")) {
    EXPECT_EQ(5, line.priority);
    texts.push_back(line.text);
  }
  return texts;
}

}  // namespace

// The base interfaces can be instantiated, so every operation has a default body. The rows hold
// what DeviceInfo is expected to return when no operation is overridden, e.g. locale "en-US", time
// zone "-0800", both request ids 1, and zero, false or empty for the rest.
TEST(DeviceInfoDefaults, DataObjectsThatOverrideNothing) {
  IEngineRetrieveDeviceAccountData account;
  IEngineRetrieveDeviceQuilloData quillo;
  IEngineRetrieveDeviceConfigData config;
  IEngineRetrieveDeviceLocationData location;
  IEngineRetrieveDeviceServerTtsData tts;
  IEngineRetrieveDeviceSystemData system;
  Supplier supplier(&account, &quillo, &config, &location, &tts, &system);
  DeviceInfo info(&supplier);
  const std::vector<Row> rows = {
      {"getLocale", READ(getLocale), "en-US"},
      {"getTimeZone", READ(getTimeZone), "-0800"},
      {"getQuilloRequestId", READ(getQuilloRequestId), "1"},
      {"getQuilloPriorRequestId", READ(getQuilloPriorRequestId), "1"},
      {"getLatitude", READ(getLatitude), "0.000000"},
      {"getLongitude", READ(getLongitude), "0.000000"},
      {"getCountry", READ(getCountry), ""},
      {"getCurrentTime", READ(getCurrentTime), ""},
      {"getIsLocationDisabled", READ(getIsLocationDisabled), "false"},
      {"getServerTtsEnabled", READ(getServerTtsEnabled), "false"},
      {"getQuilloEnabled", READ(getQuilloEnabled), "false"},
      {"getQuilloWaitForAppContext", READ(getQuilloWaitForAppContext), "false"},
      {"getIs24HourFormat", READ(getIs24HourFormat), "false"},
      {"getSavingAudio", READ(getSavingAudio), "false"},
      {"getVoiceEnrollmentIsLastStage", READ(getVoiceEnrollmentIsLastStage), "false"},
      {"getQuilloIsAutoEndPointSupported", READ(getQuilloIsAutoEndPointSupported), "false"},
      {"isTestMode", READ(isTestMode), "false"},
      {"getMdeClientMode", READ(getMdeClientMode), "0"},
      {"getQuilloAppVersion", READ(getQuilloAppVersion), ""},
      {"getDeviceProfile", READ(getDeviceProfile), ""},
      {"getVoiceEnrollGroundTruth", READ(getVoiceEnrollGroundTruth), ""},
      {"getAccountId", READ(getAccountId), ""},
      {"getDeviceOwnerOauthToken", READ(getDeviceOwnerOauthToken), ""},
      {"getAsrRampCode", READ(getAsrRampCode), ""},
      {"getServerTtsSpeaker", READ(getServerTtsSpeaker), ""},
      {"getProxyUri", READ(getProxyUri), ""},
  };
  // Streaming the getter name into the failure message shows which row failed.
  for (const auto& r : rows) EXPECT_EQ(r.expected, r.read(info)) << r.getter;
}

TEST(DeviceInfoConstruction, AsksForTheSixObjectsInOrderAndReadsTheCountryOnce) {
  // Building DeviceInfo alone should make all six supplier calls in a fixed order and read the
  // country once. Later getCountry calls must answer from the value kept at construction.
  NamedData data;
  DeviceInfo info(&data.supplier);
  EXPECT_EQ((std::vector<std::string>{"getDeviceAccountData", "getDeviceQuilloData",
                                      "getDeviceConfigData", "getDeviceLocationData",
                                      "getDeviceServerTtsData", "getDeviceSystemData"}),
            data.supplier.asked);
  // The single read has already happened inside the constructor, before any getter is called.
  EXPECT_EQ(1, data.location.countryReads);
  info.getCountry();
  info.getCountry();
  EXPECT_EQ(1, data.location.countryReads);
  EXPECT_EQ(6u, data.supplier.asked.size());  // the getters never go back to the supplier
}

// Every getter but the flags reads its own operation: the value names it.
TEST(DeviceInfoGetters, EachReadsItsOwnOperation) {
  // Each expected value is the operation's own name or a distinctive value, so a getter wired to a
  // neighbouring operation fails its row.
  NamedData data;
  DeviceInfo info(&data.supplier);
  // Some getter names differ from the operations they read: getServerTtsSpeaker reads getTeller,
  // and getTimeZone reads getTimezone.
  const std::vector<Row> rows = {
      {"getLatitude", READ(getLatitude), "37.500000"},
      {"getLongitude", READ(getLongitude), "-122.250000"},
      {"getCountry", READ(getCountry), "KR"},
      {"getCurrentTime", READ(getCurrentTime), "getCurrentTime"},
      {"getLocale", READ(getLocale), "ko-KR"},
      {"getIsLocationDisabled", READ(getIsLocationDisabled), "true"},
      {"getTimeZone", READ(getTimeZone), "+0900"},
      {"getAsrRampCode", READ(getAsrRampCode), "getAsrRampCode"},
      {"getNluRampCode", READ(getNluRampCode), "getNluRampCode"},
      {"getRampCode", READ(getRampCode), "getRampCode"},
      {"getServerTtsEnabled", READ(getServerTtsEnabled), "true"},
      {"getServerTtsSpeaker", READ(getServerTtsSpeaker), "getTeller"},
      {"getQuilloAppVersion", READ(getQuilloAppVersion), "getQuilloAppVersion"},
      {"getQuilloPlmSyncVersion", READ(getQuilloPlmSyncVersion), "getQuilloPlmSyncVersion"},
      {"getQuilloServiceId", READ(getQuilloServiceId), "getQuilloServiceId"},
      {"getQuilloXJaxoHost", READ(getQuilloXJaxoHost), "getQuilloXJaxoHost"},
      {"getQuilloCanRevision", READ(getQuilloCanRevision), "getQuilloCanRevision"},
      {"getQuilloCanLang", READ(getQuilloCanLang), "getQuilloCanLang"},
      {"getQuilloJaxoDeviceId", READ(getQuilloJaxoDeviceId), "getQuilloJaxoDeviceId"},
      {"getQuilloJaxoDeviceType", READ(getQuilloJaxoDeviceType), "getQuilloJaxoDeviceType"},
      {"getQuilloGrpcCertPath", READ(getQuilloGrpcCertPath), "getQuilloGrpcCertPath"},
      {"getQuilloClientVersion", READ(getQuilloClientVersion), "getQuilloClientVersion"},
      {"getQuilloClientId", READ(getQuilloClientId), "getQuilloClientId"},
      {"getQuilloRegion", READ(getQuilloRegion), "getQuilloRegion"},
      {"getQuilloOAuthCallback", READ(getQuilloOAuthCallback), "getQuilloOAuthCallback"},
      {"getQuilloJaxoServerUrl", READ(getQuilloJaxoServerUrl), "getQuilloJaxoServerUrl"},
      {"getQuilloJaxoServerPort", READ(getQuilloJaxoServerPort), "getQuilloJaxoServerPort"},
      {"getQuilloDeviceModel", READ(getQuilloDeviceModel), "getQuilloDeviceModel"},
      {"getStoreCountry", READ(getStoreCountry), "getStoreCountry"},
      {"getQuilloConversationId", READ(getQuilloConversationId), "getQuilloConversationId"},
      {"getQuilloRequestId", READ(getQuilloRequestId), "1765500000000"},
      {"getQuilloPriorRequestId", READ(getQuilloPriorRequestId), "-7"},
      {"getQuilloCapabilities", READ(getQuilloCapabilities), "getQuilloCapabilities"},
      {"getQuilloTTSFeedbackVoiceStyle", READ(getQuilloTTSFeedbackVoiceStyle),
       "getQuilloTTSFeedbackVoiceStyle"},
      {"getQuilloCanWorkSpaceID", READ(getQuilloCanWorkSpaceID), "getQuilloCanWorkSpaceID"},
      {"getDeviceContext", READ(getDeviceContext), "getDeviceContext"},
      {"getDeviceProfile", READ(getDeviceProfile), "getDeviceProfile"},
      {"getExecutionContext", READ(getExecutionContext), "getExecutionContext"},
      {"getInputSourceType", READ(getInputSourceType), "getInputSourceType"},
      {"getDomoraDeviceId", READ(getDomoraDeviceId), "getDomoraDeviceId"},
      {"getKpqToken", READ(getKpqToken), "getKpqToken"},
      {"getDeviceSubType", READ(getDeviceSubType), "getDeviceSubType"},
      {"getVoiceEnrollGroundTruth", READ(getVoiceEnrollGroundTruth), "abc"},
      {"getVoiceEnrollmentStageIndex", READ(getVoiceEnrollmentStageIndex),
       "getVoiceEnrollmentStageIndex"},
      {"getQuilloWakeupWordText", READ(getQuilloWakeupWordText), "getQuilloWakeupWordText"},
      {"getQuilloWakeupServiceVersion", READ(getQuilloWakeupServiceVersion),
       "getQuilloWakeupServiceVersion"},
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
  };
  // Cleared after construction and just before the reads, so the scan below covers only lines
  // produced by these getters.
  dlog_testing::Clear();
  for (const auto& r : rows) EXPECT_EQ(r.expected, r.read(info)) << r.getter;
  // Only the four credential values contain "secret", so any library line containing it means a
  // password or token reached the log.
  for (const auto& text : LibraryLines()) {
    EXPECT_EQ(std::string::npos, text.find("secret")) << "account value logged: " << text;
  }
}

// Each flag getter turns true with its own operation and with no other.
TEST(DeviceInfoGetters, EachFlagReadsItsOwnOperation) {
  NamedData data;
  DeviceInfo info(&data.supplier);
  // Pairs an operation name with a pointer to the DeviceInfo getter expected to read it.
  struct Flag {
    const char* operation;
    bool (DeviceInfo::*getter)();
  };
  const std::vector<Flag> flags = {
      {"getQuilloEnabled", &DeviceInfo::getQuilloEnabled},
      {"getQuilloWaitForAppContext", &DeviceInfo::getQuilloWaitForAppContext},
      {"getVoiceEnrollmentIsLastStage", &DeviceInfo::getVoiceEnrollmentIsLastStage},
      {"getQuilloIsVoiceRecognitionTriggered", &DeviceInfo::getQuilloIsVoiceRecognitionTriggered},
      {"getQuilloIsWakeupWordIncluded", &DeviceInfo::getQuilloIsWakeupWordIncluded},
      {"getQuilloIsAcousticEchoCancellationEnabled",
       &DeviceInfo::getQuilloIsAcousticEchoCancellationEnabled},
      {"getQuilloIsAutoEndPointSupported", &DeviceInfo::getQuilloIsAutoEndPointSupported},
      {"getIs24HourFormat", &DeviceInfo::getIs24HourFormat},
      {"getSavingAudio", &DeviceInfo::getSavingAudio},
      {"isTestMode", &DeviceInfo::isTestMode},
  };
  // For each flag in turn, only its operation is switched on and all ten getters are called.
  // Exactly the matching getter must return true, which catches getters swapped between flag
  // operations.
  for (const auto& on : flags) {
    SCOPED_TRACE(on.operation);
    // Assigning replaces the whole set, so the flag from the previous pass is off again.
    data.quillo.on = {on.operation};
    for (const auto& f : flags) {
      // Compares the name pointers, not their text. Both loops walk the same vector, so the
      // pointers are equal only for the same entry.
      EXPECT_EQ(f.operation == on.operation, (info.*f.getter)()) << f.operation;
    }
  }
}

TEST(DeviceInfoGetters, CountryIsReadOnceLocationFollowsTheObject) {
  // The country changed after construction still reads "KR", while the locale change shows at
  // once. The country is kept from construction, and the locale is fetched from the object on each
  // call.
  MovingLocation location;
  Supplier supplier(&location);
  DeviceInfo info(&supplier);
  location.country = "US";
  location.locale = "en-US";
  EXPECT_EQ("KR", info.getCountry());
  EXPECT_EQ("en-US", info.getLocale());
}

TEST(DeviceInfoGetters, LoggingGetters) {
  // Each case prepares the shared Quillo object and reads one getter, then expects exactly one
  // library line of the form shown below. The number inside the parentheses is only checked to be
  // digits, so the test does not depend on where the log call sits in its source file.
  NamedQuillo quillo;
  MovingLocation location;
  Supplier supplier(&location, &quillo);
  DeviceInfo info(&supplier);
  struct Case {
    const char* name;
    std::function<void()> setUp;
    Reading read;
    std::string expected;
    std::string function;  // named in the line's prefix
    std::string logged;    // the text after the prefix
  };
  // Cases run in order and share `quillo`: "last stage false" relies on clear() undoing the
  // previous case's flag. The ground-truth text is logged encoded rather than as the raw value. In
  // the NUL case only the bytes before the NUL are encoded, while the getter still returns all
  // five bytes.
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
      {"stage index", [] {}, READ(getVoiceEnrollmentStageIndex), "getVoiceEnrollmentStageIndex",
       "getVoiceEnrollmentStageIndex", "stageIndex[getVoiceEnrollmentStageIndex]"},
      {"last stage true", [&] { quillo.on = {"getVoiceEnrollmentIsLastStage"}; },
       READ(getVoiceEnrollmentIsLastStage), "true", "getVoiceEnrollmentIsLastStage",
       "isLastStage[1]"},
      {"last stage false", [&] { quillo.on.clear(); }, READ(getVoiceEnrollmentIsLastStage),
       "false", "getVoiceEnrollmentIsLastStage", "isLastStage[0]"},
      {"MDE client mode", [] {}, READ(getMdeClientMode), "3", "getMdeClientMode", "RemoveMe retv [3]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Setup runs before Clear, and the read follows immediately, so the single line counted is the
    // getter's.
    c.setUp();
    dlog_testing::Clear();
    EXPECT_EQ(c.expected, c.read(info));
    const auto lines = LibraryLines();
    // ASSERT returns from the whole test, so lines[0] is never read from an empty vector; the
    // remaining cases are then skipped.
    ASSERT_EQ(1u, lines.size());
    // "DeviceInfo.cpp: <function>(<line>) > <text>"
    const std::string head = "DeviceInfo.cpp: " + c.function + "(";
    // rfind with start 0 can only match at position 0, making this a prefix test: it returns 0 on
    // a match and npos otherwise.
    ASSERT_EQ(0u, lines[0].rfind(head, 0)) << lines[0];
    // The search starts after the prefix, so the "(" inside head is not found again; `close` is
    // where ") > " begins.
    const size_t close = lines[0].find(") > ", head.size());
    ASSERT_NE(std::string::npos, close) << lines[0];
    // E.g. "DeviceInfo.cpp: getMdeClientMode(123) > RemoveMe retv [3]" gives number "123", and the
    // text after close + 4, the length of ") > ", is "RemoveMe retv [3]".
    const std::string number = lines[0].substr(head.size(), close - head.size());
    ASSERT_FALSE(number.empty()) << lines[0];
    // find_first_not_of returns npos only when every character is a digit.
    EXPECT_EQ(std::string::npos, number.find_first_not_of("0123456789")) << lines[0];
    EXPECT_EQ(c.logged, lines[0].substr(close + 4));
  }
}

TEST(DeviceInfoMissingObjects, FallBackToTheOperationDefaults) {
  // With only a location object, the getters for the other five kinds must answer with their
  // operation's default instead of failing.
  MovingLocation location;
  Supplier supplier(&location);  // only a location object
  DeviceInfo info(&supplier);
  dlog_testing::Clear();
  // Exactly one line is expected below, the MDE one, so getServerTtsEnabled on a missing object
  // must log nothing.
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
  // A default-constructed Supplier answers null for every object. Construction must throw
  // std::invalid_argument without a location object, and also when the supplier itself is null.
  // The braces stop `DeviceInfo(&noLocation)` from parsing as a declaration of a reference named
  // noLocation.
  Supplier noLocation;
  EXPECT_THROW(DeviceInfo{&noLocation}, std::invalid_argument);
  EXPECT_THROW(DeviceInfo{nullptr}, std::invalid_argument);
}

TEST(DeviceInfoDump, ReturnsTheValueUnchanged) {
  dlog_testing::Clear();
  // __dlogDump must hand back its third argument unchanged for bool, int and string. Lines() is
  // checked without a tag filter, so it must produce no log line under any tag.
  EXPECT_TRUE(DeviceInfo::__dlogDump("f", 1, true));
  EXPECT_EQ(-4, DeviceInfo::__dlogDump("f", 2, -4));
  EXPECT_EQ("t", DeviceInfo::__dlogDump("f", 3, std::string("t")));
  EXPECT_TRUE(dlog_testing::Lines().empty());
}
