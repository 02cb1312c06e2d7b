// The compound operations of Config: server details, consent flags, the session
// parameter map, the mime text, the recognition-state JSON object and the
// device-information accessor.
#include <gtest/gtest.h>
#include <json-glib/json-glib.h>

#include <map>
#include <string>
#include <vector>

#include "Config.h"
#include "dlog_testing.h"

namespace {

using Params = std::map<std::string, std::string>;
// Every expected contenttype entry is this text followed by ";rate=" and the rate passed to
// getAsrParams.
constexpr char kMime[] = "audio/x-opus-with-header-byte";

}  // namespace

// The expected map shows the argument order: address, port, TLS, certificate path, proxy IP, proxy
// port, use-proxy. It also shows that TLS is stored as "1"/"0" and use-proxy as "true"/"false".
TEST(ConfigServerDetails, StoresSevenValuesAndLogsThem) {
  Config config;
  // Clearing the log first means only the lines of this one call are counted below.
  dlog_testing::Clear();
  config.setServerDetails("s.example", 443, true, "/c", "", 8080, false);
  EXPECT_EQ((Params{{"serverAddress", "s.example"},
                    {"portNumber", "443"},
                    {"webproxyip", ""},
                    {"webproxyport", "8080"},
                    {"usewebproxy", "false"},
                    {"useTLS", "1"},
                    {"certPath", "/c"}}),
            config.getConfig());
  EXPECT_EQ("s.example", config.getServerIP());
  EXPECT_EQ(443, config.getPortNumber());
  EXPECT_EQ("", config.getWebProxyIP());
  EXPECT_EQ(8080, config.getWebProxyPort());
  EXPECT_EQ("false", config.getUseWebProxy());
  EXPECT_TRUE(config.getIsTLSUsed());
  EXPECT_EQ("/c", config.getCertificatePath());

  // Exactly one priority-5 line is expected; it begins with the file and function name, and the
  // empty proxy IP leaves two blanks between ":" and "8080".
  const auto lines = dlog_testing::LinesWithTag("QuilloClientAsr_1.6.10");
  ASSERT_EQ(1u, lines.size());
  EXPECT_EQ(5, lines[0].priority);
  EXPECT_EQ("Config.cpp: setServerDetails(", lines[0].text.substr(0, 29));
  EXPECT_NE(std::string::npos, lines[0].text.find(") > setServerDetails s.example 443 :  8080 0 /c"));
}

// The second call overwrites all seven entries instead of merging; the port -1 is stored as the
// text "-1" and read back as a number.
TEST(ConfigServerDetails, ASecondCallReplacesEveryValue) {
  Config config;
  config.setServerDetails("s.example", 443, true, "/c", "", 8080, false);
  config.setServerDetails("t.example", -1, false, "", "10.1.2.3", 3128, true);
  EXPECT_EQ((Params{{"serverAddress", "t.example"},
                    {"portNumber", "-1"},
                    {"webproxyip", "10.1.2.3"},
                    {"webproxyport", "3128"},
                    {"usewebproxy", "true"},
                    {"useTLS", "0"},
                    {"certPath", ""}}),
            config.getConfig());
  EXPECT_FALSE(config.getIsTLSUsed());  // stored "0" beats the default true
  EXPECT_EQ("true", config.getUseWebProxy());
  EXPECT_EQ(-1, config.getPortNumber());
}

// Each case sets the two flags to opposite values, so swapping the tos_full and tos_optional keys
// would fail.
TEST(ConfigConsent, StoresBothFlags) {
  struct Case {
    bool full, optional;
    const char* fullText;
    const char* optionalText;
  };
  for (const Case& c : std::vector<Case>{{false, true, "0", "1"}, {true, false, "1", "0"}}) {
    Config config;
    config.setTOSAccepted(c.full, c.optional);
    EXPECT_EQ((Params{{"tos_full", c.fullText}, {"tos_optional", c.optionalText}}),
              config.getConfig());
    EXPECT_EQ(c.full, config.getIsTOSAccepted());
    EXPECT_EQ(c.optional, config.getIsTOSOptionAccepted());
  }
}

// getAsrParams always returns four entries; the rate is not checked (a negative rate goes into
// contenttype as given), an empty locale is kept, and a rampcode that was never set yields "".
TEST(ConfigAsrParams, FourEntriesFromTheArgumentsAndTheRampcode) {
  struct Case {
    const char* name;
    const char* rampcode;  // nullptr: never set
    int rate;
    std::string locale;
    Params expected;
  };
  const std::vector<Case> cases = {
      {"fresh config", nullptr, 16000, "en-US",
       {{"contenttype", std::string(kMime) + ";rate=16000"},
        {"getmetadata", "true"},
        {"locale", "en-US"},
        {"rampcode", ""}}},
      {"empty locale is kept", nullptr, 8000, "",
       {{"contenttype", std::string(kMime) + ";rate=8000"},
        {"getmetadata", "true"},
        {"locale", ""},
        {"rampcode", ""}}},
      {"rampcode from the settings", "dash", -16000, "ko-KR",
       {{"contenttype", std::string(kMime) + ";rate=-16000"},
        {"getmetadata", "true"},
        {"locale", "ko-KR"},
        {"rampcode", "dash"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Config config;
    if (c.rampcode) config.setASRrampcode(c.rampcode);
    // The snapshot taken before the call shows that getAsrParams leaves the stored map as it was.
    const auto before = config.getConfig();
    EXPECT_EQ(c.expected, config.getAsrParams(c.rate, c.locale));
    EXPECT_EQ(before, config.getConfig());  // the Config is not changed
  }
}

// The mime text stays the same whether encoding is off or on.
TEST(ConfigAsrParams, MimeTextIsTheOpusTextWhateverTheEncodingSwitch) {
  Config config;
  EXPECT_EQ(kMime, config.getAudioMimeType());
  config.setIsEncodingRequired(false);
  EXPECT_EQ(kMime, config.getAudioMimeType());
  config.setIsEncodingRequired(true);
  EXPECT_EQ(kMime, config.getAudioMimeType());
}

// Each call builds a new object: changing the second one leaves the first one's "name" as it was.
TEST(ConfigRecoState, IsAFreshObjectWithOneNameMember) {
  const Config config;
  JsonObject* object = config.getSetRecoStateJSONObject();
  ASSERT_NE(nullptr, object);
  EXPECT_EQ(1u, json_object_get_size(object));
  EXPECT_STREQ("Zr9 Global", json_object_get_string_member(object, "name"));

  JsonObject* second = config.getSetRecoStateJSONObject();
  EXPECT_NE(object, second);
  json_object_set_string_member(second, "name", "changed");
  EXPECT_STREQ("Zr9 Global", json_object_get_string_member(object, "name"));

  // The caller's one reference: serialise it, then release it.
  JsonNode* node = json_node_alloc();
  // json_node_init_object takes its own reference on the object, so the node and the caller's
  // reference each need their own unref below.
  json_node_init_object(node, object);
  gchar* text = json_to_string(node, FALSE);
  EXPECT_STREQ("{\"name\":\"Zr9 Global\"}", text);
  g_free(text);
  json_node_unref(node);
  json_object_unref(object);
  json_object_unref(second);
}

// Each call returns null and logs its own caution line, so two calls give two lines.
TEST(ConfigDeviceInfo, IsNullAndCautionIsLoggedOnEveryCall) {
  const Config config;
  dlog_testing::Clear();
  EXPECT_EQ(nullptr, config._getDeviceInfo());
  EXPECT_EQ(nullptr, config._getDeviceInfo());
  const auto lines = dlog_testing::LinesWithTag("QuilloClientAsr_1.6.10");
  ASSERT_EQ(2u, lines.size());
  for (const auto& line : lines) {
    EXPECT_EQ(5, line.priority);
    EXPECT_NE(std::string::npos, line.text.find("_getDeviceInfo("));
    EXPECT_NE(std::string::npos, line.text.find(") > Caution!!! device info is NULL"));
  }
}
