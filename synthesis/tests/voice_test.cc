// The C interface's object, its defaults, the voice table and the setters.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tvx_server_object.h"
#include "tvxserver/tvx_server.h"

namespace {

// Each test starts and ends with TvxServer_Finalize, so every test sees no server object and
// leaves none behind.
class VoiceTest : public ::testing::Test {
 protected:
  void SetUp() override { TvxServer_Finalize(); }
  void TearDown() override { TvxServer_Finalize(); }

  // Reads the selected code straight from the global pServer, so it is only valid once some
  // interface call has created the object.
  static _eTypeServerLanguage SelectedCode() { return pServer->voice.code; }
};

TEST_F(VoiceTest, FreshObjectHasTheDefaults) {
  // The object is created lazily: pServer is null until the first interface call, here the
  // sampling-rate getter.
  EXPECT_EQ(pServer, nullptr);
  EXPECT_EQ(TvxServer_GetSamplingRate(), 24000);
  ASSERT_NE(pServer, nullptr);
  const TvxServer& s = *pServer;
  EXPECT_STREQ(s.voice.language, "de");
  EXPECT_STREQ(s.voice.country, "DE");
  EXPECT_STREQ(s.voice.gender, "F");
  EXPECT_EQ(s.voice.number, 1);
  EXPECT_EQ(s.voice.code, 0x900);
  EXPECT_EQ(s.codec, TVXSERVER_CODEC_PCM);
  EXPECT_EQ(s.speechSpeed, 1.0f);
  EXPECT_EQ(s.qosLevel, 1);
  EXPECT_EQ(s.qosTimeOut, 3.0f);
  EXPECT_EQ(s.port, 443);
  EXPECT_EQ(s.deviceId, "0000tttt1111vvv2222xxxx");
  EXPECT_EQ(s.certPath, "/etc/ssl/certs/3513523f.0");
  EXPECT_FALSE(s.serverHost.empty());
  EXPECT_EQ(s.streamState.load(), 0);
  EXPECT_EQ(s.sessionState.load(), 0);
  EXPECT_EQ(s.client, nullptr);
  // TvxServer_Initialize also succeeds when the getter has already created the object.
  EXPECT_EQ(TvxServer_Initialize(), 0);
}

TEST_F(VoiceTest, SetLanguageSelectsByCode) {
  // SetLanguage looks the code up in kVoiceTable and sets that row's language, gender and number
  // in pServer->voice; 0x011 is the "en" row with gender "M" and number 2.
  EXPECT_EQ(TvxServer_SetLanguage(0x011), 0);
  EXPECT_STREQ(pServer->voice.language, "en");
  EXPECT_STREQ(pServer->voice.gender, "M");
  EXPECT_EQ(pServer->voice.number, 2);
  // A code no row carries leaves the voice alone.
  EXPECT_EQ(TvxServer_SetLanguage(0x100), TVXSERVER_NO_VOICE);
  EXPECT_EQ(SelectedCode(), 0x011);
  // Every row can be selected by its own code.
  for (const VoiceEntry& row : kVoiceTable) {
    EXPECT_EQ(TvxServer_SetLanguage(row.code), 0);
    EXPECT_EQ(SelectedCode(), row.code);
  }
}

TEST_F(VoiceTest, SetVoiceMatchesNamesNumberAndVoiceNameExactly) {
  // CheckVoiceAvailable and SetVoice take the same arguments and give the same result, but only
  // SetVoice changes the selection. Language and country match case-insensitively and in several
  // spellings ("English", "eng", "en"; "United States", "usa", "US"). The voice name and number
  // must match exactly, and any null text gives TVXSERVER_NO_VOICE.
  struct Case {
    const char* language;
    const char* country;
    const char* voiceName;
    int number;
    int result;
    int code;  // selected afterwards when the result is 0
  } cases[] = {
      {"English", "United States", "h", 2, 0, 0x011},
      {"ENGLISH", "usa", "h", 2, 0, 0x011},
      {"eng", "US", "s", 3, 0, 0x002},
      {"en", "us", "s", 4, TVXSERVER_NO_VOICE, 0},
      {"ko", "kr", "s", 4, 0, 0x403},
      {"ko", "kr", "s", 3, TVXSERVER_NO_VOICE, 0},
      {"en", "gb", "S", 1, TVXSERVER_NO_VOICE, 0},  // voice names are case-sensitive
      {"zh", "hk", "s", 1, 0, 0x700},
      {"klingon", "us", "s", 1, TVXSERVER_NO_VOICE, 0},
      {nullptr, "us", "s", 1, TVXSERVER_NO_VOICE, 0},
      {"en", nullptr, "s", 1, TVXSERVER_NO_VOICE, 0},
      {"en", "us", nullptr, 1, TVXSERVER_NO_VOICE, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.language ? c.language : "(null)") + "/" +
                 (c.country ? c.country : "(null)") + "/" +
                 (c.voiceName ? c.voiceName : "(null)") + "/" + std::to_string(c.number));
    // Each case starts from 0x900, so both the check and a failed SetVoice can be seen to leave
    // the selection unchanged.
    ASSERT_EQ(TvxServer_SetLanguage(0x900), 0);
    EXPECT_EQ(TvxServer_CheckVoiceAvailable(c.language, c.country, c.voiceName, c.number),
              c.result);
    EXPECT_EQ(SelectedCode(), 0x900) << "the check changed the voice";
    EXPECT_EQ(TvxServer_SetVoice(c.language, c.country, c.voiceName, c.number), c.result);
    EXPECT_EQ(SelectedCode(), c.result == 0 ? c.code : 0x900);
  }
}

TEST_F(VoiceTest, EveryVoiceByItsNamesAndByItsCode) {
  // The voice table as the engine knows it, reached through the name look-ups.
  struct Row {
    const char* language;
    const char* country;
    const char* voiceName;
    int number;
    const char* gender;
    int code;
  } rows[] = {
      {"german", "germany", "s", 1, "F", 0x900},   {"en", "us", "s", 1, "F", 0x000},
      {"en", "us", "s", 2, "F", 0x001},            {"en", "us", "s", 3, "F", 0x002},
      {"en", "us", "h", 1, "M", 0x010},            {"en", "us", "h", 2, "M", 0x011},
      {"en", "gb", "s", 1, "F", 0x200},            {"en", "gb", "h", 1, "M", 0x210},
      {"es", "mx", "s", 1, "F", 0x500},            {"es", "us", "s", 1, "F", 0x600},
      {"ko", "kr", "s", 1, "F", 0x400},            {"ko", "kr", "s", 2, "F", 0x401},
      {"ko", "kr", "s", 4, "F", 0x403},            {"ko", "kr", "h", 1, "M", 0x410},
      {"zh", "cn", "s", 1, "F", 0x300},            {"zh", "cn", "h", 1, "M", 0x310},
      {"zh", "hk", "s", 1, "F", 0x700},            {"zh", "tw", "s", 1, "F", 0x800},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.code);
    // other is a code distinct from row.code, so the checks cannot pass merely because the
    // selection stayed where it was.
    const int other = row.code == 0x900 ? 0x000 : 0x900;
    ASSERT_EQ(TvxServer_SetLanguage(other), 0);
    ASSERT_EQ(TvxServer_SetVoice(row.language, row.country, row.voiceName, row.number), 0);
    EXPECT_EQ(SelectedCode(), row.code);
    EXPECT_STREQ(pServer->voice.gender, row.gender);
    EXPECT_STREQ(pServer->voice.voiceName, row.voiceName);
    EXPECT_EQ(pServer->voice.number, row.number);
    ASSERT_EQ(TvxServer_SetLanguage(other), 0);
    ASSERT_EQ(TvxServer_SetLanguage(row.code), 0);
    EXPECT_STREQ(pServer->voice.gender, row.gender);
    EXPECT_EQ(pServer->voice.number, row.number);
  }
}

TEST_F(VoiceTest, SpeedSelectorsAndOtherSetters) {
  // Selectors 0 to 4 map to fixed speeds from 3.0 down to 0.2. Any other selector, negative
  // included, gives 1.0, and every call returns 0.
  struct Case {
    int selector;
    float speed;
  } cases[] = {{0, 3.0f}, {1, 2.0f}, {2, 1.0f}, {3, 0.5f}, {4, 0.2f}, {9, 1.0f}, {-1, 1.0f}};
  for (const Case& c : cases) {
    EXPECT_EQ(TvxServer_SetSpeechSpeed(c.selector), 0);
    EXPECT_EQ(pServer->speechSpeed, c.speed) << c.selector;
  }
  EXPECT_EQ(TvxServer_SetQOSLevel(7), 0);  // no range check
  EXPECT_EQ(pServer->qosLevel, 7);
  EXPECT_EQ(TvxServer_SetQOSTimeOut(0.25f), 0);
  EXPECT_EQ(pServer->qosTimeOut, 0.25f);

  // SetConfig stores host, device id, certificate path and port. Its last argument chooses the
  // codec, and 1 selects TVXSERVER_CODEC_OPUS here.
  EXPECT_EQ(TvxServer_SetConfig("tts.test", "device-7", "/tmp/ca.pem", 8443, 1), 0);
  EXPECT_EQ(pServer->serverHost, "tts.test");
  EXPECT_EQ(pServer->deviceId, "device-7");
  EXPECT_EQ(pServer->certPath, "/tmp/ca.pem");
  EXPECT_EQ(pServer->port, 8443);
  EXPECT_EQ(pServer->codec, TVXSERVER_CODEC_OPUS);
  // A null text is refused and changes nothing.
  EXPECT_EQ(TvxServer_SetConfig(nullptr, "other", "/x", 1, 0), -1);
  EXPECT_EQ(TvxServer_SetConfig("h", nullptr, "/x", 1, 0), -1);
  EXPECT_EQ(TvxServer_SetConfig("h", "other", nullptr, 1, 0), -1);
  EXPECT_EQ(pServer->serverHost, "tts.test");
  EXPECT_EQ(pServer->port, 8443);
}

TEST_F(VoiceTest, FinalizeForgetsTheSettings) {
  // Finalize with no object returns 0 and may be repeated. With an object, it destroys it and
  // nulls pServer, so settings made before it are lost.
  EXPECT_EQ(TvxServer_Finalize(), 0);  // without an object
  EXPECT_EQ(TvxServer_SetLanguage(0x011), 0);
  EXPECT_EQ(TvxServer_SetQOSLevel(2), 0);
  EXPECT_EQ(TvxServer_Finalize(), 0);
  EXPECT_EQ(pServer, nullptr);
  EXPECT_EQ(TvxServer_Finalize(), 0);
  // A setter after it works on a new object with the defaults.
  EXPECT_EQ(TvxServer_SetSpeechSpeed(1), 0);
  ASSERT_NE(pServer, nullptr);
  EXPECT_EQ(SelectedCode(), 0x900);
  EXPECT_EQ(pServer->qosLevel, 1);
  // Selector 1 maps to 2.0, and the QOS level is back at its default of 1.
  EXPECT_EQ(pServer->speechSpeed, 2.0f);
}

}  // namespace
