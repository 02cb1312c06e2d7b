// Ordered delivery of finals across stream instances, by recognition mode,
// and the re-timing of word timings.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "ASRResultThread.h"
#include "dlog_testing.h"
#include "recorder.h"
#include "wait_until.h"

namespace {

// One recorded hand-over to the fake recognizer, where `final` is true for notifyResult and false
// for notifyPartialResult, and the result map is kept as it was passed.
struct Delivery {
  bool final;
  ResultMap result;
  bool operator==(const Delivery& o) const { return final == o.final && result == o.result; }
};

// Lets gtest print a Delivery when an EXPECT_EQ on delivery lists fails, with the map entries in
// key order as key="value" pairs.
std::ostream& operator<<(std::ostream& os, const Delivery& d) {
  os << (d.final ? "final{" : "partial{");
  for (const auto& e : d.result) os << e.first << "=\"" << e.second << "\" ";
  return os << "}";
}

// Stands in for the recognizer that the result thread reports to. Mode and stopped session are
// atomics, so the test may change them while the thread runs, and every result that is not stale
// is recorded for the waits below.
class FakeRecognizer : public ResultDelivery {
 public:
  int getAsrMode() override { return mode.load(); }
  int stoppedSessionId() const override { return stopped.load(); }
  // A generation is stale whenever it differs from `current`, which stays 0 in these tests, and
  // stale results are dropped before they are recorded.
  bool isStaleRecognition(int generation, const char*) const override {
    return generation != current.load();
  }
  void notifyResult(int generation, ResultMap result) override {
    if (!isStaleRecognition(generation, "result")) Add({true, std::move(result)});
  }
  void notifyPartialResult(int generation, ResultMap result) override {
    if (!isStaleRecognition(generation, "partial")) Add({false, std::move(result)});
  }

  // Counts finals only, so partials delivered in mode 1 or 2 do not end the wait early. It returns
  // false at the recorder's default ten-second deadline.
  bool WaitForFinals(int count) {
    return record_.WaitFor([count](const std::vector<Delivery>& deliveries) {
      int finals = 0;
      for (const Delivery& d : deliveries) finals += d.final ? 1 : 0;
      return finals >= count;
    });
  }
  std::vector<Delivery> Deliveries() { return record_.Items(); }

  // The defaults are mode 0, no stopped session (-1) and generation 0.
  std::atomic<int> mode{0};
  std::atomic<int> stopped{-1};
  std::atomic<int> current{0};

 private:
  void Add(Delivery d) { record_.Add(std::move(d)); }
  Recorder<Delivery> record_;
};

ResultMap Final(const std::string& word, const std::string& itn, int startSeqNum) {
  return {{"utterance", word}, {"utterancetoken", word}, {"itn", itn},
          {"startSeqNum", std::to_string(startSeqNum)}};
}

// A running result thread that delivers to its own fake recognizer.
struct Delivering {
  // Mode and stopped session are set before the recognizer is attached and the thread started, so
  // the first item the thread takes already sees them.
  Delivering(int mode, int stopped) {
    recognizer.mode = mode;
    recognizer.stopped = stopped;
    thread.setRecognizer(&recognizer);
    thread.start();
  }
  // The destructor body runs before any member is destroyed, so the thread is stopped while
  // `recognizer` still exists; `thread` is also destroyed first, in reverse declaration order.
  ~Delivering() { thread.stopASRResultThread(); }
  FakeRecognizer recognizer;
  ASRResultThread thread;
};

class ResultOrderTest : public ::testing::Test {
 protected:
  void SetUp() override { dlog_testing::Clear(); }

  // Declared before the two references, so they bind to members that are already built.
  Delivering run_{0, -1};
  FakeRecognizer& recognizer_ = run_.recognizer;
  ASRResultThread& thread_ = run_.thread;
};

// Three instances, the stop on the third; each final follows its end marker.
TEST_F(ResultOrderTest, JoinsAndDeliversByMode) {
  // Instance n's final carries itn "0_to_10" with startSeqNum 1, 11 or 21, and the expected maps
  // show those pairs shifted by 0, 100 and 200.
  const ResultMap r1 = {{"itn", "0_to_10 "}, {"startSeqNum", "1"}, {"utterance", "one"}, {"utterancetoken", "one"}};
  const ResultMap r2 = {{"itn", "100_to_110 "}, {"startSeqNum", "11"}, {"utterance", "two"}, {"utterancetoken", "two"}};
  const ResultMap r3 = {{"itn", "200_to_210 "}, {"startSeqNum", "21"}, {"utterance", "three"}, {"utterancetoken", "three"}};
  // Each instance's text ends in a space and the join adds one more, which is why "0_to_10
  // 100_to_110  " has doubled spaces.
  const ResultMap joined12 = {{"itn", "0_to_10  100_to_110  "}, {"startSeqNum", "1 11 "},
                              {"utterance", "one two "}, {"utterancetoken", "one two "}};
  const ResultMap all = {{"itn", "0_to_10  100_to_110  200_to_210 "}, {"startSeqNum", "1 11 21"},
                         {"utterance", "one two three"}, {"utterancetoken", "one two three"}};
  const ResultMap joined1 = {{"itn", "0_to_10  "}, {"startSeqNum", "1 "}, {"utterance", "one "},
                             {"utterancetoken", "one "}};
  // Mode 0 gives one final with all three instances joined. Mode 1 gives a partial with what has
  // been joined so far after each earlier instance, then the final. Mode 2 sends each instance on
  // its own, as partials for the first two and a final for the stopped third.
  struct Case {
    int mode;
    std::vector<Delivery> expected;
  } cases[] = {
      {0, {{true, all}}},
      {1, {{false, joined1}, {false, joined12}, {true, all}}},
      {2, {{false, r1}, {false, r2}, {true, r3}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    Delivering run(c.mode, 3);
    FakeRecognizer& recognizer = run.recognizer;
    ASRResultThread& thread = run.thread;
    // Each instance gets its end marker (order 1, empty map) before its final (order 2).
    for (int session = 1; session <= 3; ++session) {
      thread.addResponseToqueue(session, 1, {});
      // startSeqNum is 1, 11 and 21 for instances 1 to 3, which is what shifts "0_to_10" to
      // "100_to_110" for instance 2 and to "200_to_210" for instance 3.
      const int seq = 1 + 10 * (session - 1);
      thread.addResponseToqueue(session, 2, Final(session == 1 ? "one" : session == 2 ? "two" : "three",
                                                  "0_to_10", seq));
    }
    ASSERT_TRUE(recognizer.WaitForFinals(1));
    EXPECT_EQ(recognizer.Deliveries(), c.expected);
    // After the stopped instance's final has gone out, the joined result is empty again.
    EXPECT_TRUE(thread.getMultiSessionResult().empty());
  }
}

// Finals that reach the thread before their instance's end marker (the
// service answered before the end flag's hand-over) go out once the marker
// comes, in the order they came.
TEST_F(ResultOrderTest, FinalsQueuedBeforeTheirEndMarkerAreDelivered) {
  struct Case {
    const char* name;
    std::vector<std::string> finals;
  } cases[] = {
      {"one final, then the marker", {"early"}},
      {"two finals, then the marker", {"first", "second"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Delivering run(2, 1);
    FakeRecognizer& recognizer = run.recognizer;
    ASRResultThread& thread = run.thread;
    int order = 0;
    // The finals take orders 1 to n and the end marker takes n+1, so every final reaches the
    // thread ahead of its marker.
    for (const std::string& word : c.finals) thread.addResponseToqueue(1, ++order, Final(word, "0_to_52", 1));
    thread.addResponseToqueue(1, ++order, {});
    // Waits for all n finals, because mode 2 with the stop on instance 1 sends each one as a final
    // of its own.
    ASSERT_TRUE(recognizer.WaitForFinals(static_cast<int>(c.finals.size())));
    std::vector<std::string> delivered;
    for (const Delivery& d : recognizer.Deliveries()) delivered.push_back(d.result.at("utterance"));
    EXPECT_EQ(delivered, c.finals);
  }
}

TEST_F(ResultOrderTest, LaterSessionWaitsForTheEarlierFinal) {
  // Session 1's final is handed over last, so the thread must hold session 2's final until it
  // arrives and then join the two, earlier instance first.
  recognizer_.stopped = 2;
  thread_.addResponseToqueue(1, 1, {});
  thread_.addResponseToqueue(2, 1, {});
  thread_.addResponseToqueue(2, 2, Final("second", "0_to_10", 11));
  thread_.addResponseToqueue(1, 2, Final("first", "0_to_10", 1));
  ASSERT_TRUE(recognizer_.WaitForFinals(1));
  auto deliveries = recognizer_.Deliveries();
  ASSERT_EQ(deliveries.size(), 1u);
  EXPECT_EQ(deliveries[0].result.at("utterance"), "first second");
  // startSeqNum 11 moves "0_to_10" to "100_to_110", and the doubled space comes from joining two
  // texts that each end in a space.
  EXPECT_EQ(deliveries[0].result.at("itn"), "0_to_10  100_to_110 ");
}

// A further final of an instance (order 3, after its end marker and first
// final) goes out on its own hand-over: it does not wait for an unrelated one.
// The result thread holds its lock while it delivers, so the hand-over below
// reaches it only once it waits again.
TEST_F(ResultOrderTest, FurtherFinalOfASessionGoesOutOnItsOwnHandOver) {
  recognizer_.mode = 2;
  recognizer_.stopped = 1;
  thread_.addResponseToqueue(1, 1, {});
  thread_.addResponseToqueue(1, 2, Final("a", "0_to_1", 1));
  ASSERT_TRUE(recognizer_.WaitForFinals(1));
  // Sent only after the first final has been recorded, which is when the thread is waiting again.
  thread_.addResponseToqueue(1, 3, Final("b", "1_to_2", 1));
  ASSERT_TRUE(recognizer_.WaitForFinals(2));
  EXPECT_EQ(recognizer_.Deliveries().back().result.at("utterance"), "b");
}

TEST_F(ResultOrderTest, CancelDiscardsQueueAndJoinedFinals) {
  // Mode 1 publishes the joined text after session 1's final, and the wait below watches for it.
  recognizer_.mode = 1;
  recognizer_.stopped = 2;
  thread_.addResponseToqueue(1, 1, {});
  thread_.addResponseToqueue(1, 2, Final("one", "0_to_10", 1));
  // Session 1 is joined and shown as a partial result; session 2 waits.
  ASSERT_TRUE(WaitUntil([&] { return !thread_.getMultiSessionResult().empty(); }));
  thread_.addResponseToqueue(2, 1, {});
  // After the cancel the joined text from session 1 is gone, which the next line checks.
  thread_.CancelASRResultThread();
  EXPECT_TRUE(thread_.getMultiSessionResult().empty());
  // A new recognition starts clean: its session 2 final is the whole result.
  thread_.addResponseToqueue(2, 1, {});
  // With startSeqNum 1 and no leftover "one", the delivered utterance is just "fresh".
  thread_.addResponseToqueue(2, 2, Final("fresh", "0_to_10", 1));
  ASSERT_TRUE(recognizer_.WaitForFinals(1));
  EXPECT_EQ(recognizer_.Deliveries().back().result.at("utterance"), "fresh");
}

TEST_F(ResultOrderTest, StopWithItemsWaitingDeliversNothing) {
  // Session 2 is the stopped one, but session 1 has only its end marker, so session 2's final
  // stays held and nothing has gone out when the thread stops.
  recognizer_.stopped = 2;
  thread_.addResponseToqueue(1, 1, {});
  thread_.addResponseToqueue(2, 1, {});
  thread_.addResponseToqueue(2, 2, Final("x", "0_to_1", 1));
  thread_.stopASRResultThread();
  EXPECT_TRUE(recognizer_.Deliveries().empty());
  thread_.addResponseToqueue(3, 1, Final("late", "0_to_1", 1));  // not running: dropped
}

// The expected texts shift each start_to_end pair by ten per step of startSeqNum above 1 (3 gives
// +20, 0 gives -10) and end every pair with one space. Text such as "hello", "7", "7_to_x" or an
// end too large to parse is left out.
TEST(ReplaceITNValuesTest, ShiftsPairsByTheAudioBeforeTheInstance) {
  struct Case {
    const char* text;
    int startSeqNum;
    const char* expected;
  } cases[] = {
      {"0_to_52 52_to_80", 3, "20_to_72 72_to_100 "},
      {"0_to_52", 1, "0_to_52 "},
      {"10_to_20", 0, "0_to_10 "},
      {"0_to_52  52_to_80", 1, "0_to_52 52_to_80 "},
      {"0_to_52 ", 2, "10_to_62 "},
      {"", 5, ""},
      {"hello 5_to_9", 1, "5_to_9 "},
      {"7", 1, ""},
      {"7_to", 1, ""},
      {"7_to_x", 1, ""},
      {"7_to_99999999999", 1, ""},
      {"0_to_52\n", 1, "0_to_52 "},
      {"5\nabcd7", 1, "5_to_7 "},
      {"5_to_9\tx 6", 1, "5_to_9 "},
  };
  // The failure message names the input text and startSeqNum of the failing case.
  for (const Case& c : cases) {
    EXPECT_EQ(replaceITNValues(c.text, c.startSeqNum), c.expected)
        << "\"" << c.text << "\" from " << c.startSeqNum;
  }
}

}  // namespace
