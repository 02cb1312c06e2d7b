// Result delivery to the framework (texts, result-time text and the word
// timings it yields), the word-timing callback itself, speech events and errors.
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <thread>

#include "engine_fixture.h"

namespace stte_testing {

bool operator==(const WordTiming& a, const WordTiming& b) {
  return a.index == b.index && a.event == b.event && a.word == b.word && a.start == b.start &&
         a.end == b.end;
}

std::ostream& operator<<(std::ostream& os, const WordTiming& w) {
  return os << "{" << w.index << "," << w.event << "," << w.word << "," << w.start << ","
            << w.end << "}";
}

}  // namespace stte_testing

namespace stt_engine_test {
namespace {

using Map = std::map<std::string, std::string>;
using stte_testing::WordTiming;

// Each delivery result must carry this exact type string, whether its event is partial or final.
constexpr char kType[] = "stt.recognition.type.FREE.PARTIAL";

// count and texts are what the framework receives; time_info is the expected result-time text, or
// nullopt when none is sent; time_result is what parsing it returns; words is what that parse
// reports.
struct DeliveryCase {
  const char* name;
  const char* language;
  bool final_result;
  Map map;
  int count;
  std::vector<std::string> texts;
  std::optional<std::string> time_info;
  int time_result;
  std::vector<WordTiming> words;
};

// Makes gtest print a case by its name rather than dumping the struct's bytes.
void PrintTo(const DeliveryCase& c, std::ostream* os) { *os << c.name; }

class DeliveryTest : public EngineTest, public ::testing::WithParamInterface<DeliveryCase> {};

TEST_P(DeliveryTest, SendsTheTextAndAResultTimeTextThatYieldsTheWordTimings) {
  const DeliveryCase& c = GetParam();
  int user_data = 0;
  // configureASR asks the fixture's factory for the fake and installs the wrapper's listener on
  // it, so listener() is set from here on.
  ASSERT_EQ(0, Zr9instance->configureASR(c.language, kType, &user_data));
  // A final result is expected with event 0 and a partial with event 1.
  if (c.final_result)
    recognizer_->listener()->onResults(c.map);
  else
    recognizer_->listener()->onPartialResults(c.map);

  auto results = stte_testing::Results();
  // Each listener call delivers its result synchronously, so exactly one must be recorded.
  ASSERT_EQ(1u, results.size());
  const auto& r = results[0];
  EXPECT_EQ(c.final_result ? 0 : 1, r.event);
  EXPECT_EQ(kType, r.type);
  EXPECT_EQ(c.count, r.count);
  EXPECT_EQ(c.texts, r.texts);
  EXPECT_TRUE(r.message_is_null);
  EXPECT_EQ(&user_data, r.user_data);
  // Only the presence flag is always compared; the text and parse result are checked just when a
  // result-time text is expected.
  ASSERT_EQ(c.time_info.has_value(), r.has_time_info);
  if (c.time_info) {
    EXPECT_EQ(*c.time_info, r.time_info);
    EXPECT_EQ(c.time_result, r.time_info_result);
  }
  EXPECT_EQ(c.words, r.words);
}

// A result-time text whose timing count differs from its word count parses to this error and
// yields no words. For example, "0_to_5 st:res:txt " has one timing and no word.
constexpr int kMismatch = STTE_ERROR_INVALID_STATE;

// Word events are 0 for the first word, 1 for a middle one and 2 for the last, and a lone word
// counts as last. For TwoWordsFinal, "0_to_400 400_to_900" plus "hello world" gives
// {1,0,hello,0,400} and {2,2,world,400,900}. Tokens replace the utterance in the result-time text
// for ja_JP and the zh locales. They fill the texts only when there is no utterance, and empty
// tokens empty the result there, while en_US ignores them and ko_KR never uses them.
INSTANTIATE_TEST_SUITE_P(
    Cases, DeliveryTest,
    ::testing::Values(
        DeliveryCase{"TwoWordsFinal", "en_US", true,
                     {{"itn", "0_to_400 400_to_900"}, {"utterance", "hello world"},
                      {"startSeqNum", "3"}},
                     1, {"hello world"}, "0_to_400 400_to_900 st:res:txt hello world", 0,
                     {{1, 0, "hello", 0, 400}, {2, 2, "world", 400, 900}}},
        DeliveryCase{"Partial", "en_US", false,
                     {{"itn", "0_to_10 10_to_20 20_to_30"}, {"utterance", "a b c"}}, 1, {"a b c"},
                     "0_to_10 10_to_20 20_to_30 st:res:txt a b c", 0,
                     {{1, 0, "a", 0, 10}, {2, 1, "b", 10, 20}, {3, 2, "c", 20, 30}}},
        DeliveryCase{"NoTimings", "en_US", true, {{"utterance", "hello"}}, 1, {"hello"},
                     std::nullopt, 0, {}},
        DeliveryCase{"EmptyTimingsAreNoTimings", "en_US", true,
                     {{"itn", ""}, {"utterance", "hello"}}, 1, {"hello"}, std::nullopt, 0, {}},
        DeliveryCase{"OneWordIsTheLast", "en_GB", true, {{"itn", "5_to_9"}, {"utterance", "yes"}},
                     1, {"yes"}, "5_to_9 st:res:txt yes", 0, {{1, 2, "yes", 5, 9}}},
        DeliveryCase{"JapaneseUsesTokensForTheWords", "ja_JP", true,
                     {{"itn", "0_to_1 1_to_2 2_to_3"},
                      {"utterance", "\xE4\xBB\x8A\xE6\x97\xA5\xE3\x81\xAF"},
                      {"utterancetoken", "\xE4\xBB\x8A \xE6\x97\xA5 \xE3\x81\xAF"}},
                     1, {"\xE4\xBB\x8A\xE6\x97\xA5\xE3\x81\xAF"},
                     "0_to_1 1_to_2 2_to_3 st:res:txt \xE4\xBB\x8A \xE6\x97\xA5 \xE3\x81\xAF", 0,
                     {{1, 0, "\xE4\xBB\x8A", 0, 1},
                      {2, 1, "\xE6\x97\xA5", 1, 2},
                      {3, 2, "\xE3\x81\xAF", 2, 3}}},
        DeliveryCase{"ChineseTokensWithoutUtterance", "zh_TW", true,
                     {{"itn", "0_to_1 1_to_2"}, {"utterancetoken", "x y"}}, 1, {"x y"},
                     "0_to_1 1_to_2 st:res:txt x y", 0, {{1, 0, "x", 0, 1}, {2, 2, "y", 1, 2}}},
        DeliveryCase{"EmptyTokensEmptyTheResult", "zh_CN", true,
                     {{"itn", "0_to_1"}, {"utterance", "z"}, {"utterancetoken", ""}}, 0, {},
                     "0_to_1 st:res:txt ", kMismatch, {}},
        DeliveryCase{"SingaporeAndHongKongUseTokens", "zh_SG", true,
                     {{"itn", "0_to_1 1_to_2"}, {"utterance", "pq"}, {"utterancetoken", "p q"}},
                     1, {"pq"}, "0_to_1 1_to_2 st:res:txt p q", 0,
                     {{1, 0, "p", 0, 1}, {2, 2, "q", 1, 2}}},
        DeliveryCase{"HongKong", "zh_HK", false,
                     {{"itn", "0_to_1 1_to_2"}, {"utterance", "pq"}, {"utterancetoken", "p q"}},
                     1, {"pq"}, "0_to_1 1_to_2 st:res:txt p q", 0,
                     {{1, 0, "p", 0, 1}, {2, 2, "q", 1, 2}}},
        DeliveryCase{"EnglishIgnoresEmptyTokens", "en_US", true,
                     {{"itn", "0_to_7"}, {"utterance", "hi"}, {"utterancetoken", ""}}, 1, {"hi"},
                     "0_to_7 st:res:txt hi", 0, {{1, 2, "hi", 0, 7}}},
        DeliveryCase{"KoreanNeverUsesTokens", "ko_KR", true,
                     {{"itn", "0_to_3 3_to_6"}, {"utterance", "ab cd"}, {"utterancetoken", "a b c d"}},
                     1, {"ab cd"}, "0_to_3 3_to_6 st:res:txt ab cd", 0,
                     {{1, 0, "ab", 0, 3}, {2, 2, "cd", 3, 6}}},
        DeliveryCase{"EmptyUtterance", "en_US", true, {{"itn", "0_to_5"}, {"utterance", ""}}, 0,
                     {}, "0_to_5 st:res:txt ", kMismatch, {}},
        DeliveryCase{"NoTextAtAll", "en_US", true, {{"itn", "0_to_5"}}, 0, {},
                     "0_to_5 st:res:txt ", kMismatch, {}},
        DeliveryCase{"EmptyMap", "en_US", false, {}, 0, {}, std::nullopt, 0, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// --- the word-timing callback --------------------------------------------------------------

bool Collect(int index, stte_result_time_event_e event, const char* text, long start, long end,
             void* user_data) {
  static_cast<std::vector<WordTiming>*>(user_data)->push_back({index, event, text, start, end});
  return false;  // asks to stop; every word is still reported
}

// One input text for the parser, the value it must return and the words it must report.
struct TimeCase {
  const char* text;
  int result;
  std::vector<WordTiming> words;
};

TEST(ForeachResultTimeTest, ParsesTimingsAndWordsAroundTheMarker) {
  // Spaces around tokens are skipped, and each timing is read with strtol on both sides of its
  // first and last "_". For example, "  5_x_7   st:res:txt   w  " gives start 5 and end 7 for its
  // one word.
  const TimeCase cases[] = {
      {"  5_x_7   st:res:txt   w  ", 0, {{1, 2, "w", 5, 7}}},
      {"12 st:res:txt w", 0, {{1, 2, "w", 12, 12}}},           // no "_": same number twice
      {"-3_to_+8 st:res:txt w", 0, {{1, 2, "w", -3, 8}}},      // signs as strtol reads them
      {"abc_to_x st:res:txt w", 0, {{1, 2, "w", 0, 0}}},       // no digits give 0
      {"1_a_b_9 st:res:txt w", 0, {{1, 2, "w", 1, 9}}},        // first and last "_"
      {"1_to_2 st:res:txt st:res:txt w", 0, {{1, 2, "w", 1, 2}}},  // every marker dropped
      {"1_to_2 2_to_3 st:res:txt w", STTE_ERROR_INVALID_STATE, {}},
      {"1_to_2 st:res:txt", STTE_ERROR_INVALID_STATE, {}},
      {"", 0, {}},
  };
  for (const TimeCase& c : cases) {
    std::vector<WordTiming> words;
    // The text is passed as a fresh heap copy because the function releases it. The empty text
    // returns 0 and reports nothing.
    EXPECT_EQ(c.result, zr9asr_foreach_result_time(strdup(c.text), Collect, &words)) << c.text;
    EXPECT_EQ(c.words, words) << c.text;
  }
}

TEST(ForeachResultTimeTest, NullArgumentsAreRefusedAndAGivenTextIsStillReleased) {
  std::vector<WordTiming> words;
  // A null text is refused before any callback runs, so words stays empty.
  EXPECT_EQ(STTE_ERROR_INVALID_PARAMETER, zr9asr_foreach_result_time(nullptr, Collect, &words));
  // The text is released although no callback was given (a leak checker sees it otherwise).
  EXPECT_EQ(STTE_ERROR_INVALID_PARAMETER,
            zr9asr_foreach_result_time(strdup("0_to_1 st:res:txt w"), nullptr, nullptr));
  EXPECT_TRUE(words.empty());
}

// --- speech events and errors --------------------------------------------------------------

TEST_F(EngineTest, BeginningOfSpeechAlwaysEndOnlyWithSilenceDetection) {
  int user_data = 0;
  // Beginning of speech is always reported. End of speech is reported only once speech detection
  // is marked supported, so the expected statuses are begin, begin, end.
  ASSERT_EQ(0, Zr9instance->configureASR("en_US", kType, &user_data));
  RecognitionListener* listener = recognizer_->listener();
  listener->onBeginningOfSpeech();
  listener->onEndOfSpeech();
  // RMS, ready-for-speech and buffer callbacks must send nothing to the framework.
  listener->onRmsChanged(3.0f);
  listener->onReadyForSpeech({{"utterance", "x"}});
  listener->onBufferReceived(nullptr);
  Zr9instance->setSpeechDetectionSupported(true);
  listener->onBeginningOfSpeech();
  listener->onEndOfSpeech();

  auto statuses = stte_testing::SpeechStatuses();
  ASSERT_EQ(3u, statuses.size());
  EXPECT_EQ(STTE_SPEECH_STATUS_BEGINNING_POINT_DETECTED, statuses[0].status);
  EXPECT_EQ(STTE_SPEECH_STATUS_BEGINNING_POINT_DETECTED, statuses[1].status);
  EXPECT_EQ(STTE_SPEECH_STATUS_END_POINT_DETECTED, statuses[2].status);
  for (const auto& s : statuses) EXPECT_EQ(&user_data, s.user_data);
  EXPECT_TRUE(stte_testing::Results().empty());
  EXPECT_TRUE(stte_testing::Errors().empty());
}

TEST_F(EngineTest, ErrorsReachTheFrameworkAsOperationFailed) {
  ASSERT_EQ(0, Zr9instance->configureASR("en_US", kType, nullptr));
  RecognitionListener* listener = recognizer_->listener();
  // onError logs its message, while onErrorString only reports. Both reach the framework as
  // OPERATION_FAILED with the recognizer's text unchanged.
  listener->onError("Connection refused");
  EXPECT_TRUE(dlog_testing::Contains("Zr9asrWrapper::onError() : Connection refused"));
  const size_t lines = dlog_testing::Lines().size();
  listener->onErrorString("Deadline exceeded");
  EXPECT_EQ(lines, dlog_testing::Lines().size());  // only onError logs

  auto errors = stte_testing::Errors();
  ASSERT_EQ(2u, errors.size());
  EXPECT_EQ(STTE_ERROR_OPERATION_FAILED, errors[0].error);
  EXPECT_EQ("Connection refused", errors[0].message);
  EXPECT_EQ(STTE_ERROR_OPERATION_FAILED, errors[1].error);
  EXPECT_EQ("Deadline exceeded", errors[1].message);
  EXPECT_TRUE(stte_testing::Results().empty());  // the wrapper stops nothing itself
  // configureASR only installs the listener; neither error makes the wrapper stop or cancel the
  // recognizer.
  EXPECT_EQ((std::vector<std::string>{"setListener"}), recognizer_->names());
}

// A late callback of one recognition can overlap the next start: the listener
// reads the request the wrapper is rewriting (a ThreadSanitizer build reports
// the race when the fields are not guarded). Every result carries one of the
// two requests whole, never a mix.
TEST_F(EngineTest, LateCallbacksOverlappingANewStartSeeOneWholeRequest) {
  int first = 1, second = 2;
  ASSERT_EQ(0, Zr9instance->configureASR("ja_JP", kType, &first));
  RecognitionListener* listener = recognizer_->listener();
  std::atomic<bool> done{false};
  std::thread late([&] {
    for (int i = 0; i < 300 && !done; ++i) {
      // The timings use "_" without "to", which parses just as well because only the first and
      // last "_" matter.
      listener->onPartialResults({{"utterance", "ab"}, {"utterancetoken", "a b"}, {"itn", "0_1 1_2"}});
      listener->onEndOfSpeech();
    }
  });
  for (int i = 0; i < 300; ++i) {
    const bool even = i % 2 == 0;
    // Detection support flips too, so the late onEndOfSpeech reads a field that is being
    // rewritten.
    Zr9instance->setSpeechDetectionSupported(even);
    ASSERT_EQ(0, Zr9instance->configureASR(even ? "en_US" : "ja_JP",
                                           even ? "stt.recognition.type.FREE" : kType,
                                           even ? &second : &first));
  }
  done = true;
  late.join();
  for (const auto& r : stte_testing::Results()) {
    // Type and user data must come from the same request: the partial type pairs with &first and
    // the plain type with &second.
    EXPECT_TRUE((r.user_data == &first && r.type == kType) ||
                (r.user_data == &second && r.type == "stt.recognition.type.FREE"))
        << r.type;
    // The texts are always the utterance, since tokens only change the result-time text.
    EXPECT_EQ(std::vector<std::string>{"ab"}, r.texts);
  }
}

// The word-timing choice follows the request's locale: a result handed to the
// first request's user data (Japanese) carries the token text in its
// result-time text, one of the second's (English) the utterance. A late
// callback racing with starts that alternate the locale never pairs one
// request's user data with the other's locale.
TEST_F(EngineTest, LateCallbacksPairUserDataWithTheLocaleOfTheSameRequest) {
  int first = 1, second = 2;
  ASSERT_EQ(0, Zr9instance->configureASR("ja_JP", kType, &first));
  RecognitionListener* listener = recognizer_->listener();
  std::atomic<bool> done{false};
  std::atomic<int> delivered{0};
  std::thread late([&] {
    while (!done) {
      listener->onPartialResults({{"utterance", "ab"}, {"utterancetoken", "a b"}, {"itn", "0_1 1_2"}});
      ++delivered;
    }
  });
  // Runs at least 2000 reconfigurations and keeps going until the late thread has delivered 200
  // results, so the two threads overlap.
  for (int i = 0; i < 2000 || delivered < 200; ++i) {
    const bool even = i % 2 == 0;
    ASSERT_EQ(0, Zr9instance->configureASR(even ? "en_US" : "ja_JP", kType,
                                           even ? &second : &first));
  }
  done = true;
  late.join();
  const auto results = stte_testing::Results();
  ASSERT_FALSE(results.empty());
  int mixed = 0;
  for (const auto& r : results) {
    ASSERT_TRUE(r.has_time_info);
    // Japanese requests (&first) carry the token text "a b", English ones (&second) the utterance
    // "ab".
    const std::string expected = r.user_data == &first ? "0_1 1_2 st:res:txt a b"
                                                       : "0_1 1_2 st:res:txt ab";
    // Mismatches are counted rather than asserted one by one, so a failure reports how many of all
    // results were mixed.
    if (r.time_info != expected) ++mixed;
  }
  EXPECT_EQ(0, mixed) << "of " << results.size() << " results";
}

}  // namespace
}  // namespace stt_engine_test
