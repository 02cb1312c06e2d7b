// The engine callback table as the framework drives it: the order of checks
// and returns in start, stop and cancel, the assistant-service notice, private
// data, and the callbacks that answer from fixed values.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include <ostream>
#include <functional>

#include "dlog.h"
#include "engine_fixture.h"
#include "runtime_dir.h"
#include "service_app_testing.h"

namespace stt_engine_test {
namespace {

// Short aliases for the two engine error codes that the case tables below compare against most
// often.
constexpr int kInvalidState = STTE_ERROR_INVALID_STATE;
constexpr int kInvalidLanguage = STTE_ERROR_INVALID_LANGUAGE;
constexpr int kFree = 0;  // index into kTypes
// Entries 0 and 1 are recognition types that start accepts. Entry 2 differs from entry 0 only in
// letter case and is expected to be refused, so rows that use it show that the type check is
// case-sensitive.
const char* const kTypes[] = {"stt.recognition.type.FREE", "stt.recognition.type.FREE.PARTIAL",
                              "stt.recognition.type.free"};

// Collects every message the message-port fake recorded, in send order. It checks that each one
// went to the same app and port and carried exactly one entry, then returns the "command" values.
std::vector<std::string> NoticeCommands() {
  std::vector<std::string> commands;
  for (const auto& m : message_port_testing::Sent()) {
    EXPECT_EQ("org.nerova.multi-assistant-service", m.app_id);
    EXPECT_EQ("multi_assistant_service_message_port", m.port);
    EXPECT_EQ(1u, m.entries.size());
    // A message without a "command" entry yields "?", so a missing key shows up as a mismatch in
    // the comparison rather than as an exception from at().
    commands.push_back(m.entries.count("command") ? m.entries.at("command") : "?");
  }
  return commands;
}

// One row of the start table: how the environment is prepared (wrapper present, test mode, remote
// port existence and check result), the type and language passed, and what must follow (the return
// code, the recognizer operations by name in call order, and the notice commands sent).
struct StartCase {
  const char* name;
  bool wrapper;
  bool test_mode;
  const char* type;
  const char* language;
  bool port_exists;
  int port_check_result;
  int expected;
  std::vector<std::string> recognizer_calls;
  std::vector<std::string> notices;
};

// gtest finds this overload by argument-dependent lookup and prints the row's name instead of a
// byte dump when a parameterised case fails.
void PrintTo(const StartCase& c, std::ostream* os) { *os << c.name; }

class StartTest : public EngineTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(StartTest, ChecksThenNotifiesThenConfiguresAndStarts) {
  const StartCase& c = GetParam();
  // Rows without a wrapper expect invalid state and no recognizer or notice activity, so the
  // wrapper check comes before the type, language and port steps.
  if (!c.wrapper) RemoveWrapper();
  // The test-mode flag is a global read by start. With it set, the TestModeTouchesNothing row
  // expects 0 with no configuration, recognizer call or notice.
  g_stt_verification = c.test_mode;
  // The fake decides whether the assistant service's port is reported as present, and what the
  // check call returns. Only present with 0 leads to the "cancel" notice; either one failing still
  // lets the start go ahead.
  message_port_testing::SetRemotePortExists(c.port_exists);
  message_port_testing::SetCheckResult(c.port_check_result);
  // Its address is passed as start's user data and must come out of the wrapper's userData()
  // afterwards.
  int user_data = 0;

  EXPECT_EQ(c.expected, engine().start(c.language, c.type, "app", "cred", &user_data));

  EXPECT_EQ(c.recognizer_calls, recognizer_->names());
  EXPECT_EQ(c.notices, NoticeCommands());
  // The recognizer is touched only when start gets past every check, so the configuration
  // assertions apply only to those rows.
  if (!c.recognizer_calls.empty()) {
    // The notice goes out before the recognizer is configured.
    EXPECT_EQ(c.notices.size(), recognizer_->calls().front().notices_before);
    // configs_ gathers the configurations the fixture observed; one successful start must produce
    // exactly one.
    ASSERT_EQ(1u, configs_.size());
    // The user data given to start is kept on the wrapper, not copied, so the pointers compare
    // equal.
    EXPECT_EQ(&user_data, Zr9instance->userData());
    // The wrapper itself is registered as the recognizer's listener, matching the "setListener"
    // call in kStarted.
    EXPECT_EQ(Zr9instance, recognizer_->listener());
  } else {
    // Failing and test-mode starts must leave no configuration behind.
    EXPECT_TRUE(configs_.empty());
  }
}

// The two recognizer calls of a successful start, in order: listener first, then listening.
const std::vector<std::string> kStarted{"setListener", "startListening"};

// The rows pin the check order. A missing wrapper gives invalid state. A bad type (lower case or
// null) gives invalid parameter even when the language is also bad (TypeCheckedBeforeLanguage).
// The language then accepts "en_US" and "en-US" but refuses a lower-case region or an unknown
// code. A failing or absent port only drops the notice: PortCheckFailsStillStarts passes -5 and
// still expects 0 and kStarted.
INSTANTIATE_TEST_SUITE_P(
    Cases, StartTest,
    ::testing::Values(
        StartCase{"NoWrapper", false, false, kTypes[kFree], "en_US", true, 0, kInvalidState, {}, {}},
        StartCase{"LowerCaseType", true, false, kTypes[2], "en_US", true, 0,
                  STTE_ERROR_INVALID_PARAMETER, {}, {}},
        StartCase{"NullType", true, false, nullptr, "en_US", true, 0,
                  STTE_ERROR_INVALID_PARAMETER, {}, {}},
        StartCase{"UnderscoreLanguage", true, false, kTypes[kFree], "en_US", true, 0, 0, kStarted,
                  {"cancel"}},
        StartCase{"HyphenLanguagePartialType", true, false, kTypes[1], "en-US", true, 0, 0,
                  kStarted, {"cancel"}},
        StartCase{"LowerCaseRegion", true, false, kTypes[kFree], "en_us", true, 0,
                  kInvalidLanguage, {}, {}},
        StartCase{"UnknownLanguage", true, false, kTypes[kFree], "xx_XX", true, 0,
                  kInvalidLanguage, {}, {}},
        StartCase{"TypeCheckedBeforeLanguage", true, false, kTypes[2], "xx_XX", true, 0,
                  STTE_ERROR_INVALID_PARAMETER, {}, {}},
        StartCase{"TestModeTouchesNothing", true, true, kTypes[kFree], "en_US", true, 0, 0, {}, {}},
        StartCase{"PortAbsentStillStarts", true, false, kTypes[kFree], "en_US", false, 0, 0,
                  kStarted, {}},
        StartCase{"PortCheckFailsStillStarts", true, false, kTypes[kFree], "ko_KR", true, -5, 0,
                  kStarted, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// A failed send is not reported back through start: the return stays 0 and the recognizer still
// starts. The fake still lists the attempted "cancel" message.
TEST_F(EngineTest, FailedNoticeSendDoesNotChangeTheStart) {
  message_port_testing::SetRemotePortExists(true);
  message_port_testing::SetSendResult(-5);
  // Null application id, credential and user data are accepted by start.
  EXPECT_EQ(0, engine().start("en_US", kTypes[kFree], nullptr, nullptr, nullptr));
  EXPECT_EQ(kStarted, recognizer_->names());
  EXPECT_EQ(std::vector<std::string>{"cancel"}, NoticeCommands());
}

TEST_F(EngineTest, TestModeInStopAndCancelKeepsTheRecognizerUntouched) {
  message_port_testing::SetRemotePortExists(true);
  // A normal start first, so a recognizer exists and one "cancel" notice has been sent before test
  // mode is switched on.
  ASSERT_EQ(0, engine().start("en_US", kTypes[kFree], nullptr, nullptr, nullptr));
  // Forgets the start's recognizer calls, so only what happens under test mode is inspected.
  recognizer_->clear();
  g_stt_verification = true;
  const char pcm[4] = {1, 2, 3, 4};
  // Under test mode, recording data returns 0 without reaching the recognizer.
  EXPECT_EQ(0, engine().set_recording(pcm, sizeof pcm));
  EXPECT_EQ(0, engine().cancel());  // no timers are armed before a test-mode start
  // Neither the recording nor the cancel reached the recognizer.
  EXPECT_TRUE(recognizer_->names().empty());
  // Only the earlier start's notice is present; a test-mode cancel sends no "start" notice.
  EXPECT_EQ(std::vector<std::string>{"cancel"}, NoticeCommands());
}

// Stop and cancel: one family, differing only in the recognizer operation.
struct EndCase {
  const char* name;
  // Stop and cancel share the stte_stop_cb callback type in the table, so a pointer to either
  // member lets one test body drive both.
  stte_stop_cb stte_request_callback_s::*operation;  // stop or cancel
  // The expected recognizer operation on success; the empty string in failing rows is never
  // compared.
  const char* recognizer_call;
  bool wrapper;
  // Whether a real start runs first, which is what gives the engine a recognizer to stop or
  // cancel.
  bool started;
  int expected;
};

void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

class StopCancelTest : public EngineTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(StopCancelTest, CallsTheRecognizerThenNotifiesStart) {
  const EndCase& c = GetParam();
  message_port_testing::SetRemotePortExists(true);
  if (c.started) {
    // This start sends the "cancel" notice that the success branch later expects first.
    ASSERT_EQ(0, engine().start("en_US", kTypes[kFree], nullptr, nullptr, nullptr));
  }
  if (!c.wrapper) RemoveWrapper();
  // Drops the start's recognizer calls so exactly one operation is expected afterwards.
  recognizer_->clear();
  const size_t notices_before = NoticeCommands().size();
  // The port-check counter lets the failure branch prove that no message-port work happened.
  const int checks_before = message_port_testing::CheckCount();

  // Calls the selected member (stop or cancel) on the engine's callback table, with no arguments.
  EXPECT_EQ(c.expected, (engine().*c.operation)());

  if (c.expected == 0) {
    // On success exactly one recognizer call is made: the row's operation.
    ASSERT_EQ(std::vector<std::string>{c.recognizer_call}, recognizer_->names());
    EXPECT_EQ(notices_before, recognizer_->calls()[0].notices_before);  // recognizer first
    // The "cancel" comes from the earlier start; the "start" notice follows the stop or cancel.
    EXPECT_EQ((std::vector<std::string>{"cancel", "start"}), NoticeCommands());
  } else {
    // On failure the only recorded recognizer call that is tolerated is "destroy".
    EXPECT_TRUE(recognizer_->names().empty() ||
                recognizer_->names() == std::vector<std::string>{"destroy"});
    EXPECT_EQ(notices_before, NoticeCommands().size());
    EXPECT_EQ(checks_before, message_port_testing::CheckCount());  // not even a port check
  }
}

// The NoRecognizer rows keep the wrapper but skip the start. They show that a wrapper alone is not
// enough: stop and cancel return invalid state until a start has obtained a recognizer.
INSTANTIATE_TEST_SUITE_P(
    Cases, StopCancelTest,
    ::testing::Values(EndCase{"StopNoWrapper", &stte_request_callback_s::stop, "", false, false, kInvalidState},
                      EndCase{"StopNoRecognizer", &stte_request_callback_s::stop, "", true, false, kInvalidState},
                      EndCase{"Stop", &stte_request_callback_s::stop, "stopListening", true, true, 0},
                      EndCase{"CancelNoWrapper", &stte_request_callback_s::cancel, "", false, false, kInvalidState},
                      EndCase{"CancelNoRecognizer", &stte_request_callback_s::cancel, "", true, false, kInvalidState},
                      EndCase{"Cancel", &stte_request_callback_s::cancel, "cancelRecognition", true, true, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EngineTest, RecordingDataReachesTheRecognizerAsACopy) {
  const char pcm[6] = {1, 0, 2, 0, 3, 0};
  // Recording before any start fails with invalid state, because there is no recognizer to send
  // to.
  EXPECT_EQ(kInvalidState, engine().set_recording(pcm, sizeof pcm));  // no recognizer yet
  ASSERT_EQ(0, engine().start("en_US", kTypes[kFree], nullptr, nullptr, nullptr));
  EXPECT_EQ(0, engine().set_recording(pcm, sizeof pcm));
  ASSERT_EQ("sendAudio", recognizer_->calls().back().name);  // flag false
  // The recorded audio holds the same six bytes, including the embedded zeros, so the length is
  // carried through rather than found by a terminator.
  EXPECT_EQ(std::string(pcm, sizeof pcm), recognizer_->calls().back().audio);
  // Even after a start, recording fails again once the wrapper is gone.
  RemoveWrapper();
  EXPECT_EQ(kInvalidState, engine().set_recording(pcm, sizeof pcm));
}

TEST_F(EngineTest, InitializeAndFinalizeKeepOneWrapper) {
  // Starts from no wrapper so the first initialize is the one that creates it.
  RemoveWrapper();
  EXPECT_EQ(0, zr9asr_initialize());
  Zr9asrWrapper* first = Zr9instance;
  ASSERT_NE(nullptr, first);
  // A second initialize refuses with invalid state and keeps the existing wrapper.
  EXPECT_EQ(kInvalidState, zr9asr_initialize());
  EXPECT_EQ(first, Zr9instance);
  EXPECT_EQ(0, zr9asr_finalize());
  EXPECT_EQ(nullptr, Zr9instance);
  // Finalizing twice reports invalid state the second time, since the wrapper pointer is already
  // null.
  EXPECT_EQ(kInvalidState, zr9asr_finalize());
}

TEST_F(EngineTest, FinalizeDestroysTheRecognizerOnlyWhenOneWasObtained) {
  // The fixture's wrapper has not started, so finalize succeeds without any recognizer call.
  EXPECT_EQ(0, zr9asr_finalize());
  EXPECT_TRUE(recognizer_->names().empty());
  // Finalize removed the wrapper, so a new one is installed before starting.
  InstallWrapper();
  ASSERT_EQ(0, engine().start("en_US", kTypes[kFree], nullptr, nullptr, nullptr));
  ASSERT_EQ(0, engine().start("en_US", kTypes[kFree], nullptr, nullptr, nullptr));
  // Two starts: one recognizer, the wrapper set as its listener each time.
  EXPECT_EQ((std::vector<std::string>{"setListener", "startListening", "setListener",
                                      "startListening"}),
            recognizer_->names());
  EXPECT_EQ(0, zr9asr_finalize());
  // With a recognizer obtained, finalize ends by destroying it.
  EXPECT_EQ("destroy", recognizer_->names().back());
}

// --- private data ----------------------------------------------------------------------

struct PrivateCase {
  const char* name;
  const char* key;
  const char* data;
  bool wrapper;
  int expected;
  // Expected value of the wrapper's server override after the call.
  const char* server;    // expected override afterwards (null: unset)
  const char* rampcode;  // likewise
  // Expected end-point threshold afterwards; 750 is the value rows see when they do not set it.
  int epd;
  // Expected global test-mode flag afterwards.
  bool verification;
};

void PrintTo(const PrivateCase& c, std::ostream* os) { *os << c.name; }

class SetPrivateDataTest : public EngineTest, public ::testing::WithParamInterface<PrivateCase> {};

TEST_P(SetPrivateDataTest, ChangesOnlyItsOwnSetting) {
  const PrivateCase& c = GetParam();
  if (!c.wrapper) RemoveWrapper();
  // The call is made even without a wrapper, because the verification key is expected to work
  // without one.
  EXPECT_EQ(c.expected, zr9asr_set_private_data(c.key, c.data));
  // The flag is checked in every row, including those where the wrapper is absent.
  EXPECT_EQ(c.verification, g_stt_verification);
  // Without a wrapper there is no override or threshold to inspect.
  if (!c.wrapper) return;
  // Null-aware string equality: two nulls are equal, and a null never equals a string.
  auto same = [](const char* a, const char* b) {
    return (a == nullptr && b == nullptr) || (a && b && std::strcmp(a, b) == 0);
  };
  EXPECT_TRUE(same(c.server, Zr9instance->serverOverride()));
  EXPECT_TRUE(same(c.rampcode, Zr9instance->rampcodeOverride()));
  EXPECT_EQ(c.epd, Zr9instance->epdThreshold());
}

// Worked epd values: "1750" gives 1750. "  -20ms" gives -20, so leading blanks and a sign are read
// and the trailing letters ignored. "long" has no digits and gives 0. Verification turns on only
// for the exact text "true". Keys are matched exactly; unknown keys return 0 and change nothing. A
// null key or null data gives invalid parameter. Server and epd need a wrapper, verification does
// not.
INSTANTIATE_TEST_SUITE_P(
    Cases, SetPrivateDataTest,
    ::testing::Values(
        PrivateCase{"Server", "server", "qa", true, 0, "qa", nullptr, 750, false},
        PrivateCase{"Rampcode", "rampcode", "dash_da", true, 0, nullptr, "dash_da", 750, false},
        PrivateCase{"Epd", "epd", "1750", true, 0, nullptr, nullptr, 1750, false},
        PrivateCase{"EpdWithBlanksAndSign", "epd", "  -20ms", true, 0, nullptr, nullptr, -20,
                    false},
        PrivateCase{"EpdWithoutDigits", "epd", "long", true, 0, nullptr, nullptr, 0, false},
        PrivateCase{"VerificationOn", "stt_verification", "true", true, 0, nullptr, nullptr, 750,
                    true},
        PrivateCase{"VerificationCapitalised", "stt_verification", "True", true, 0, nullptr,
                    nullptr, 750, false},
        PrivateCase{"VerificationOne", "stt_verification", "1", true, 0, nullptr, nullptr, 750,
                    false},
        PrivateCase{"VerificationWithoutWrapper", "stt_verification", "true", false, 0, nullptr,
                    nullptr, 0, true},
        PrivateCase{"KeyIsCaseSensitive", "Server", "qa", true, 0, nullptr, nullptr, 750, false},
        PrivateCase{"UnknownKey", "colour", "blue", true, 0, nullptr, nullptr, 750, false},
        PrivateCase{"NullKey", nullptr, "x", true, STTE_ERROR_INVALID_PARAMETER, nullptr, nullptr,
                    750, false},
        PrivateCase{"NullData", "server", nullptr, true, STTE_ERROR_INVALID_PARAMETER, nullptr,
                    nullptr, 750, false},
        PrivateCase{"ServerWithoutWrapper", "server", "qa", false, kInvalidState, nullptr,
                    nullptr, 0, false},
        PrivateCase{"EpdWithoutWrapper", "epd", "10", false, kInvalidState, nullptr, nullptr, 0,
                    false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EngineTest, ServerOverrideIsReplacedByALaterOne) {
  ASSERT_EQ(0, zr9asr_set_private_data("server", "qa"));
  // A second server value replaces the first rather than being refused or appended.
  ASSERT_EQ(0, zr9asr_set_private_data("server", "host.example"));
  EXPECT_STREQ("host.example", Zr9instance->serverOverride());
}

TEST_F(EngineTest, GetPrivateDataAnswersOnlyVersion) {
  char* answer = nullptr;
  // "version" is the one key that produces an answer.
  ASSERT_EQ(0, zr9asr_get_private_data("version", &answer));
  ASSERT_NE(nullptr, answer);
  EXPECT_STREQ("1.0", answer);
  char* second = nullptr;
  ASSERT_EQ(0, zr9asr_get_private_data("version", &second));
  // The two answers are separate allocations released with free, so each call hands out its own
  // copy.
  EXPECT_NE(answer, second);  // a new copy each time, the caller's to free
  std::free(answer);
  std::free(second);

  // For another key the call returns 0 and leaves the output pointer as it was; the sentinel
  // address proves nothing was written.
  char sentinel = 0;
  char* untouched = &sentinel;
  EXPECT_EQ(0, zr9asr_get_private_data("server", &untouched));
  EXPECT_EQ(&sentinel, untouched);
  // A null key or null output pointer is refused before any lookup.
  EXPECT_EQ(STTE_ERROR_INVALID_PARAMETER, zr9asr_get_private_data(nullptr, &untouched));
  EXPECT_EQ(STTE_ERROR_INVALID_PARAMETER, zr9asr_get_private_data("version", nullptr));
}

// --- callbacks answered from fixed values -----------------------------------------------

bool CollectLanguage(const char* language, void* user_data) {
  // user_data carries the test's vector, so each visited language is appended in visiting order.
  static_cast<std::vector<std::string>*>(user_data)->push_back(language);
  return false;  // asks to stop; every language is still visited
}

TEST_F(EngineTest, SupportedLanguagesAreAllFifteenKeysInByteOrder) {
  std::vector<std::string> languages;
  EXPECT_EQ(0, zr9asr_foreach_supported_languages(CollectLanguage, &languages));
  // Fifteen codes sorted by byte value; for example "en_GB" comes before "en_US", and "zh_CN"
  // before "zh_HK".
  EXPECT_EQ((std::vector<std::string>{"de_DE", "en_GB", "en_US", "es_ES", "es_US", "fr_FR",
                                      "it_IT", "ja_JP", "ko_KR", "pt_BR", "ru_RU", "zh_CN",
                                      "zh_HK", "zh_SG", "zh_TW"}),
            languages);
  // A null callback is refused with invalid parameter.
  EXPECT_EQ(STTE_ERROR_INVALID_PARAMETER, zr9asr_foreach_supported_languages(nullptr, nullptr));
  // With the wrapper gone, listing languages, silence detection and language validation all report
  // invalid state.
  RemoveWrapper();
  EXPECT_EQ(kInvalidState, zr9asr_foreach_supported_languages(CollectLanguage, &languages));
  EXPECT_EQ(kInvalidState, zr9asr_set_silence_detection(true));
  bool valid = true;
  EXPECT_EQ(kInvalidState, zr9asr_is_valid_language("en_US", &valid));
}

TEST_F(EngineTest, FixedAnswersOfTheTable) {
  stte_request_callback_s table;
  // The engine fills a caller-provided table; version 1 is the table layout it reports.
  zr9asr_fill_callback_table(&table);
  EXPECT_EQ(1, table.version);

  char *id = nullptr, *name = nullptr, *setting = nullptr;
  bool network = false;
  // The three strings come back as allocations the caller frees, and network use is reported as
  // needed.
  ASSERT_EQ(0, table.get_info(&id, &name, &setting, &network));
  EXPECT_STREQ("4FAF79CF-FE69-40E0-AE11-69369F6DA743", id);
  EXPECT_STREQ("Zr9 ASR", name);
  EXPECT_STREQ("libzr9asr.so", setting);
  EXPECT_TRUE(network);
  std::free(id);
  std::free(name);
  std::free(setting);

  // The outputs start at values different from the expected ones, so the assertions prove they
  // were written.
  stte_audio_type_e type = STTE_AUDIO_TYPE_PCM_U8;
  int rate = 0, channels = 0;
  ASSERT_EQ(0, table.get_audio_format(&type, &rate, &channels));
  EXPECT_EQ(STTE_AUDIO_TYPE_PCM_S16_LE, type);
  EXPECT_EQ(16000, rate);
  EXPECT_EQ(1, channels);
  // A null rate pointer is refused.
  EXPECT_EQ(STTE_ERROR_INVALID_PARAMETER, table.get_audio_format(&type, nullptr, &channels));

  EXPECT_TRUE(table.support_silence());
  EXPECT_FALSE(table.need_app_credential());
  bool agreed = false;
  // Agreement is reported for any application id, so no consent check happens here.
  EXPECT_EQ(0, table.check_app_agreed("any.app", &agreed));
  EXPECT_TRUE(agreed);
  EXPECT_EQ(STTE_ERROR_INVALID_PARAMETER, table.check_app_agreed("any.app", nullptr));

  EXPECT_EQ(0, table.set_silence_detection(true));
  // The table's silence callback reaches the wrapper's setting.
  EXPECT_TRUE(Zr9instance->silenceDetection());
}

TEST_F(EngineTest, RecognitionTypesAreTheSixExactTexts) {
  // Exactly six texts are supported. A trailing space, a lower-case variant, a bare prefix and the
  // empty string are all answered with false, still returning 0.
  const std::pair<const char*, bool> cases[] = {
      {"stt.recognition.type.FREE", true},      {"stt.recognition.type.SEARCH", true},
      {"stt.recognition.type.WEB_SEARCH", true}, {"stt.recognition.type.MAP", true},
      {"stt.recognition.type.FREE.PARTIAL", true}, {"stt.recognition.type.VOICEMEMO", true},
      {"stt.recognition.type.FREE ", false},    {"stt.recognition.type.free", false},
      {"stt.recognition.type", false},          {"", false}};
  for (const auto& c : cases) {
    // Seeded with the opposite of the expectation, so an output left unwritten fails the check.
    bool supported = !c.second;
    EXPECT_EQ(0, zr9asr_support_recognition_type(c.first, &supported)) << c.first;
    EXPECT_EQ(c.second, supported) << "'" << c.first << "'";
  }
  // A null output pointer is the only refusal here.
  EXPECT_EQ(STTE_ERROR_INVALID_PARAMETER,
            zr9asr_support_recognition_type("stt.recognition.type.FREE", nullptr));
}

TEST_F(EngineTest, ValidLanguageUsesTheLocaleTable) {
  // Both "_" and "-" separators are accepted with a lower-case language and an upper-case region.
  // Other casings, a bare language and an extra suffix are refused.
  const std::pair<const char*, bool> cases[] = {
      {"en_US", true}, {"en-GB", true},  {"zh-HK", true}, {"en_us", false},
      {"EN_US", false}, {"en-us", false}, {"en", false},   {"en_US_x", false}};
  for (const auto& c : cases) {
    // Seeded with the opposite answer, as above.
    bool valid = !c.second;
    EXPECT_EQ(0, zr9asr_is_valid_language(c.first, &valid));
    EXPECT_EQ(c.second, valid) << c.first;
  }
}

// --- the consent application -------------------------------------------------------------

TEST_F(EngineTest, ConsentLaunchNamesTheAppAndReportsTheLaunchResult) {
  // Consent is reported as already given for the client.
  EXPECT_TRUE(zr9asr_tos_check_agreed("client.app"));
  // With the fake's default launch result the launch succeeds.
  EXPECT_TRUE(zr9asr_tos_launch_app("client.app"));
  // A rejected launch makes the call return false and write an error line.
  app_control_testing::SetLaunchResult(APP_CONTROL_ERROR_LAUNCH_REJECTED);
  EXPECT_FALSE(zr9asr_tos_launch_app("other.app"));
  EXPECT_TRUE(dlog_testing::Contains("Launching ToS app failed"));

  // Both launches are recorded, the rejected one included.
  auto launches = app_control_testing::Launches();
  ASSERT_EQ(2u, launches.size());
  EXPECT_EQ("com.orvane.voice-tos-app", launches[0].app_id);
  // The client's app id travels to the consent app as the "appid" extra.
  EXPECT_EQ((std::map<std::string, std::string>{{"appid", "client.app"}}),
            launches[0].extra_data);
  // The engine's own reply callback is attached to the launch.
  EXPECT_EQ(zr9asr_tos_app_cb, launches[0].callback);
  // No app-control handle outlives either launch, whether it succeeded or was rejected.
  EXPECT_EQ(0, app_control_testing::LiveCount());  // destroyed on both paths
  app_control_testing::ReplyToLastLaunch(APP_CONTROL_RESULT_SUCCEEDED);  // only logs
}

// --- file start --------------------------------------------------------------------------

class StartFileTest : public EngineTest {
 protected:
  // The bytes are i & 0xff, a repeating 0..255 ramp, so the joined audio can be compared by
  // length. The name depends only on the process id, so each call rewrites and truncates the same
  // file.
  std::string WriteFile(size_t bytes) {
    std::string path = (std::filesystem::temp_directory_path() /
                        ("stt_start_file_" + std::to_string(::getpid()) + ".pcm"))
                           .string();
    std::ofstream out(path, std::ios::binary);
    for (size_t i = 0; i < bytes; ++i) out.put(static_cast<char>(i & 0xff));
    // Recorded for deletion; repeated paths are simply removed more than once.
    paths_.push_back(path);
    return path;
  }
  void TearDown() override {
    // Files are removed before the base fixture tears down the engine.
    for (const auto& p : paths_) std::remove(p.c_str());
    EngineTest::TearDown();
  }
  std::vector<std::string> paths_;
};

TEST_F(StartFileTest, SendsBlocksOf640UntilAReadFindsTheEnd) {
  // Worked splits: 1300 bytes gives 640, 640, then 20. 1280 bytes gives 640, 640, then an empty
  // block, because the end is seen only by a read returning 0. An empty file gives one empty
  // block.
  const std::pair<size_t, std::vector<size_t>> cases[] = {
      {1300, {640, 640, 20}}, {1280, {640, 640, 0}}, {0, {0}}};
  for (const auto& c : cases) {
    // Each case is judged on its own recognizer calls.
    recognizer_->clear();
    const std::string path = WriteFile(c.first);
    ASSERT_EQ(0, zr9asr_start_file("en_US", kTypes[kFree], path.c_str(),
                                   STTE_AUDIO_TYPE_PCM_S16_LE, 16000, nullptr));
    std::vector<size_t> blocks;
    std::vector<std::string> names = recognizer_->names();
    // Besides the listener and listening calls, at least one audio block and the closing stop are
    // expected.
    ASSERT_GE(names.size(), 3u);
    // Listening starts second, after the listener is set.
    EXPECT_EQ("startListening", names[1]);
    // The file start ends by stopping the recognizer itself.
    EXPECT_EQ("stopListening", names.back());
    std::string joined;
    for (const auto& call : recognizer_->calls())
      if (call.name == "sendAudio") {
        blocks.push_back(call.audio.size());
        joined += call.audio;
      }
    // Block sizes in send order, with the empty final block included.
    EXPECT_EQ(c.second, blocks) << c.first;
    // Together the blocks carry exactly the file's length.
    EXPECT_EQ(c.first, joined.size());
  }
  // No case sent a notice to the assistant service.
  EXPECT_TRUE(message_port_testing::Sent().empty());  // no notice
}

TEST_F(StartFileTest, RefusesAMissingFileAndAnUnknownType) {
  // An unopenable file fails as an operation error.
  EXPECT_EQ(STTE_ERROR_OPERATION_FAILED,
            zr9asr_start_file("en_US", kTypes[kFree], "/nonexistent/x.pcm",
                              STTE_AUDIO_TYPE_PCM_S16_LE, 16000, nullptr));
  const std::string path = WriteFile(10);
  // The type is checked, with the same case-sensitive rule as start.
  EXPECT_EQ(STTE_ERROR_INVALID_PARAMETER,
            zr9asr_start_file("en_US", kTypes[2], path.c_str(), STTE_AUDIO_TYPE_PCM_S16_LE,
                              16000, nullptr));
  // Neither refusal reached the recognizer.
  EXPECT_TRUE(recognizer_->names().empty());
  // The language is not checked: a bad one fails configuration, and without a
  // recognizer the file start reports invalid state.
  EXPECT_EQ(kInvalidState, zr9asr_start_file("xx_XX", kTypes[kFree], path.c_str(),
                                             STTE_AUDIO_TYPE_PCM_S16_LE, 16000, nullptr));
}

TEST_F(EngineTest, StartExSkipsNoticeAndTestMode) {
  message_port_testing::SetRemotePortExists(true);
  g_stt_verification = true;
  // Unlike start, start_ex ignores the test-mode flag, yet it still refuses an unknown language.
  EXPECT_EQ(kInvalidLanguage, zr9asr_start_ex("xx_XX", kTypes[kFree], "", nullptr));
  EXPECT_EQ(0, zr9asr_start_ex("en_US", kTypes[kFree], "", nullptr));
  // The recognizer starts even though test mode is on.
  EXPECT_EQ(kStarted, recognizer_->names());
  // No notice is sent although the remote port exists.
  EXPECT_TRUE(message_port_testing::Sent().empty());
}

// --- log lines ---------------------------------------------------------------------------

// One line the service must write: under the tag "ZR9ASR", at `priority`,
// "FILE: FUNCTION(LINE) > : " then the text and a line feed.
struct LogCase {
  const char* name;
  // Run first; the test then searches the log lines it produced.
  std::function<void()> action;
  int priority;
  const char* file;
  const char* function;
  const char* text;
};

void PrintTo(const LogCase& c, std::ostream* os) { *os << c.name; }

class LogLineTest : public EngineTest, public ::testing::WithParamInterface<LogCase> {};

// True when `line` is "FILE: FUNCTION(DIGITS) > : TEXT\n".
bool IsLine(const std::string& line, const LogCase& c) {
  // For file "a.cpp", function "f" and text "x", head is "a.cpp: f(" and tail is ") > : x\n", so
  // "a.cpp: f(12) > : x\n" matches.
  const std::string head = std::string(c.file) + ": " + c.function + "(";
  const std::string tail = std::string(") > : ") + c.text + "\n";
  // The +1 demands at least one character between head and tail, so an empty line number does not
  // match.
  if (line.size() < head.size() + tail.size() + 1 || line.compare(0, head.size(), head) != 0 ||
      line.compare(line.size() - tail.size(), tail.size(), tail) != 0)
    return false;
  // Everything between head and tail must be decimal digits.
  const std::string number = line.substr(head.size(), line.size() - head.size() - tail.size());
  return std::all_of(number.begin(), number.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
}

TEST_P(LogLineTest, WritesTheLineWithTagPrefixAndPriority) {
  const LogCase& c = GetParam();
  c.action();
  std::vector<std::string> seen;
  bool found = false;
  for (const auto& line : dlog_testing::LinesWithTag("ZR9ASR")) {
    // Every line under the tag is kept, with its priority, so a failure shows what was written
    // instead.
    seen.push_back(std::to_string(line.priority) + " " + line.text);
    // Both the text pattern and the priority must match on the same line.
    if (IsLine(line.text, c) && line.priority == c.priority) found = true;
  }
  EXPECT_TRUE(found) << "missing " << c.priority << " " << c.function << ": " << c.text
                     << "\nseen:\n"
                     << ::testing::PrintToString(seen);
}

// The return value is ignored; the call is made only for the lines it logs.
void StartEnUs() { zr9asr_start("en_US", "stt.recognition.type.FREE", nullptr, nullptr, nullptr); }

// Rows pin exact texts, including spacing. The recording-data end line keeps a trailing space.
// StartWithoutWrapper writes the end line at error rather than debug priority. TestModeRun comes
// from a separate test-mode routine. The rejected consent launch puts the fake's numeric result in
// its text.
INSTANTIATE_TEST_SUITE_P(
    Cases, LogLineTest,
    ::testing::Values(
        LogCase{"StartEntry", [] { StartEnUs(); }, DLOG_DEBUG, "stt_engine.cpp", "zr9asr_start",
                "====== zr9asr_start======"},
        LogCase{"StartExit", [] { StartEnUs(); }, DLOG_DEBUG, "stt_engine.cpp", "zr9asr_start",
                "====== END of zr9asr_start ======"},
        LogCase{"StartWithoutWrapper",
                [] {
                  // The lambdas cannot call fixture members, so the global wrapper is deleted and
                  // nulled directly to reproduce a missing wrapper.
                  delete Zr9instance;
                  Zr9instance = nullptr;
                  StartEnUs();
                },
                DLOG_ERROR, "stt_engine.cpp", "zr9asr_start", "====== END of zr9asr_start ======"},
        LogCase{"UnsupportedType",
                [] { zr9asr_start("en_US", "stt.recognition.type.free", nullptr, nullptr, nullptr); },
                DLOG_ERROR, "stt_engine.cpp", "zr9asr_start",
                "Not supported type (stt.recognition.type.free)"},
        LogCase{"UnsupportedLanguageOfStartEx",
                [] { zr9asr_start_ex("en_us", "stt.recognition.type.FREE", "", nullptr); },
                DLOG_ERROR, "stt_engine.cpp", "zr9asr_start_ex", "Not supported language (en_us)"},
        LogCase{"TestModeStart",
                [] {
                  // The global flag is set from inside the action, just before the call whose
                  // test-mode line is expected.
                  g_stt_verification = true;
                  StartEnUs();
                },
                DLOG_INFO, "stt_engine.cpp", "zr9asr_start",
                "Skip Starting. This is Test procedure. (1)"},
        LogCase{"TestModeRun",
                [] {
                  g_stt_verification = true;
                  StartEnUs();
                },
                DLOG_INFO, "stt_engine_test_mode.cpp", "stt_test_mode_start",
                "Start engine by test mode (en_US / stt.recognition.type.FREE)"},
        LogCase{"TestModeRecordingData",
                [] {
                  g_stt_verification = true;
                  // Two bytes of data are passed; only the skip line under test mode is checked.
                  zr9asr_set_recording_data("ab", 2);
                },
                DLOG_INFO, "stt_engine.cpp", "zr9asr_set_recording_data",
                "Skip recording data. This is Test procedure. (1)"},
        LogCase{"TestModeStop",
                [] {
                  g_stt_verification = true;
                  zr9asr_stop();
                },
                DLOG_INFO, "stt_engine.cpp", "zr9asr_stop",
                "Skip stopping. This is Test procedure. (1)"},
        LogCase{"TestModeCancel",
                [] {
                  g_stt_verification = true;
                  zr9asr_cancel();
                },
                DLOG_INFO, "stt_engine.cpp", "zr9asr_cancel",
                "Skip Canceling. This is Test procedure. (1)"},
        LogCase{"RecordingDataWithoutWrapper",
                [] {
                  delete Zr9instance;
                  Zr9instance = nullptr;
                  zr9asr_set_recording_data("ab", 2);
                },
                DLOG_ERROR, "stt_engine.cpp", "zr9asr_set_recording_data",
                "====== END of zr9asr_set_recording_data ====== "},
        LogCase{"CancelWithoutWrapper",
                [] {
                  delete Zr9instance;
                  Zr9instance = nullptr;
                  zr9asr_cancel();
                },
                DLOG_ERROR, "stt_engine.cpp", "zr9asr_cancel", "====== END of zr9asr_cancel ======"},
        LogCase{"PortAbsent", [] { StartEnUs(); }, DLOG_ERROR, "stt_engine.cpp", "zr9asr_start",
                "message port check remote port error"},
        LogCase{"PortCheckFails",
                [] {
                  // The negative check result is expected to appear in the line logged by the
                  // port-check helper.
                  message_port_testing::SetCheckResult(-5);
                  StartEnUs();
                },
                DLOG_ERROR, "stt_engine.cpp", "check_remote_port",
                "message_port_check_remote_port error: -5"},
        LogCase{"PortChecked",
                [] {
                  message_port_testing::SetRemotePortExists(true);
                  // With the port present, the check line reports the fake's answer.
                  StartEnUs();
                },
                DLOG_DEBUG, "stt_engine.cpp", "check_remote_port",
                "message_port_check_remote_port: 1"},
        LogCase{"NoticeSent",
                [] {
                  message_port_testing::SetRemotePortExists(true);
                  StartEnUs();
                  // The stop sends the "start" notice, whose success line is logged by the stop.
                  zr9asr_stop();
                },
                DLOG_DEBUG, "stt_engine.cpp", "zr9asr_stop", "Send message done"},
        LogCase{"NoticeSendFails",
                [] {
                  message_port_testing::SetRemotePortExists(true);
                  // A failing send during start is expected to log this line at error priority.
                  message_port_testing::SetSendResult(-5);
                  StartEnUs();
                },
                DLOG_ERROR, "stt_engine.cpp", "zr9asr_start",
                "message_port_check_remote_port error: -5"},
        LogCase{"PrivateData", [] { zr9asr_set_private_data("epd", "1750"); }, DLOG_DEBUG,
                "stt_engine.cpp", "zr9asr_set_private_data",
                "--- set_private_data: key(epd), data(1750)"},
        LogCase{"WordTimingMismatch",
                [] {
                  // strdup provides a writable heap string for the result text. The input is built
                  // so that the two counts the function compares come out as 2 and 1, which the
                  // end line reports.
                  zr9asr_foreach_result_time(strdup("1_to_2 2_to_3 st:res:txt w"),
                                             [](int, stte_result_time_event_e, const char*, long,
                                                long, void*) { return true; },
                                             nullptr);
                },
                DLOG_ERROR, "stt_engine.cpp", "zr9asr_foreach_result_time",
                "====== END of zr9asr_foreach_result_time ====== ITN size = 2 result text size = "
                "1"},
        LogCase{"ConsentLaunchRefused",
                [] {
                  // The rejection makes the launch log its failure together with the numeric
                  // result.
                  app_control_testing::SetLaunchResult(APP_CONTROL_ERROR_LAUNCH_REJECTED);
                  zr9asr_tos_launch_app("client.app");
                },
                DLOG_ERROR, "stt_engine.cpp", "zr9asr_tos_launch_app",
                "Launching ToS app failed (-3)"}),
    [](const auto& info) { return std::string(info.param.name); });

// The wrapper logs through the recognition library's SHL_Log, which writes
// every line unchanged at the given priority under the library's own tag
// (the tag the wrapper passes is not used).
TEST_F(EngineTest, WrapperLinesGoOutThroughTheLibraryLogAtInfo) {
  // Clears earlier lines so only this test's output is searched.
  dlog_testing::Clear();
  // A proxy is configured so the wrapper's configuration includes it in a line.
  connection_testing::SetProxy(std::string("192.0.2.7:3128"));
  // The wrapper is configured directly with a hyphenated locale, bypassing start.
  ASSERT_EQ(0, Zr9instance->configureASR("en-US", "stt.recognition.type.FREE", nullptr));
  // Drives one listener event so its line is produced too.
  recognizer_->listener()->onBeginningOfSpeech();
  const std::vector<std::string> expected = {
      "Zr9asrWrapper::configureASR() : en-US - stt.recognition.type.FREE",
      "Zr9asrWrapper::toTalvixLocale() begin : en-US ",
      "Zr9asrWrapper::toTalvixLocale() end : en-US ",
      "Debug mode: Set EPD(750)",
      "Zr9asrWrapper::onBeginningOfSpeech()"};
  const auto lines = dlog_testing::Lines();
  // Each expected line must exist and carry info priority and the library's tag, not "ZR9ASR".
  for (const std::string& text : expected) {
    auto it = std::find_if(lines.begin(), lines.end(),
                           [&](const dlog_testing::Line& l) { return l.text == text; });
    ASSERT_NE(lines.end(), it) << text;
    EXPECT_EQ(DLOG_INFO, it->priority) << text;
    EXPECT_EQ("QuilloClientAsr_1.6.10", it->tag) << text;
  }
  // The web-proxy line of the configuration is among them.
  EXPECT_TRUE(dlog_testing::Contains("192.0.2.7"));
}

// --- start-up ------------------------------------------------------------------------------

TEST_F(EngineTest, MainRegistersTheTableAndRunsTheMainLoop) {
  // Prepares the runtime directory before main runs.
  EnsureRuntimeDir();
  service_app_testing::Reset();
  // The hook exits the service loop as soon as it starts, so main returns instead of blocking.
  service_app_testing::SetLoopStartHook([] { service_app_exit(); });
  // Writable arrays, because main takes a char** argument vector.
  char arg0[] = "org.nerova.stt-engine-default";
  char* argv[] = {arg0, nullptr};
  EXPECT_EQ(0, zr9asr_main(1, argv));

  // The fake engine framework keeps the table handed to it at registration.
  const stte_request_callback_s* table = stte_testing::Engine();
  ASSERT_NE(nullptr, table);
  EXPECT_EQ(1, table->version);
  EXPECT_EQ(zr9asr_start, table->start);
  EXPECT_EQ(zr9asr_foreach_result_time, table->foreach_result_time);
  EXPECT_EQ(zr9asr_need_app_credential, table->need_app_credential);
  EXPECT_EQ(zr9asr_set_private_data, stte_testing::PrivateDataSetCallback());
  EXPECT_EQ(zr9asr_get_private_data, stte_testing::PrivateDataRequestedCallback());
  // Handlers are added for these four events in this order.
  EXPECT_EQ((std::vector<app_event_type_e>{APP_EVENT_LOW_BATTERY, APP_EVENT_LOW_MEMORY,
                                           APP_EVENT_LANGUAGE_CHANGED,
                                           APP_EVENT_REGION_FORMAT_CHANGED}),
            service_app_testing::EventTypes());
  // The fake's loop runs the create callback and, after the exit, the terminate callback.
  EXPECT_EQ((std::vector<std::string>{"create", "terminate"}),
            service_app_testing::LifecycleCalls());
  // Clears the fake's recorded state so later tests start empty.
  service_app_testing::Reset();
}

TEST_F(EngineTest, MainEndsWithMinusOneWhenRegistrationFails) {
  service_app_testing::Reset();
  // Makes the framework's main report failure.
  stte_testing::SetMainResult(-1);
  char arg0[] = "org.nerova.stt-engine-default";
  char* argv[] = {arg0, nullptr};
  // The failure is passed on as main's -1.
  EXPECT_EQ(-1, zr9asr_main(1, argv));
  // The service loop never ran, so no lifecycle callback was made.
  EXPECT_TRUE(service_app_testing::LifecycleCalls().empty());
  // The private-data callbacks were registered before the framework was asked.
  EXPECT_EQ(zr9asr_set_private_data, stte_testing::PrivateDataSetCallback());
}

}  // namespace
}  // namespace stt_engine_test
