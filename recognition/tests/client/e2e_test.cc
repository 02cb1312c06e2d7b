// Whole recognitions of the recognition client against the loopback
// recognition service over TLS: modes, stream-instance switches at end
// points and at the session time limit, errors, cancel, re-creation and an
// untrusted server.
#include <gtest/gtest.h>

#include <atomic>
#include <ctime>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "AccessToken.h"
#include "bounded.h"
#include "caller_operations.h"
#include "Config.h"
#include "GrpcClientAsr.h"
#include "ISpeechRecognizer.h"
#include "SessionClock.h"
#include "dlog_testing.h"
#include "loopback_asr_server.h"
#include "recorder.h"
#include "silent_listener.h"
#include "test_audio.h"
#include "test_certificate.h"
#include "voice_activity_testing.h"
#include "wait_until.h"

namespace {

using loopback_asr::CallPlan;
using loopback_asr::CallRecord;
using loopback_asr::LoopbackAsrServer;
using loopback_asr::TestCertificate;
using loopback_asr::Trigger;
using ResultMap = std::map<std::string, std::string>;

// The upper bound for every wait on listener events or server calls in this file.
constexpr std::chrono::seconds kWait(20);

// One listener callback, in arrival order. result is set for partials and finals, text only for
// errors.
struct Event {
  enum Kind { kBegin, kEnd, kPartial, kFinal, kError } kind;
  ResultMap result;
  std::string text;
};

// Records each callback on whatever library thread raises it. The Recorder lets the test thread
// wait on the record and read it.
class Listener : public RecognitionListener {
 public:
  void onBeginningOfSpeech() override { Add({Event::kBegin, {}, {}}); }
  void onEndOfSpeech() override { Add({Event::kEnd, {}, {}}); }
  void onPartialResults(ResultMap r) override { Add({Event::kPartial, std::move(r), {}}); }
  void onResults(ResultMap r) override { Add({Event::kFinal, std::move(r), {}}); }
  void onError(std::string text) override { Add({Event::kError, {}, std::move(text)}); }

  // Counts are cumulative over the listener's life, so callers pass the count they already had
  // plus the number they expect.
  bool WaitForCount(Event::Kind kind, int count) {
    return events_.WaitFor([&](const std::vector<Event>& events) { return CountOf(events, kind) >= count; },
                           kWait);
  }
  int Count(Event::Kind kind) { return CountOf(events_.Items(), kind); }
  // Keeps arrival order across all the listed kinds, which tests use to check the order of
  // partials against finals.
  std::vector<Event> Of(std::initializer_list<Event::Kind> kinds) {
    std::vector<Event> out;
    for (const Event& e : events_.Items())
      for (Event::Kind k : kinds)
        if (e.kind == k) out.push_back(e);
    return out;
  }
  // Returns an empty map when no final has come.
  ResultMap LastFinal() {
    auto finals = Of({Event::kFinal});
    return finals.empty() ? ResultMap() : finals.back().result;
  }
  std::string FirstError() {
    auto errors = Of({Event::kError});
    return errors.empty() ? std::string() : errors.front().text;
  }

 private:
  void Add(Event e) { events_.Add(std::move(e)); }
  static int CountOf(const std::vector<Event>& events, Event::Kind kind) {
    int n = 0;
    for (const Event& e : events) n += e.kind == kind ? 1 : 0;
    return n;
  }
  Recorder<Event> events_;
};

// A fake clock for the session clock. Only its differences from the start value matter. It is
// atomic because the test thread moves it while recognition threads may read it.
std::atomic<std::time_t> gFakeNow{1000000};
std::time_t FakeNow() { return gFakeNow.load(); }

// Counts over every line logged since the last Clear.
int LogCount(const std::string& needle) {
  int n = 0;
  for (const auto& line : dlog_testing::Lines()) n += line.text.find(needle) != std::string::npos ? 1 : 0;
  return n;
}

// The four fields of a result map as the tests compare them: timing goes under "itn" and the
// instance start packets under "startSeqNum". The client adds a trailing space to each instance's
// timing, so callers pass, for example, "0_to_10 " for a server timing of "0_to_10".
ResultMap Result(const std::string& utterance, const std::string& itn, const std::string& seq) {
  return {{"itn", itn}, {"startSeqNum", seq}, {"utterance", utterance}, {"utterancetoken", utterance}};
}

class RecognitionEndToEndTest : public ::testing::Test {
 protected:
  // Two self-made certificates: cert_ for a server the client trusts, otherCert_ for one it does
  // not.
  static void SetUpTestSuite() {
    std::string error;
    cert_ = TestCertificate::Create(&error);
    ASSERT_TRUE(cert_) << error;
    otherCert_ = TestCertificate::Create(&error);
    ASSERT_TRUE(otherCert_) << error;
  }
  static void TearDownTestSuite() {
    cert_.reset();
    otherCert_.reset();
  }

  // A fresh server for every test. Looping tests call StartServer again, which replaces it, so
  // each case starts with no recorded calls.
  void SetUp() override {
    dlog_testing::Clear();
    voice_activity_testing::Reset();
    StartServer(*cert_);
  }
  // The recognizer is destroyed before the server goes. The listeners, being members, outlive that
  // destroy. The fake clock is removed last.
  void TearDown() override {
    if (recognizer_ != nullptr) recognizer_->destroy();
    recognizer_ = nullptr;
    server_.reset();
    session_clock::setNowFunction(nullptr);
  }

  // callWindowBytes is passed to the server as it is. One test narrows it, so that the client's
  // writes back up.
  void StartServer(const TestCertificate& cert, int callWindowBytes = 0) {
    loopback_asr::ServerOptions options;
    options.callWindowBytes = callWindowBytes;
    options.certPath = cert.certPath();
    options.keyPath = cert.keyPath();
    server_ = std::make_unique<LoopbackAsrServer>(options);
    std::string error;
    ASSERT_TRUE(server_->Start(&error)) << error;
  }

  // Encoding is always on, so the server sees Opus units it can count and decode. The trusted root
  // is cert_, so a server running on otherCert_ fails the handshake.
  Config MakeConfig(const std::string& type, bool detection = false, int epdMs = 750) {
    Config config;
    config.setLocale("en-US");
    config.setASRMode(type);
    config.setServerDetails("127.0.0.1", server_->port(), true, cert_->certPath(), "", 8080, false);
    config.setIsEncodingRequired(true);
    config.setIsSpeechDetectionRequired(detection);
    config.setEPDThresholdDuration(epdMs);
    return config;
  }

  // Calling it on a live recognizer is itself under test: the same object comes back, and a null
  // listener leaves the one set before in force.
  void Create(const Config& config, Listener* listener) {
    recognizer_ = createSpeechRecognizerObject(config);
    ASSERT_NE(recognizer_, nullptr);
    if (listener != nullptr) recognizer_->setListener(listener);
  }

  void Feed(const std::string& pattern) {
    for (auto& packet : test_audio::Packets(pattern))
      recognizer_->sendAudio(packet.data(), static_cast<unsigned>(packet.size()), false);
  }

  // The index is 1-based. An index past the recorded calls gives an empty record instead of
  // failing, so it can sit inside polling predicates.
  CallRecord Call(int index) {
    auto calls = server_->Calls();
    return calls.size() >= static_cast<size_t>(index) ? calls[static_cast<size_t>(index - 1)] : CallRecord();
  }

  // Runs one plain recognition of `pattern` and waits for its final.
  ResultMap Recognize(Listener* listener, const std::string& pattern) {
    // The final count is taken before starting, so the wait for one more ignores earlier finals.
    const int finals = listener->Count(Event::kFinal);
    recognizer_->startListening();
    Feed(pattern);
    recognizer_->stopListening();
    EXPECT_TRUE(listener->WaitForCount(Event::kFinal, finals + 1));
    return listener->LastFinal();
  }

  // Listeners live until the fixture ends, after the recognizer's destroy.
  Listener& NewListener() {
    // unique_ptr keeps each listener at a fixed address while the vector grows, since the
    // recognizer holds a raw pointer to it.
    listeners_.push_back(std::make_unique<Listener>());
    return *listeners_.back();
  }

  static std::unique_ptr<TestCertificate> cert_;
  static std::unique_ptr<TestCertificate> otherCert_;
  std::vector<std::unique_ptr<Listener>> listeners_;
  std::unique_ptr<LoopbackAsrServer> server_;
  ISpeechRecognizer* recognizer_ = nullptr;
};

std::unique_ptr<TestCertificate> RecognitionEndToEndTest::cert_;
std::unique_ptr<TestCertificate> RecognitionEndToEndTest::otherCert_;

CallPlan SimplePlan(const std::string& text, const std::string& timing) {
  CallPlan plan;
  plan.At(Trigger::kInit).Ready().At(Trigger::kEnd).Final(text, timing);
  return plan;
}

TEST_F(RecognitionEndToEndTest, OneInstanceByMode) {
  // Only the partial mode passes the partial after audio packet 2 on. In the other modes it does
  // not reach the listener.
  struct Case {
    const char* type;
    std::vector<ResultMap> partials;
  } cases[] = {
      {"stt.recognition.type.FREE", {}},
      {"stt.recognition.type.FREE.PARTIAL", {Result("hel", "0_to_20", "1")}},
      {"stt.recognition.type.VOICEMEMO", {}},
      {"stt.recognition.type.MAP", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    StartServer(*cert_);
    CallPlan plan;
    plan.At(Trigger::kInit).Ready()
        .At(Trigger::kAudio, 2).Partial("hel", "0_to_20")
        .At(Trigger::kEnd).Final("hello world", "0_to_52 52_to_80");
    server_->AddPlan(plan);
    Listener& listener = NewListener();
    Create(MakeConfig(c.type), &listener);
    recognizer_->startListening();
    Feed("SSSSS");
    recognizer_->stopListening();
    ASSERT_TRUE(listener.WaitForCount(Event::kFinal, 1));
    ASSERT_TRUE(server_->WaitForEndedCalls(1, kWait));

    std::vector<ResultMap> partials;
    for (const Event& e : listener.Of({Event::kPartial})) partials.push_back(e.result);
    EXPECT_EQ(partials, c.partials);
    // The only instance's final: its timing with the trailing space, and startSeqNum "1".
    EXPECT_EQ(listener.LastFinal(), Result("hello world", "0_to_52 52_to_80 ", "1"));
    EXPECT_EQ(listener.Count(Event::kError), 0);

    CallRecord call = Call(1);
    EXPECT_TRUE(call.firstRequestWasInit);
    EXPECT_EQ(call.initCount, 1);
    EXPECT_TRUE(call.initProblems.empty()) << call.initProblems.front();
    EXPECT_EQ(call.init.language(), "en-US");
    // Five packets of five 320-sample Opus units each: 25 units and 5 × 1600 samples decoded.
    EXPECT_EQ(call.audioPackets, 5);
    EXPECT_EQ(call.opusUnits, 25);
    EXPECT_EQ(call.decodedSamples, 5 * 1600);
    EXPECT_EQ(call.badUnits, 0);
    EXPECT_TRUE(call.endReceived);
    EXPECT_FALSE(call.halfClosed);
    EXPECT_EQ(call.requestsAfterEnd, 0);
    EXPECT_EQ(call.finalCode, grpc::StatusCode::OK);
    // A call deadline of about 500 seconds, with slack for scheduling.
    EXPECT_NEAR(call.deadlineSeconds, 500, 10);
    EXPECT_EQ(call.metadataKeys, std::vector<std::string>{"user-agent"}) << "no metadata of the client's own";
    EXPECT_EQ(server_->Calls().size(), 1u);
    // Each case destroys its own recognizer, and TearDown sees only null.
    recognizer_->destroy();
    recognizer_ = nullptr;
  }
}

// Speech, an end point, more speech, stop: two stream instances.
TEST_F(RecognitionEndToEndTest, EndPointMovesToANewInstanceByMode) {
  // Two instances joined. Texts are joined with a space, and the second instance's timing
  // "0_to_30" reappears as "60_to_90", in line with its first packet being the seventh ("1 7").
  // The double space comes from the first instance's trailing space plus the separator.
  const ResultMap joined = Result("one two", "0_to_20  60_to_90 ", "1 7");
  struct Case {
    const char* type;
    std::vector<Event> expected;
  } cases[] = {
      {"stt.recognition.type.FREE", {{Event::kFinal, joined, {}}}},
      {"stt.recognition.type.FREE.PARTIAL",
       {{Event::kPartial, Result("one ", "0_to_20  ", "1 "), {}},
        {Event::kPartial, Result("one tw", "0_to_20  0_to_5", "1 7"), {}},
        {Event::kFinal, joined, {}}}},
      {"stt.recognition.type.VOICEMEMO",
       {{Event::kPartial, Result("one", "0_to_20 ", "1"), {}},
        {Event::kFinal, Result("two", "60_to_90 ", "7"), {}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    StartServer(*cert_);
    server_->AddPlan(SimplePlan("one", "0_to_20"));
    CallPlan second;
    second.At(Trigger::kAudio, 1).Partial("tw", "0_to_5").At(Trigger::kEnd).Final("two", "0_to_30");
    server_->AddPlan(second);
    Listener& listener = NewListener();
    Config config = MakeConfig(c.type, /*detection=*/true, /*epdMs=*/300);
    config.setIsNoiseSeparationRequired(true);
    Create(config, &listener);
    recognizer_->startListening();
    Feed("SSS...");  // the sixth packet reaches the end point
    // The end point ends call 1, and the next instance opens call 2 before any more audio is fed.
    ASSERT_TRUE(server_->WaitForEndedCalls(1, kWait));
    ASSERT_TRUE(server_->WaitForCalls(2, kWait));
    // The first instance's final is handed on before the second one's audio.
    if (c.expected.size() > 1) {
      ASSERT_TRUE(listener.WaitForCount(Event::kPartial, 1));
    }
    Feed("SSS");
    recognizer_->stopListening();
    ASSERT_TRUE(listener.WaitForCount(Event::kFinal, 1));

    auto results = listener.Of({Event::kPartial, Event::kFinal});
    ASSERT_EQ(results.size(), c.expected.size());
    for (size_t i = 0; i < results.size(); ++i) {
      EXPECT_EQ(results[i].kind, c.expected[i].kind) << i;
      EXPECT_EQ(results[i].result, c.expected[i].result) << i;
    }
    // Speech began in each instance but ended by an end point only in the first. The stop ends the
    // second.
    EXPECT_EQ(listener.Count(Event::kBegin), 2);
    EXPECT_EQ(listener.Count(Event::kEnd), 1);
    ASSERT_TRUE(server_->WaitForEndedCalls(2, kWait));
    auto calls = server_->Calls();
    ASSERT_EQ(calls.size(), 2u);
    for (const CallRecord& call : calls) {
      EXPECT_EQ(call.initCount, 1);
      EXPECT_TRUE(call.initProblems.empty());
      EXPECT_TRUE(call.endReceived);
      EXPECT_EQ(call.badUnits, 0);
    }
    // The six packets up to and including the end point went to call 1, the three after it to call
    // 2.
    EXPECT_EQ(calls[0].audioPackets, 6);
    EXPECT_EQ(calls[1].audioPackets, 3);
    recognizer_->destroy();
    recognizer_ = nullptr;
  }
}

// A stop right after an end point ends the fresh instance, which holds only
// its Init; its (empty-audio) final is the one delivered.
TEST_F(RecognitionEndToEndTest, StopRightAfterAnEndPointEndsTheFreshInstance) {
  server_->AddPlan(SimplePlan("one", "0_to_20"));
  server_->AddPlan(SimplePlan("", ""));
  Listener& listener = NewListener();
  Create(MakeConfig("stt.recognition.type.VOICEMEMO", /*detection=*/true, /*epdMs=*/300), &listener);
  recognizer_->startListening();
  Feed("SSS...");
  ASSERT_TRUE(server_->WaitForCalls(2, kWait));
  // The stop is issued only once call 2 has its Init, so it ends that fresh instance before any
  // audio.
  ASSERT_TRUE(WaitUntil([&] { return Call(2).hasInit; }));
  recognizer_->stopListening();
  ASSERT_TRUE(listener.WaitForCount(Event::kFinal, 1));
  auto results = listener.Of({Event::kPartial, Event::kFinal});
  ASSERT_EQ(results.size(), 2u);
  EXPECT_EQ(results[0].result.at("utterance"), "one");
  // The empty instance's final has an empty timing and startSeqNum "0".
  EXPECT_EQ(results[1].result, Result("", "", "0"));
  ASSERT_TRUE(server_->WaitForEndedCalls(2, kWait));
  EXPECT_EQ(Call(2).audioPackets, 0);
  EXPECT_TRUE(Call(2).endReceived);
  EXPECT_EQ(server_->Calls().size(), 2u) << "the next instance is made ahead but not opened";
}

TEST_F(RecognitionEndToEndTest, SessionTimeLimitMovesToANewInstance) {
  session_clock::setNowFunction(&FakeNow);
  const std::time_t start = gFakeNow.load();
  server_->AddPlan(SimplePlan("first", "0_to_10"));
  server_->AddPlan(SimplePlan("second", "0_to_10"));
  Listener& listener = NewListener();
  Create(MakeConfig("stt.recognition.type.FREE"), &listener);
  recognizer_->startListening();
  // The log line records how each packet's time check came out. Waiting for its count ties each
  // clock move to a packet that has already been checked.
  const std::string notYet = "isSpeechTimeLimitExceeded() 0";
  Feed("SS");
  ASSERT_TRUE(WaitUntil([&] { return LogCount(notYet) >= 2; }));
  // At 119 seconds, the third packet is still under the limit.
  gFakeNow = start + 119;
  Feed("S");
  ASSERT_TRUE(WaitUntil([&] { return LogCount(notYet) >= 3; }));
  // At 120 seconds the limit is reached. This fourth packet still goes on call 1, and a second
  // instance takes over after it.
  gFakeNow = start + 120;
  Feed("S");  // the last packet of the first instance
  ASSERT_TRUE(server_->WaitForCalls(2, kWait));
  Feed("SS");
  recognizer_->stopListening();
  ASSERT_TRUE(listener.WaitForCount(Event::kFinal, 1));
  // The second instance starts at packet 5, so its "0_to_10" is shifted to "40_to_50" and its
  // start number is 5.
  EXPECT_EQ(listener.LastFinal(), Result("first second", "0_to_10  40_to_50 ", "1 5"));
  // Exactly one check came out exceeded.
  EXPECT_EQ(LogCount("isSpeechTimeLimitExceeded() 1"), 1);
  ASSERT_TRUE(server_->WaitForEndedCalls(2, kWait));
  auto calls = server_->Calls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].audioPackets, 4);
  EXPECT_EQ(calls[1].audioPackets, 2);
  EXPECT_EQ(calls[1].initCount, 1);
  EXPECT_TRUE(calls[0].endReceived && calls[1].endReceived);
}

// An error status reaches onError once, and the next recognition works
// whether or not the caller makes the recognizer object again first.
TEST_F(RecognitionEndToEndTest, ErrorReachesOnErrorOnceAndTheNextStartWorks) {
  for (bool recreate : {true, false}) {
    SCOPED_TRACE(recreate ? "create and start" : "start only");
    StartServer(*cert_);
    dlog_testing::Clear();
    CallPlan failing;
    // Call 1 fails with INTERNAL and one trailing metadata entry after its second packet. Call 2,
    // from the next plan, succeeds.
    failing.At(Trigger::kAudio, 2).Finish(grpc::StatusCode::INTERNAL, "recognizer exploded",
                                         {{"x-detail", "abc"}});
    server_->AddPlan(failing);
    server_->AddPlan(SimplePlan("again", "0_to_10"));
    Listener& listener = NewListener();
    const Config config = MakeConfig("stt.recognition.type.FREE");
    Create(config, &listener);
    recognizer_->startListening();
    Feed("SSS");
    ASSERT_TRUE(listener.WaitForCount(Event::kError, 1));
    EXPECT_EQ(listener.FirstError(), "recognizer exploded");
    // The client logs each trailing metadata entry as a key and a value.
    EXPECT_TRUE(dlog_testing::Contains("GetServerTrailingMetadata Key [x-detail] ==> Value [abc]"));

    // Creating again with a null listener keeps the listener set before.
    if (recreate) Create(config, nullptr);
    EXPECT_EQ(Recognize(&listener, "SSS"), Result("again", "0_to_10 ", "1"));
    // Still only the first error: the second recognition adds none.
    EXPECT_EQ(listener.Count(Event::kError), 1);
    ASSERT_TRUE(server_->WaitForEndedCalls(2, kWait));
    CallRecord second = Call(2);
    EXPECT_EQ(second.initCount, 1);
    EXPECT_EQ(second.audioPackets, 3);
    EXPECT_TRUE(second.endReceived);
    recognizer_->destroy();
    recognizer_ = nullptr;
  }
}

// After an error the host stops (it does not cancel) while its recording goes
// on, then starts a new recognition: the new call carries exactly the new
// recognition's packets, none of the failed one's, and no packet mixes both.
TEST_F(RecognitionEndToEndTest, AudioOfAFailedRecognitionNeverReachesTheNextOne) {
  CallPlan failing;
  failing.At(Trigger::kAudio, 2).Finish(grpc::StatusCode::UNAVAILABLE, "service went away");
  server_->AddPlan(failing);
  server_->AddPlan(SimplePlan("fresh", "0_to_10"));
  Listener& listener = NewListener();
  Create(MakeConfig("stt.recognition.type.FREE"), &listener);
  recognizer_->startListening();
  // Silence goes into the failing call. Any of that audio leaking into call 2 would pull a
  // packet's RMS below the tone's band.
  Feed("...");
  ASSERT_TRUE(listener.WaitForCount(Event::kError, 1));
  Feed("......");  // the recording goes on after the error
  recognizer_->stopListening();
  Feed("...");  // and after the stop

  // Silence before, a tone now: every packet of the new call is all tone.
  EXPECT_EQ(Recognize(&listener, "SSSSS"), Result("fresh", "0_to_10 ", "1"));
  ASSERT_TRUE(server_->WaitForEndedCalls(2, kWait));
  const CallRecord second = Call(2);
  EXPECT_EQ(second.initCount, 1);
  EXPECT_EQ(second.audioPackets, 5);
  EXPECT_EQ(second.badUnits, 0);
  // Every packet of call 2 must lie in the tone's RMS band. A packet mixed with earlier silence
  // would fall below it.
  ASSERT_EQ(second.packetRms.size(), 5u);
  for (size_t i = 0; i < second.packetRms.size(); ++i) {
    EXPECT_GT(second.packetRms[i], 1800.0) << "packet " << i + 1;
    EXPECT_LT(second.packetRms[i], 2500.0) << "packet " << i + 1;
  }
  EXPECT_EQ(listener.Count(Event::kError), 1);
}

TEST_F(RecognitionEndToEndTest, CancelEndsTheCallQuietlyAndTheNextStartIsClean) {
  CallPlan hanging;
  // Call 1 answers the Init and then hangs, so only the cancel can end it.
  hanging.At(Trigger::kInit).Ready().Hang();
  server_->AddPlan(hanging);
  server_->AddPlan(SimplePlan("after cancel", "0_to_10"));
  Listener& listener = NewListener();
  const Config config = MakeConfig("stt.recognition.type.FREE.PARTIAL");
  Create(config, &listener);
  recognizer_->startListening();
  Feed("SS");
  // The cancel comes after a packet has reached the server, so the call is mid-stream.
  ASSERT_TRUE(WaitUntil([&] { return Call(1).audioPackets >= 1; }));
  recognizer_->cancelRecognition();
  ASSERT_TRUE(server_->WaitForEndedCalls(1, kWait));
  // The server sees the call cancelled, with no end of input sent.
  EXPECT_TRUE(Call(1).cancelled);
  EXPECT_FALSE(Call(1).endReceived);

  Create(config, nullptr);
  EXPECT_EQ(Recognize(&listener, "SSSS"), Result("after cancel", "0_to_10 ", "1"));
  EXPECT_EQ(listener.Count(Event::kError), 0);
  // No callback from the cancelled call reaches the listener, neither partial nor error.
  EXPECT_EQ(listener.Count(Event::kPartial), 0);
  CallRecord second = Call(2);
  EXPECT_EQ(second.initCount, 1);
  EXPECT_EQ(second.audioPackets, 4);
}

// A cancel ends every call of the recognition, also that of an earlier
// instance whose audio ended at an end point and whose final is still due.
TEST_F(RecognitionEndToEndTest, CancelAlsoEndsAnEarlierInstanceWaitingForItsFinal) {
  CallPlan unanswered;
  // Both calls answer the Init and hang at end of input, so call 1 is still waiting for its final
  // while call 2 is open.
  unanswered.At(Trigger::kInit).Ready().At(Trigger::kEnd).Hang();
  server_->AddPlan(unanswered);
  server_->AddPlan(unanswered);
  Listener& listener = NewListener();
  Create(MakeConfig("stt.recognition.type.FREE", /*detection=*/true, /*epdMs=*/300), &listener);
  recognizer_->startListening();
  Feed("SSS...");
  ASSERT_TRUE(WaitUntil([&] { return Call(1).endReceived && Call(2).hasInit; }));
  recognizer_->cancelRecognition();
  ASSERT_TRUE(server_->WaitForEndedCalls(2, kWait));
  EXPECT_TRUE(Call(1).cancelled);
  EXPECT_TRUE(Call(2).cancelled);
  // The cancelled recognition brings neither a final nor an error.
  EXPECT_EQ(listener.Count(Event::kFinal) + listener.Count(Event::kError), 0);
}

// A recognition whose final never comes: making the recognizer object again
// ends that call through the RPC library, quietly.
TEST_F(RecognitionEndToEndTest, CreateAgainEndsAnUnansweredCallQuietly) {
  CallPlan silent;
  silent.At(Trigger::kEnd).Hang();
  server_->AddPlan(silent);
  server_->AddPlan(SimplePlan("next", "0_to_10"));
  Listener& listener = NewListener();
  const Config config = MakeConfig("stt.recognition.type.FREE");
  Create(config, &listener);
  recognizer_->startListening();
  Feed("SS");
  recognizer_->stopListening();
  // Waiting for endReceived makes sure the call is really waiting for its final when the object is
  // created again.
  ASSERT_TRUE(WaitUntil([&] { return Call(1).endReceived; }));
  // Creating again ends the waiting call, which the server sees as cancelled.
  Create(config, nullptr);
  ASSERT_TRUE(server_->WaitForEndedCalls(1, kWait));
  EXPECT_TRUE(Call(1).cancelled);
  EXPECT_EQ(Recognize(&listener, "SS"), Result("next", "0_to_10 ", "1"));
  EXPECT_EQ(listener.Count(Event::kError), 0);
}

// Packets that cannot be encoded (no Opus frame size for the rate) are
// skipped; the recognition still ends with the service's answer.
TEST_F(RecognitionEndToEndTest, UnencodablePacketsAreSkippedNotFatal) {
  server_->AddPlan(SimplePlan("nothing heard", "0_to_10"));
  Listener& listener = NewListener();
  Config config = MakeConfig("stt.recognition.type.FREE");
  // 12000 Hz has no Opus frame size, so each packet's encoding fails and is logged. The call gets
  // no audio packets but still its end.
  config.setSamplingRate(12000);
  Create(config, &listener);
  EXPECT_EQ(Recognize(&listener, "SS")["utterance"], "nothing heard");
  EXPECT_TRUE(dlog_testing::Contains("encoding failed"));
  EXPECT_EQ(Call(1).audioPackets, 0);
  EXPECT_TRUE(Call(1).endReceived);
}

TEST_F(RecognitionEndToEndTest, CreateAgainWithSameAndOtherSettingsAndAfterDestroy) {
  server_->SetDefaultPlan(SimplePlan("ok", "0_to_10"));
  Listener& listener = NewListener();
  const Config english = MakeConfig("stt.recognition.type.FREE");
  // A copy that differs only in its locale.
  Config korean = english;
  korean.setLocale("ko-KR");

  Create(english, &listener);
  ISpeechRecognizer* first = recognizer_;
  EXPECT_EQ(Recognize(&listener, "SS")["utterance"], "ok");

  // Same settings: the same object comes back, with its instances deleted for the next session.
  Create(english, nullptr);
  EXPECT_EQ(recognizer_, first);
  EXPECT_TRUE(dlog_testing::Contains("DeleteAllInstances for next session "));
  EXPECT_EQ(Recognize(&listener, "SS")["utterance"], "ok");

  Create(korean, nullptr);  // the listener set before stays in force
  EXPECT_EQ(recognizer_, first);
  // Other settings: still the same object, but a new inner recognizer is made.
  EXPECT_TRUE(dlog_testing::Contains("Creating new mRecognizer Instance"));
  EXPECT_EQ(Recognize(&listener, "SS")["utterance"], "ok");
  ASSERT_TRUE(server_->WaitForEndedCalls(3, kWait));
  // Call 1 belongs to the first recognition. Calls 2 and 3 show the switch of locale.
  EXPECT_EQ(Call(2).init.language(), "en-US");
  EXPECT_EQ(Call(3).init.language(), "ko-KR");

  recognizer_->destroy();
  recognizer_ = nullptr;
  Listener& other = NewListener();
  // After destroy, a fresh object with a new listener. The old listener stays at its three finals.
  Create(korean, &other);
  EXPECT_EQ(Recognize(&other, "SS")["utterance"], "ok");
  EXPECT_EQ(listener.Count(Event::kFinal), 3);
  EXPECT_EQ(listener.Count(Event::kError) + other.Count(Event::kError), 0);
}

TEST_F(RecognitionEndToEndTest, UntrustedServerCertificateFailsWithOnError) {
  StartServer(*otherCert_);  // the client trusts only cert_
  server_->SetDefaultPlan(SimplePlan("never", "0_to_10"));
  Listener& listener = NewListener();
  Create(MakeConfig("stt.recognition.type.FREE"), &listener);
  recognizer_->startListening();
  Feed("SS");
  recognizer_->stopListening();
  ASSERT_TRUE(listener.WaitForCount(Event::kError, 1));
  // The error text is not fixed here, only required to be non-empty.
  EXPECT_FALSE(listener.FirstError().empty());
  EXPECT_EQ(listener.Count(Event::kFinal), 0);
  EXPECT_TRUE(server_->Calls().empty()) << "no call gets past the handshake";
}

// A cancel or close can come before the command thread opens the instance
// (a cancel racing a switch): the instance then opens no call at all.
TEST(StreamInstanceTest, CancelledOrClosedInstanceOpensNoCall) {
  for (bool close : {false, true}) {
    SCOPED_TRACE(close ? "closed" : "cancelled");
    dlog_testing::Clear();
    Config config;
    // Port 1 and an empty certificate path: the test checks that no channel is ever made, so
    // nothing needs to answer.
    config.setServerDetails("127.0.0.1", 1, true, "", "", 8080, false);
    GrpcClientAsr instance(1, nullptr, &config, nullptr);
    EXPECT_TRUE(close ? instance.close() : instance.cancel());
    // A cancel with no call logs that it cannot call TryCancel. A close logs no such line.
    EXPECT_EQ(dlog_testing::Contains("mClientCtx is NULL --CANNOT-- CALL TryCancel()"), !close);
    EXPECT_FALSE(instance.open(false));
    EXPECT_FALSE(instance.isOpened());
    EXPECT_FALSE(dlog_testing::Contains("CREATING NEW CHANNEL"));
    unsigned char byte = 0;
    EXPECT_FALSE(instance.send(&byte, 1)) << "no call to write on";
  }
}

// The 120-second limit runs from an instance's first audio packet: an instance
// that has written no audio yet (a fresh one, or one a cancel-and-restart put
// in place while an earlier packet was being sent) has not exceeded it.
TEST(StreamInstanceTest, InstanceWithoutAudioHasNotExceededTheTimeLimit) {
  Config config;
  config.setServerDetails("127.0.0.1", 1, true, "", "", 8080, false);
  GrpcClientAsr instance(1, nullptr, &config, nullptr);
  EXPECT_FALSE(instance.isSpeechTimeLimitExceeded());
}

// Conversation id: "tr-", local time as %Y%m%dT%H%M%S, the fixed ".695Z",
// "-8a340a40"; request id: milliseconds since the epoch.
TEST(SessionIdsTest, ConversationAndRequestIdForms) {
  const uint64_t before = static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
          .count());
  const std::string id = genConvId();
  const uint64_t request = genReqId();
  const uint64_t after = static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
          .count());
  // Only the sample's length is used, since the date and time parts vary.
  ASSERT_EQ(id.size(), std::string("tr-20201211T034608.695Z-8a340a40").size()) << id;
  EXPECT_EQ(id.substr(0, 3), "tr-");
  // From index 18: the fixed tail after "tr-" (3 characters) and the 15-character timestamp.
  EXPECT_EQ(id.substr(18), ".695Z-8a340a40");
  // The request id must fall between the two clock reads around it.
  EXPECT_GE(request, before);
  EXPECT_LE(request, after);

  // The time part is local time, although it ends in "Z".
  setenv("TZ", "Etc/GMT-9", 1);  // nine hours east of UTC
  tzset();
  auto stamp = [] {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof(text), "%Y%m%dT%H%M%S", &local);
    return std::string(text);
  };
  // Stamps are taken before and after, so a second that ticks over between them still matches one
  // of the two.
  const std::string first = stamp();
  const std::string shifted = genConvId().substr(3, 15);
  const std::string last = stamp();
  unsetenv("TZ");
  tzset();
  EXPECT_TRUE(shifted == first || shifted == last) << shifted << " vs " << first;
}

TEST(ChannelArgumentsTest, GzipCompressionAndTwoSecondKeepAlive) {
  const grpc::ChannelArguments arguments = asrChannelArguments();
  const grpc_channel_args c = arguments.c_channel_args();
  std::map<std::string, int> integers;
  for (size_t i = 0; i < c.num_args; ++i)
    if (c.args[i].type == GRPC_ARG_INTEGER) integers[c.args[i].key] = c.args[i].value.integer;
  // Gzip is the default compression, and gzip's enum value is pinned to 2.
  EXPECT_EQ(integers["grpc.default_compression_algorithm"], GRPC_COMPRESS_GZIP);
  EXPECT_EQ(GRPC_COMPRESS_GZIP, 2);
  // Keep-alive pings every 2000 ms.
  EXPECT_EQ(integers["grpc.keepalive_time_ms"], 2000);
}

// The lines one function of the client wrote, in order.
std::vector<std::string> LinesOf(const std::string& file, const std::string& function) {
  // Keeps the client-tagged lines that start with "file: function(", reduced to their text after "
  // > ".
  const std::string prefix = file + ": " + function + "(";
  std::vector<std::string> out;
  for (const auto& line : dlog_testing::LinesWithTag("QuilloClientAsr_1.6.10"))
    if (line.text.compare(0, prefix.size(), prefix) == 0) out.push_back(line.text.substr(line.text.find(" > ") + 3));
  return out;
}

// The first 40 characters of the `count` lines that follow the first line
// starting with `first`.
std::vector<std::string> After(const std::vector<std::string>& lines, const std::string& first, size_t count) {
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].compare(0, first.size(), first) != 0) continue;
    std::vector<std::string> out;
    for (size_t j = i + 1; j < lines.size() && out.size() < count; ++j)
      out.push_back(lines[j].substr(0, 40));
    return out;
  }
  // Empty when no line starts with `first`.
  return {};
}

// Request and response JSON dumps, close and teardown write the lines of
// the client's log in the documented order.
TEST_F(RecognitionEndToEndTest, LogLinesOfRequestsResponsesCloseAndTeardown) {
  server_->SetDefaultPlan(SimplePlan("logged", "0_to_10"));
  Listener& listener = NewListener();
  const Config config = MakeConfig("stt.recognition.type.FREE");
  Create(config, &listener);
  Recognize(&listener, "SS");
  // Dump lines are framed by rules of asterisks, and every compared line is cut to its first 40
  // characters.
  const std::string star = "*******************************************";
  auto cut = [](const std::string& text) { return text.substr(0, 40); };
  // The request dump: after its start line comes a rule, the session line, a rule, then its end
  // line. The response dump puts its end line first, followed by the rule-framed session line.
  EXPECT_EQ(After(LinesOf("GrpcClientAsr.cpp", "prepare"), "asrRequest:  message to json string start", 4),
            (std::vector<std::string>{star.substr(0, 40), cut("SESSION is [1] and asrRequest: [asrRequest] "),
                                      star.substr(0, 40), cut("asrRequest:  message to json string end")}));
  EXPECT_EQ(After(LinesOf("GrpcClientAsr.cpp", "StreamReader"), "asr2Response:  message to json string start", 4),
            (std::vector<std::string>{cut("asr2Response:  message to json string end"), star.substr(0, 40),
                                      cut("SESSION is [1] and asr2Response: [asrResponse] "), star.substr(0, 40)}));

  // Making the recognizer again closes the instances: close's own lines,
  // none of cancel's.
  ASSERT_TRUE(server_->WaitForEndedCalls(1, kWait));
  // Cleared after the call has ended, so only the re-creation's lines are counted.
  dlog_testing::Clear();
  Create(config, nullptr);
  // Two instances are closed, each writing one IN and one OUT line.
  EXPECT_EQ(LogCount("************* GRPC CLOSE IN *************"), 2);
  EXPECT_EQ(LogCount("************* GRPC CLOSE OUT *************"), 2);
  // None of the lines that a cancel writes.
  for (const char* cancelOnly : {"GRPC CANCEL IN", "TryCancel", "joining stream thread", " Waiting for open"})
    EXPECT_EQ(LogCount(cancelOnly), 0) << cancelOnly;

  // The next recognition numbers its fresh instances from 1 again.
  Recognize(&listener, "SS");
  EXPECT_TRUE(dlog_testing::Contains("SESSION is [1] and asrRequest"));
  EXPECT_FALSE(dlog_testing::Contains("SESSION is [3] and asrRequest"));
  dlog_testing::Clear();
  recognizer_->destroy();
  recognizer_ = nullptr;
  // destroy reports two instances, both at its start and at its end.
  EXPECT_TRUE(dlog_testing::Contains("Start Total Instances :[2] "));
  EXPECT_TRUE(dlog_testing::Contains("End Total Instances :[2] "));
  // Every line under the client's tag has priority 5 or 6.
  for (const auto& line : dlog_testing::Lines()) {
    if (line.tag != "QuilloClientAsr_1.6.10") continue;
    EXPECT_TRUE(line.priority == 5 || line.priority == 6) << line.text;
  }
}

TEST_F(RecognitionEndToEndTest, BearerCredentialReachesTheServerButNoLogLine) {
  server_->AddPlan(SimplePlan("secret", "0_to_10"));
  Listener& listener = NewListener();
  Create(MakeConfig("stt.recognition.type.FREE"), &listener);
  Recognize(&listener, "SS");
  const std::string token = access_token::ownerOauthToken();
  EXPECT_EQ(Call(1).init.speechtotext().deviceowneroauthtoken(), token);
  // The part after the first ':' must appear in no log line. The request dump must show the mask
  // in its place.
  const std::string secret = token.substr(token.find(':') + 1);
  bool masked = false;
  for (const auto& line : dlog_testing::Lines()) {
    EXPECT_EQ(line.text.find(secret), std::string::npos) << line.text;
    if (line.text.find("asrRequest") != std::string::npos &&
        line.text.find(access_token::kMask) != std::string::npos)
      masked = true;
  }
  EXPECT_TRUE(masked);
}


// --- hosts that call back, stall or restart ------------------------------------------

enum class Callback { kBegin, kEnd, kReaderPartial, kResultPartial, kFinal, kError };

// Each callback, named with the thread it is raised on in these tests.
const char* NameOf(Callback c) {
  switch (c) {
    case Callback::kBegin: return "onBeginningOfSpeech (audio thread)";
    case Callback::kEnd: return "onEndOfSpeech (audio thread)";
    case Callback::kReaderPartial: return "onPartialResults (reader thread)";
    case Callback::kResultPartial: return "onPartialResults (result thread)";
    case Callback::kFinal: return "onResults (result thread)";
    case Callback::kError: return "onError (reader thread)";
  }
  return "";
}

// A listener that, the first time one callback comes, runs one caller
// operation from inside it and times it.
class ReentrantListener : public Listener {
 public:
  ReentrantListener(Callback when, std::function<void()> operation)
      : when_(when), operation_(std::move(operation)) {}

  void onBeginningOfSpeech() override {
    Listener::onBeginningOfSpeech();
    Act(Callback::kBegin);
  }
  void onEndOfSpeech() override {
    Listener::onEndOfSpeech();
    Act(Callback::kEnd);
  }
  void onPartialResults(ResultMap r) override {
    Listener::onPartialResults(r);
    // Mode 1's reader partials carry a partial transcription; the result
    // thread's carry the finals of earlier instances.
    Act(r["utterance"] == "he" ? Callback::kReaderPartial : Callback::kResultPartial);
  }
  void onResults(ResultMap r) override {
    Listener::onResults(r);
    Act(Callback::kFinal);
  }
  void onError(std::string text) override {
    Listener::onError(text);
    Act(Callback::kError);
  }

  bool returned() const { return returned_.load(); }
  long long took() const { return took_.load(); }

 private:
  // acted_.exchange lets only the first matching callback act, even when callbacks race on several
  // threads. took_ and returned_ are set only after the operation comes back, so returned() true
  // means it did.
  void Act(Callback c) {
    if (c != when_ || acted_.exchange(true)) return;
    const auto start = std::chrono::steady_clock::now();
    operation_();
    took_ = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
                .count();
    returned_ = true;
  }

  const Callback when_;
  std::function<void()> operation_;
  std::atomic<bool> acted_{false};
  std::atomic<bool> returned_{false};
  std::atomic<long long> took_{0};
};

// Every callback of the streaming build x every caller operation, run from
// inside the callback on the library's own thread: the operation returns
// promptly, the recognizer goes on working (a new recognition gets its own
// final), a cancel brings no onError, and destroy leaves nothing running.
TEST_F(RecognitionEndToEndTest, CallerOperationsFromInsideEveryCallback) {
  // Six callbacks by five operations: thirty cases, each with a server of its own.
  const Callback callbacks[] = {Callback::kBegin, Callback::kEnd, Callback::kReaderPartial,
                                Callback::kResultPartial, Callback::kFinal, Callback::kError};
  const Operation operations[] = {Operation::kStart, Operation::kStop, Operation::kCancel,
                                  Operation::kCreateAndStart, Operation::kDestroy};
  for (Callback callback : callbacks) {
    for (Operation operation : operations) {
      SCOPED_TRACE(std::string(NameOf(operation)) + " from " + NameOf(callback));
      StartServer(*cert_);
      dlog_testing::Clear();
      std::string type = "stt.recognition.type.FREE";
      bool detection = false;
      std::string feed = "SS";
      // Every call answers "next", but for the plan that raises the callback.
      switch (callback) {
        // Begin needs speech detection. End and result-thread partials need an end point, hence
        // "SSS..." at 300 ms. Reader partials and errors need a plan of their own ahead of the
        // default.
        case Callback::kBegin:
          detection = true;
          break;
        case Callback::kEnd:
        case Callback::kResultPartial:
          if (callback == Callback::kResultPartial) type = "stt.recognition.type.FREE.PARTIAL";
          detection = true;
          feed = "SSS...";
          break;
        case Callback::kReaderPartial: {
          type = "stt.recognition.type.FREE.PARTIAL";
          CallPlan plan;
          // The partial text "he" is what onPartialResults uses to tell a reader partial apart.
          plan.At(Trigger::kInit).Ready().At(Trigger::kAudio, 1).Partial("he", "0_to_5")
              .At(Trigger::kEnd).Final("first", "0_to_10");
          server_->AddPlan(plan);
          break;
        }
        case Callback::kFinal:
          break;
        case Callback::kError: {
          CallPlan failing;
          failing.At(Trigger::kAudio, 1).Finish(grpc::StatusCode::INTERNAL, "failed on purpose");
          server_->AddPlan(failing);
          break;
        }
      }
      server_->SetDefaultPlan(SimplePlan("next", "0_to_10"));
      const Config config = MakeConfig(type, detection, 300);
      // The host guards its handle with a lock of its own: it never feeds an
      // object that one of its callbacks has destroyed.
      std::mutex host;
      bool destroyed = false;
      // The operation captures by reference. The host lock orders a destroy inside a callback
      // against the feed loop below.
      listeners_.push_back(std::make_unique<ReentrantListener>(callback, [&, operation] {
        switch (operation) {
          case Operation::kStart: recognizer_->startListening(); break;
          case Operation::kStop: recognizer_->stopListening(); break;
          case Operation::kCancel: recognizer_->cancelRecognition(); break;
          case Operation::kCreateAndStart: createSpeechRecognizerObject(config)->startListening(); break;
          case Operation::kDestroy: {
            std::lock_guard<std::mutex> lock(host);
            recognizer_->destroy();
            destroyed = true;
            break;
          }
        }
      }));
      auto& listener = static_cast<ReentrantListener&>(*listeners_.back());
      Create(config, &listener);
      // Exit lines before this run, so the destroy case can wait for one more.
      const int exitsBefore = LogCount("_recognizer_threadrun_cb -> Thread Exit() -->");
      recognizer_->startListening();
      for (auto& packet : test_audio::Packets(feed)) {
        std::lock_guard<std::mutex> lock(host);
        // Feeding stops once a callback has destroyed the object.
        if (destroyed) break;
        recognizer_->sendAudio(packet.data(), static_cast<unsigned>(packet.size()), false);
      }
      // The final comes only after a stop, so that case stops here.
      if (callback == Callback::kFinal) recognizer_->stopListening();
      // A hang ends the program, naming the operation and callback pair.
      AwaitOrDie(std::string(NameOf(operation)) + " from " + NameOf(callback), [&] { return listener.returned(); });
      EXPECT_LT(listener.took(), 1000) << "milliseconds inside the callback";

      // After a destroy from inside a callback, the fixture must not destroy again. The case waits
      // for the recognizer thread's exit line instead.
      if (operation == Operation::kDestroy) {
        recognizer_ = nullptr;
        // The recognizer winds down by itself; nothing of it reaches the listener.
        ASSERT_TRUE(WaitUntil([&] { return LogCount("_recognizer_threadrun_cb -> Thread Exit() -->") > exitsBefore; }));
        continue;
      }
      // After a stop from inside a callback, only a destroy within the time bound is checked.
      if (operation == Operation::kStop) {
        RunBounded("destroy after stopListening from a callback", [this] { recognizer_->destroy(); });
        recognizer_ = nullptr;
        continue;
      }
      const int errorsBefore = listener.Count(Event::kError);
      const int finalsBefore = listener.Count(Event::kFinal);
      if (operation == Operation::kCancel) {
        // The next recognition, without a new object: it works, and the
        // cancelled one never reports an error.
        recognizer_->startListening();
      }
      // Feeds the recognition started either from inside the callback or just above.
      Feed("SS");
      recognizer_->stopListening();
      ASSERT_TRUE(listener.WaitForCount(Event::kFinal, finalsBefore + 1));
      EXPECT_EQ(listener.LastFinal().at("utterance"), "next");
      EXPECT_EQ(listener.Count(Event::kError), errorsBefore);
      // Only the error plan may bring an error. For every other case none may have come, cancel
      // included.
      if (callback != Callback::kError) {
        EXPECT_EQ(errorsBefore, 0) << "a cancel brings no onError";
      }
      RunBounded("destroy", [this] { recognizer_->destroy(); });
      recognizer_ = nullptr;
    }
  }
}

// A start without a new object after a stop: the new recognition runs on a
// call of its own, and the stopped one's late final never reaches it.
TEST_F(RecognitionEndToEndTest, StartAfterStopWithoutANewObjectUsesANewCall) {
  CallPlan late;
  // Call 1 holds back its final until released, so "alpha" arrives after the new recognition has
  // started.
  late.At(Trigger::kInit).Ready().At(Trigger::kEnd).Hold().Final("alpha", "0_to_10");
  server_->AddPlan(late);
  server_->AddPlan(SimplePlan("beta", "0_to_20"));
  Listener& listener = NewListener();
  Create(MakeConfig("stt.recognition.type.FREE"), &listener);
  recognizer_->startListening();
  Feed("SS");
  recognizer_->stopListening();
  ASSERT_TRUE(WaitUntil([&] { return Call(1).held; }));
  recognizer_->startListening();
  // Released only after the new start, so the late final reaches a recognizer that has already
  // moved on.
  server_->ReleaseHeld();
  Feed("SSS");
  recognizer_->stopListening();
  ASSERT_TRUE(listener.WaitForCount(Event::kFinal, 1));
  EXPECT_EQ(listener.LastFinal(), Result("beta", "0_to_20 ", "1"));
  ASSERT_TRUE(server_->WaitForEndedCalls(2, kWait));
  EXPECT_EQ(Call(2).initCount, 1);
  EXPECT_EQ(Call(2).audioPackets, 3);
  EXPECT_TRUE(Call(2).endReceived);
  EXPECT_EQ(Call(1).initCount, 1) << "no Init of the new recognition on the ended call";
  EXPECT_EQ(Call(1).audioPackets, 2);
  EXPECT_EQ(listener.Count(Event::kError), 0);
  EXPECT_EQ(listener.Count(Event::kFinal), 1) << "alpha is dropped";
}

// A service that accepts the connection but never answers the TLS
// handshake: cancel, create and destroy cut the open under way and return
// at once (the connect limit is far longer).
TEST_F(RecognitionEndToEndTest, HandshakeNeverAnsweredDoesNotHoldCallerOperations) {
  // Accepts TCP connections but never answers, so the TLS handshake never completes.
  loopback_asr::SilentListener silent;
  std::string error;
  ASSERT_TRUE(silent.Start(&error)) << error;
  Listener& listener = NewListener();
  Config config = MakeConfig("stt.recognition.type.FREE");
  config.setServerDetails("127.0.0.1", silent.port(), true, cert_->certPath(), "", 8080, false);
  for (Operation operation : {Operation::kCancel, Operation::kCreateAndStart, Operation::kDestroy}) {
    SCOPED_TRACE(NameOf(operation));
    const int accepted = silent.accepted();
    Create(config, &listener);
    recognizer_->startListening();
    Feed("SS");
    // Waits until the connection is accepted, so the open is under way when the operation runs.
    ASSERT_TRUE(WaitUntil([&] { return silent.accepted() > accepted; }));
    const auto took = RunBounded(NameOf(operation), [&] {
      if (operation == Operation::kCancel) recognizer_->cancelRecognition();
      if (operation == Operation::kCreateAndStart) createSpeechRecognizerObject(config);
      if (operation == Operation::kDestroy) recognizer_->destroy();
    });
    EXPECT_LT(took.count(), 1000);
    // The recognizer is still alive after cancel and create, so it is destroyed within the time
    // bound too.
    if (operation != Operation::kDestroy) {
      RunBounded("destroy", [this] { recognizer_->destroy(); });
    }
    recognizer_ = nullptr;
  }
  EXPECT_EQ(listener.Count(Event::kFinal), 0);
}

// A service that stops reading: the command thread's write backs up. Stop,
// a restart, cancel and destroy return at once, and the restart's
// recognition runs on a new call.
TEST_F(RecognitionEndToEndTest, ServiceThatStopsReadingDoesNotHoldCallerOperations) {
  for (Operation operation : {Operation::kStart, Operation::kCancel, Operation::kDestroy}) {
    SCOPED_TRACE(NameOf(operation));
    // A 1024-byte call window, with leftover commands cleared from the log.
    StartServer(*cert_, 1024);
    dlog_testing::Clear();
    CallPlan deaf;
    deaf.At(Trigger::kInit).Ready().StopReading();
    server_->AddPlan(deaf);
    server_->SetDefaultPlan(SimplePlan("restarted", "0_to_10"));
    Listener& listener = NewListener();
    Config config = MakeConfig("stt.recognition.type.FREE");
    config.setIsEncodingRequired(false);  // a raw packet is larger than the call's window
    Create(config, &listener);
    recognizer_->startListening();
    // The service has stopped reading before any audio is fed.
    ASSERT_TRUE(WaitUntil([&] { return Call(1).stoppedReading; }));
    Feed("SS");
    // The first packet's write has begun; it cannot end while the service
    // reads nothing, as the packet does not fit the window.
    ASSERT_TRUE(WaitUntil([&] { return LogCount("GRPC SEND IN") >= 1; }));
    EXPECT_EQ(LogCount("writing to stream Done"), 0) << "the write went through";
    const auto took = RunBounded(NameOf(operation), [&] {
      // The restart case: stop, then start again. Both must return while the write is stuck.
      if (operation == Operation::kStart) {
        recognizer_->stopListening();
        recognizer_->startListening();
      }
      if (operation == Operation::kCancel) recognizer_->cancelRecognition();
      if (operation == Operation::kDestroy) recognizer_->destroy();
    });
    EXPECT_LT(took.count(), 1000);
    if (operation == Operation::kDestroy) {
      recognizer_ = nullptr;
      continue;
    }
    // After a cancel, a new start is needed. After stop-and-start, the recognition is already
    // running.
    if (operation == Operation::kCancel) recognizer_->startListening();
    Feed("SS");
    recognizer_->stopListening();
    ASSERT_TRUE(listener.WaitForCount(Event::kFinal, 1));
    EXPECT_EQ(listener.LastFinal().at("utterance"), "restarted");
    EXPECT_EQ(listener.Count(Event::kError), 0);
    RunBounded("destroy", [this] { recognizer_->destroy(); });
    recognizer_ = nullptr;
  }
}

}  // namespace
