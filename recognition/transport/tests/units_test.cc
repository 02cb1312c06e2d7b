// Parts of the transport build that need no recognition: the request
// parameters, the frame count of a final, the joining of finals and the
// client settings an instance builds.
#include <gtest/gtest.h>

#include "ASRResultThread.h"
#include "Config.h"
#include "TalvixWrapper.h"
#include "talvix_testing.h"

namespace {

using Map = std::map<std::string, std::string>;

TEST(TransportUnits, RequestParametersComeFromRateLocaleAndRampcode) {
  Config config;
  config.setASRrampcode("dash");
  EXPECT_EQ(config.getAsrParams(16000, "en-US"),
            (Map{{"contenttype", "audio/x-opus-with-header-byte;rate=16000"},
                 {"getmetadata", "true"},
                 {"locale", "en-US"},
                 {"rampcode", "dash"}}));
  Config bare;
  EXPECT_EQ(bare.getAsrParams(8000, "ko-KR").at("rampcode"), "");
  EXPECT_EQ(bare.getAsrParams(8000, "ko-KR").at("contenttype"),
            "audio/x-opus-with-header-byte;rate=8000");
}

TEST(TransportUnits, FrameCountIsReadFromTheMetadata) {
  const struct {
    const char* metadata;
    const char* count;
  } cases[] = {
      {"{\"frameCount\":157,\"x\":1}", "157"},
      {"{\"a\":2,\"frameCount\":9}", "9}"},  // cut at a comma only
      {"{\"frames\":3}", ""},
      {"", ""},
      {"frameCount", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(TalvixWrapper::frameCountOf(c.metadata), c.count) << c.metadata;
}

TEST(TransportUnits, JoiningPutsOneBlankBetweenNonEmptyValues) {
  Map joined;
  ASRResultThread::join(joined, {{"utterance", "hello"}, {"itn", "0_to_5 "}, {"x", ""}});
  ASRResultThread::join(joined, {{"utterance", "world"}, {"itn", "25_to_40 "}, {"y", "1"}});
  EXPECT_EQ(joined, (Map{{"utterance", "hello world"},
                         {"itn", "0_to_5  25_to_40 "},
                         {"x", ""},
                         {"y", "1"}}));
  EXPECT_EQ(replaceITNValues("5_to_20", 3), "25_to_40 ");
  EXPECT_EQ(replaceITNValues("5_to_20 x_to_1 7_to_y", 1), "5_to_20 ");
}

TEST(TransportUnits, ClientIsBuiltFromTheSettings) {
  talvix_testing::Reset();
  for (bool tls : {true, false}) {
    Config config;
    config.setServerDetails("host.example", 7443, tls, "/cert", "proxy.example", 3128, false);
    config.setUniqueDeviceIdentifier("dev");
    // Without a recognizer an instance builds its client and opens nothing.
    TalvixWrapper instance(3, nullptr, &config, nullptr);
    EXPECT_FALSE(instance.open());
  }
  EXPECT_EQ(talvix_testing::ClientsCreated(), 2);
  EXPECT_EQ(talvix_testing::LiveClients(), 0);
  // With TLS the form with the TLS flag and the certificate path; without it
  // the form that has neither.
  const auto made = talvix_testing::ClientsMade();
  ASSERT_EQ(made.size(), 2u);
  for (const auto& info : made) {
    SCOPED_TRACE(info.id);
    EXPECT_EQ(info.server, "host.example");
    EXPECT_EQ(info.port, 7443);
    EXPECT_EQ(info.deviceId, "dev");
    EXPECT_EQ(info.proxyAddress, "proxy.example");
    EXPECT_EQ(info.proxyPort, 3128);
    EXPECT_TRUE(info.nlgLayout);
  }
  EXPECT_TRUE(made[0].tlsConstructor);
  EXPECT_TRUE(made[0].useTls);
  EXPECT_EQ(made[0].certPath, "/cert");
  EXPECT_FALSE(made[1].tlsConstructor);
  EXPECT_FALSE(made[1].useTls);
  EXPECT_EQ(made[1].certPath, "");
  EXPECT_TRUE(talvix_testing::CallsOf(talvix_testing::Op::kOpen).empty());
  ASSERT_EQ(talvix_testing::CallsOf(talvix_testing::Op::kEnableLog).size(), 2u);
  talvix_testing::Reset();
}

}  // namespace
