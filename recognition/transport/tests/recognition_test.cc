// Whole recognitions of the transport build through the voice transport
// stand-in: requests, chaining, session reuse, joining, errors, cancel and
// stop in each state.
#include <set>

#include "OrvaneRecognizer.h"
#include "SpeechRecognizer.h"
#include "ItnTimings.h"
#include "TalvixWrapper.h"
#include "transport_fixture.h"
#include "bounded.h"
#include "caller_operations.h"

namespace {

using talvix_testing::Op;

// Returns true for the six operations that carry a session or request through the transport. The
// first test uses it to check that each such call is preceded, on the same client, by a time-out
// call.
bool IsRequestCall(Op op) {
  return op == Op::kOpen || op == Op::kPrepare || op == Op::kSend || op == Op::kProcess ||
         op == Op::kCancel || op == Op::kClose;
}

TEST_F(TransportTest, OneRequestDeliversItsFinalWithShiftedTimingsAndFrameCount) {
  auto peer = InstallPeer({Final("hello there", "0_to_40 50_to_90")});
  Create(MakeConfig("stt.recognition.type.FREE"));
  recognizer_->startListening();
  Speak(10, 0);
  ASSERT_TRUE(WaitForPackets(1, 10));
  gFakeNow += 5;  // the request has run 5 s when its final comes
  recognizer_->stopListening();
  ASSERT_TRUE(listener_.WaitFor("final"));

  const auto requests = peer->Requests();
  ASSERT_EQ(requests.size(), 1u);
  // The whole parameter map is compared, so any added or missing parameter fails the test, not
  // just a changed value.
  EXPECT_EQ(requests[0].params, (Map{{"contenttype", "audio/x-opus-with-header-byte;rate=16000"},
                                     {"getmetadata", "true"},
                                     {"locale", "en-US"},
                                     {"rampcode", "dash_dict"}}));
  EXPECT_GE(requests[0].opusUnits, 50);  // 10 packets of five 20-ms frames
  EXPECT_EQ(requests[0].badUnits, 0);
  EXPECT_TRUE(requests[0].processed);

  const Map final = listener_.Of("final").at(0).map;
  EXPECT_EQ(final.at("utterance"), "hello there");
  EXPECT_EQ(final.at("utterancetoken"), "hello there");
  // The request starts at sequence number 1, so the timings come back with the values as sent.
  // Only a trailing space is added by the shift.
  EXPECT_EQ(final.at("itn"), "0_to_40 50_to_90 ");
  EXPECT_EQ(final.at("instanceId"), "1");
  EXPECT_EQ(final.at("startSeqNum"), "1");
  // The frame count is the decoded sample count divided by 160, using integer division. For
  // example, 8000 decoded samples give "50".
  EXPECT_EQ(final.at("framecount"), std::to_string(requests[0].decodedSamples / 160));
  EXPECT_EQ(final.at("asrLatency"), "0.005000.5.000000");
  EXPECT_TRUE(listener_.Of("error").empty());
  EXPECT_EQ(listener_.Of("begin").size(), 1u);

  // The open of the first session carries the settings' rampcode (it ran
  // ahead, asynchronously); every transport call follows a 15000-ms time-out.
  const auto opens = talvix_testing::CallsOf(Op::kOpen);
  ASSERT_FALSE(opens.empty());
  EXPECT_EQ(opens[0].params, (Map{{"rampcode", "dash_dict"}, {"locale", "en-US"},
                                  {"serviceinfo", "general"}}));
  // Maps each client to its latest call. A request call on a client that has no earlier call fails
  // the ASSERT below.
  std::map<int, talvix_testing::Call> previous;
  for (const auto& call : talvix_testing::Calls()) {
    if (IsRequestCall(call.op)) {
      ASSERT_EQ(previous.count(call.client), 1u);
      EXPECT_EQ(previous[call.client].op, Op::kTimeOut);
      EXPECT_EQ(previous[call.client].number, 15000);
    }
    // Updated after the check, so the entry seen by the next request call on this client is the
    // call just before it.
    previous[call.client] = call;
  }
  EXPECT_EQ(talvix_testing::CallsOf(Op::kEnableLog).at(0).number, 5);

  // Trace lines go out under the session's, the state machine's and the
  // result thread's tags, at the trace priority.
  bool opened = false, sending = false, shiftBegin = false, shiftEnd = false;
  // Each flag is ORed over every line, so it needs one matching line anywhere in the log. The
  // order of the lines is not checked.
  for (const auto& line : dlog_testing::Lines()) {
    opened |= line.tag == "ASR::TalvixWrapper" && line.text == "open success." && line.priority == 4;
    sending |= line.tag == "ASR::OrvaneRecognizer::setState" && line.text == "State::[2]:[3]";
    shiftBegin |= line.tag == "ASR::ASRResultThread" && line.priority == 4 &&
                  line.text == "replaceITNValues begin 0_to_40 50_to_90";
    shiftEnd |= line.tag == "ASR::ASRResultThread" && line.priority == 4 &&
                line.text == "replaceITNValues end 0_to_40 50_to_90 ";
  }
  EXPECT_TRUE(opened);
  EXPECT_TRUE(sending);
  EXPECT_TRUE(shiftBegin);
  EXPECT_TRUE(shiftEnd);
}

// One row for each recognition type. An empty partialUtterances means no onPartialResults may
// reach the listener.
struct ModeCase {
  const char* asrMode;
  std::vector<std::string> partialUtterances;  // in arrival order
  Map final;
};

TEST_F(TransportTest, EndPointsChainRequestsAndModesJoinTheirFinals) {
  const ModeCase cases[] = {
      {"stt.recognition.type.FREE", {},
       {{"utterance", "hello world"}, {"itn", "0_to_40  140_to_160 "}}},
      {"stt.recognition.type.FREE.PARTIAL", {"hel", "hello"},
       {{"utterance", "hello world"}, {"itn", "0_to_40  140_to_160 "}}},
      {"stt.recognition.type.VOICEMEMO", {"hello"},
       {{"utterance", "world"}, {"itn", "140_to_160 "}}},
  };
  // Each case installs its own peer and recognizer and destroys them at the end, then waits for
  // zero live clients. No session is carried over into the next case.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.asrMode);
    // The first turn sends a partial "hel" before its final "hello". The second turn's final
    // "world" arrives with 10_to_30, which the expected 140_to_160 shows shifted by 130 after the
    // first request's 13 packets.
    auto first = Final("hello", "0_to_40");
    first.partials = {{{"utterance", "hel"}, {"itn", "0_to_20"}}};
    auto peer = InstallPeer({first, Final("world", "10_to_30")});
    listener_.Clear();
    Create(MakeConfig(c.asrMode));
    recognizer_->startListening();
    Speak(5, 8);  // the eighth silent packet (800 ms >= 750 ms) is an end point
    // The first request must hold all 13 packets (5 spoken, 8 silent) before the test waits for
    // the end point to start the second request.
    ASSERT_TRUE(WaitForPackets(1, 13));
    // Speaking more only after the second request exists makes sure the next five packets go into
    // it and not into the first.
    ASSERT_TRUE(peer->WaitForRequests([](const auto& r) { return r.size() == 2; }));
    Speak(5, 0);
    ASSERT_TRUE(WaitForPackets(2, 5));
    recognizer_->stopListening();
    ASSERT_TRUE(listener_.WaitFor("final"));

    const auto requests = peer->Requests();
    ASSERT_EQ(requests.size(), 2u);
    // The end-point packet itself still belongs to the first request: 5 + 8 = 13.
    EXPECT_EQ(requests[0].packets, 13);
    EXPECT_TRUE(requests[0].processed);
    std::vector<std::string> partials;
    for (const auto& event : listener_.Of("partial")) partials.push_back(event.map.at("utterance"));
    // FREE passes on no partials. FREE.PARTIAL passes on the transport's partial and then the
    // first final as a partial. VOICEMEMO passes on only the first final as a partial, and its
    // final holds only the last request.
    EXPECT_EQ(partials, c.partialUtterances);
    const Map final = listener_.Of("final").at(0).map;
    for (const auto& entry : c.final) EXPECT_EQ(final.at(entry.first), entry.second) << entry.first;
    EXPECT_EQ(listener_.Of("final").size(), 1u);
    EXPECT_EQ(listener_.Of("end").size(), 1u);
    recognizer_->destroy();
    recognizer_ = nullptr;
    ASSERT_TRUE(Eventually([] { return talvix_testing::LiveClients() == 0; }));
  }
}

TEST_F(TransportTest, RequestIsEndedAtTheFirstPacketAfter120Seconds) {
  std::vector<talvix_testing::RecognitionTurn> turns;
  for (const char* word : {"one", "two", "three", "four", "five"}) turns.push_back(Final(word, "0_to_10"));
  auto peer = InstallPeer(turns);
  Create(MakeConfig("stt.recognition.type.FREE"));
  recognizer_->startListening();
  Speak(3, 0);
  ASSERT_TRUE(WaitForPackets(1, 3));
  // Moves the fake clock 120 s past the request's start, so the next packet handled finds the
  // limit passed.
  gFakeNow += 120;
  Speak(1, 0);
  // At least two, because five turns are scripted and more switches may follow while the stop is
  // on its way.
  ASSERT_TRUE(peer->WaitForRequests([](const auto& r) { return r.size() >= 2; }));
  recognizer_->stopListening();
  ASSERT_TRUE(listener_.WaitFor("final"));

  const auto requests = peer->Requests();
  // Ended at the packet during which the 120-s mark passed (the third or the
  // fourth: the clock moves while the third one is handled).
  EXPECT_GE(requests[0].packets, 3);
  EXPECT_LE(requests[0].packets, 4);
  EXPECT_TRUE(requests[0].processed);
  std::string expected = "one";
  const char* words[] = {"two", "three", "four", "five"};
  // The expected text follows the number of requests seen: two requests give "one two", three give
  // "one two three".
  for (size_t i = 1; i < requests.size(); ++i) expected += std::string(" ") + words[i - 1];
  EXPECT_EQ(listener_.Of("final").at(0).map.at("utterance"), expected);
}

TEST_F(TransportTest, AvailableSessionIsReusedForALaterRequestUnder120Seconds) {
  auto peer = InstallPeer({Final("a", "0_to_10"), Final("b", "0_to_10"), Final("c", "0_to_10"),
                           Final("d", "0_to_10")});
  Create(MakeConfig("stt.recognition.type.FREE.PARTIAL"));
  recognizer_->startListening();
  // Each end point waits until the earlier request's final has reached the
  // result thread (its joined partial arrives), which makes its instance the
  // available one by the next switch at the latest.
  Speak(3, 8);
  // The first joined partial shows that the first request's final reached the result thread before
  // the next end point is spoken.
  ASSERT_TRUE(listener_.WaitFor("partial", 1));
  Speak(3, 8);
  ASSERT_TRUE(listener_.WaitFor("partial", 2));
  Speak(3, 8);
  ASSERT_TRUE(peer->WaitForRequests([](const auto& r) { return r.size() == 4; }));
  Speak(2, 0);
  recognizer_->stopListening();
  ASSERT_TRUE(listener_.WaitFor("final"));

  // Without reuse four requests would take five clients (the first current
  // and next, then a new next at each of the three switches). Reused
  // sessions carry later requests under new instance ids, without a new open.
  EXPECT_LE(talvix_testing::ClientsCreated(), 4);
  // The next instance opens its session on its own thread, which may still be on its way.
  EXPECT_TRUE(Eventually([] {
    // Equal counts mean every created client opened once, so a reused session is never opened
    // again.
    return talvix_testing::CallsOf(Op::kOpen).size() ==
           static_cast<size_t>(talvix_testing::ClientsCreated());
  })) << talvix_testing::CallsOf(Op::kOpen).size() << " opens, "
      << talvix_testing::ClientsCreated() << " clients";
  const auto requests = peer->Requests();
  ASSERT_EQ(requests.size(), 4u);
  std::set<int> clients;
  for (const auto& request : requests) clients.insert(request.client);
  // Fewer distinct clients than requests proves that at least one client carried two requests.
  EXPECT_LT(clients.size(), requests.size());
  const Map final = listener_.Of("final").at(0).map;
  EXPECT_EQ(final.at("utterance"), "a b c d");
  // Each request gets a new instance id even when it runs on a reused session.
  EXPECT_EQ(final.at("instanceId"), "1 2 3 4");
}

TEST_F(TransportTest, RepeatedCreationReusesSessionsUnder270SecondsAndReopensAfter) {
  auto peer = InstallPeer({Final("first", "0_to_10"), Final("second", "0_to_10"),
                           Final("third", "0_to_10")});
  const Config config = MakeConfig("stt.recognition.type.FREE");
  // Creating again with the same settings must return the same recognizer. Each recognition's
  // instance ids start again at 1.
  auto runOnce = [&](const std::string& expected) {
    listener_.Clear();
    ISpeechRecognizer* again = createSpeechRecognizerObject(config);
    // An ASSERT inside this lambda only returns from the lambda, so a failure ends that run, not
    // the whole test.
    ASSERT_EQ(again, recognizer_);
    recognizer_->startListening();
    Speak(4, 0);
    recognizer_->stopListening();
    ASSERT_TRUE(listener_.WaitFor("final"));
    EXPECT_EQ(listener_.Of("final").at(0).map.at("utterance"), expected);
    EXPECT_EQ(listener_.Of("final").at(0).map.at("instanceId"), "1");
  };
  Create(config);
  recognizer_->startListening();
  Speak(4, 0);
  recognizer_->stopListening();
  ASSERT_TRUE(listener_.WaitFor("final"));
  // The current session and the next one, opened ahead.
  ASSERT_TRUE(Eventually([] { return talvix_testing::CallsOf(Op::kOpen).size() == 2; }));
  const int clients = talvix_testing::ClientsCreated();
  // Taken from the wait above: the current session's open and the next one's open.
  const size_t opens = 2;

  // 100 s after the open is under 270 s, so the second run reuses the first client with no new
  // open.
  gFakeNow += 100;  // reused: no new client, no open
  runOnce("second");
  EXPECT_EQ(talvix_testing::ClientsCreated(), clients);
  EXPECT_EQ(talvix_testing::CallsOf(Op::kOpen).size(), opens);
  EXPECT_EQ(peer->Requests().at(1).client, peer->Requests().at(0).client);

  // 100 + 170 = 270 s since the open reaches the limit. The session is closed and opened again on
  // the same client, so ClientsCreated stays the same.
  gFakeNow += 170;  // 270 s after the open: closed and opened again
  runOnce("third");
  EXPECT_EQ(talvix_testing::ClientsCreated(), clients);
  const auto closes = talvix_testing::CallsOf(Op::kClose);
  ASSERT_FALSE(closes.empty());
  // The close falls on the client that then carries the third request, the one reopened.
  EXPECT_EQ(closes.back().client, peer->Requests().at(2).client);
  EXPECT_GT(talvix_testing::CallsOf(Op::kOpen).size(), opens);
  EXPECT_EQ(talvix_testing::CallsOf(Op::kOpen).back().params.at("rampcode"), "dash");
}

TEST_F(TransportTest, ChangedSettingsCloseEverySessionAndTheNextStartUsesThem) {
  auto peer = InstallPeer({Final("first", "0_to_10"), Final("second", "0_to_10")});
  Create(MakeConfig("stt.recognition.type.FREE"));
  recognizer_->startListening();
  Speak(4, 0);
  recognizer_->stopListening();
  ASSERT_TRUE(listener_.WaitFor("final"));
  // Counted after the first recognition, so the two clients made after the change can be checked
  // against it.
  const int clients = talvix_testing::ClientsCreated();

  // Only the recognition type changes: still a change.
  ISpeechRecognizer* again =
      createSpeechRecognizerObject(MakeConfig("stt.recognition.type.VOICEMEMO", "ko-KR"));
  EXPECT_EQ(again, recognizer_);
  // Every session of the old settings is closed before the next start.
  ASSERT_TRUE(Eventually([] { return talvix_testing::LiveClients() == 0; }));
  listener_.Clear();
  // Clearing the log leaves only the lines written by this start.
  dlog_testing::Clear();
  recognizer_->startListening();
  // The start finds no instance and makes a current and a next one.
  std::vector<std::string> made;
  // The rfind(prefix, 0) == 0 form is a prefix test.
  for (const auto& line : dlog_testing::Lines()) {
    if (line.text == "startProcessingAudio() instanceList.size() is ZERO" ||
        line.text.rfind("in newTalvixInstance", 0) == 0)
      made.push_back(line.tag + " " + line.text);
  }
  // Exactly four lines, in order: no instance found, the call that makes instances, then the
  // current instance and the next one.
  ASSERT_EQ(made.size(), 4u);
  EXPECT_EQ(made[0], "ASR::OrvaneRecognizer startProcessingAudio() instanceList.size() is ZERO");
  EXPECT_EQ(made[1], "ASR::OrvaneRecognizer-TalvixWrapper in newTalvixInstance");
  EXPECT_EQ(made[2].rfind("ASR::OrvaneRecognizer-TalvixWrapper in newTalvixInstance-created mCurInstance ", 0), 0u);
  EXPECT_EQ(made[3].rfind("ASR::OrvaneRecognizer-TalvixWrapper in newTalvixInstance-created mNextInstance ", 0), 0u);
  Speak(4, 0);
  recognizer_->stopListening();
  ASSERT_TRUE(listener_.WaitFor("final"));
  EXPECT_EQ(talvix_testing::ClientsCreated(), clients + 2);
  // The second request carries the new locale, so the start used the changed settings.
  EXPECT_EQ(peer->Requests().at(1).params.at("locale"), "ko-KR");
  EXPECT_EQ(listener_.Of("final").at(0).map.at("utterance"), "second");
}

// The error code the peer sends and the text the listener must receive for it.
struct ErrorCase {
  const char* code;
  const char* text;
};

TEST_F(TransportTest, TransportErrorsReachTheListenerAndANewStartRecovers) {
  // A code with no known text is reported as "Unknown error" followed by the code.
  const ErrorCase cases[] = {{"612", "612: ASR timed out"},
                             {"611", "611: Diff btw ccl calls > 10 s"},
                             {"77", "Unknown error 77"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    talvix_testing::RecognitionTurn failing;
    failing.err = c.code;
    // The peer fails after the second packet of the request, while audio is still being sent.
    failing.errAfterPackets = 2;
    auto peer = InstallPeer({failing, Final("again", "0_to_10")});
    listener_.Clear();
    const Config config = MakeConfig("stt.recognition.type.FREE");
    Create(config);
    recognizer_->startListening();
    Speak(6, 0);
    ASSERT_TRUE(listener_.WaitFor("error"));
    EXPECT_EQ(listener_.Of("error").at(0).text, c.text);
    recognizer_->stopListening();  // as a host does after an error

    // Creating again with the same settings is enough to recover after the error. No destroy is
    // needed.
    createSpeechRecognizerObject(config);
    recognizer_->startListening();
    Speak(3, 0);
    recognizer_->stopListening();
    ASSERT_TRUE(listener_.WaitFor("final"));
    EXPECT_EQ(listener_.Of("final").size(), 1u);
    EXPECT_EQ(listener_.Of("final").at(0).map.at("utterance"), "again");
    EXPECT_EQ(listener_.Of("error").size(), 1u);
    const auto requests = peer->Requests();
    ASSERT_EQ(requests.size(), 2u);
    // Nothing of the failed recognition's audio went into the new request.
    EXPECT_LE(requests[1].packets, 4);
    // The new request runs on a client other than the failed one.
    EXPECT_NE(requests[1].client, requests[0].client);
    recognizer_->destroy();
    recognizer_ = nullptr;
    ASSERT_TRUE(Eventually([] { return talvix_testing::LiveClients() == 0; }));
  }
}

TEST_F(TransportTest, CancelDuringAnAsynchronousOpenLeavesTheInstanceToItsOpenThread) {
  auto peer = InstallPeer({Final("after", "0_to_10")});
  // The open blocks until ReleaseStalls.
  talvix_testing::Fault stall;
  stall.stall = true;
  talvix_testing::ScriptFaults(Op::kOpen, {stall});
  Create(MakeConfig("stt.recognition.type.FREE"));
  // Waits until the asynchronous open that creation starts is held, so the start below meets it
  // still pending.
  ASSERT_TRUE(talvix_testing::WaitForStalled(Op::kOpen));
  recognizer_->startListening();  // the start waits for the stalled open
  Speak(2, 0);
  recognizer_->cancelRecognition();
  // The given-up instance goes when its open returns; the other is released.
  talvix_testing::ReleaseStalls();
  // Both clients are gone once the stalled open returns: the one given up by the cancel, and the
  // other that was released.
  ASSERT_TRUE(Eventually([] { return talvix_testing::LiveClients() == 0; }));
  EXPECT_TRUE(listener_.Of("error").empty());
  // No request reached the peer, so neither the two packets spoken nor the cancel produced one.
  EXPECT_TRUE(peer->Requests().empty());

  recognizer_->startListening();
  Speak(3, 0);
  recognizer_->stopListening();
  ASSERT_TRUE(listener_.WaitFor("final"));
  EXPECT_EQ(listener_.Of("final").at(0).map.at("utterance"), "after");
  // At most 4 packets: the 3 new ones plus one. The 2 packets of the cancelled start would make at
  // least 5.
  EXPECT_LE(peer->Requests().at(0).packets, 4);
}

TEST_F(TransportTest, FailedOpenAtStartReachesTheListener) {
  // Each scripted open fault, paired with the text every onError must carry for it.
  struct Case {
    talvix_testing::Fault fault;
    const char* error;
  } cases[] = {
      {talvix_testing::Fault{false, false, "", true}, "Transport session open failed"},
      {talvix_testing::Fault{false, true, "refused", false}, "refused"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    InstallPeer({Final("never", "0_to_10")});
    listener_.Clear();
    // The asynchronous open at creation and the start's own open: two attempts each.
    talvix_testing::ScriptFaults(Op::kOpen, {c.fault, c.fault, c.fault, c.fault});
    Create(MakeConfig("stt.recognition.type.FREE"));
    recognizer_->startListening();
    ASSERT_TRUE(listener_.WaitFor("error"));
    // Every error reported, from either open attempt, carries the same text.
    for (const auto& event : listener_.Of("error")) EXPECT_EQ(event.text, c.error);
    Speak(2, 0);
    recognizer_->stopListening();
    recognizer_->destroy();
    recognizer_ = nullptr;
    EXPECT_TRUE(listener_.Of("final").empty());
    // No session ever opened, so no request was prepared.
    EXPECT_TRUE(talvix_testing::CallsOf(Op::kPrepare).empty());
    ASSERT_TRUE(Eventually([] { return talvix_testing::LiveClients() == 0; }));
    talvix_testing::Reset();
  }
}

TEST_F(TransportTest, StopIsIgnoredOutsideARequestAndEndsOneInside) {
  auto peer = InstallPeer({Final("late", "0_to_10")});
  // OPENED: the prepare failed, so there is no request to end.
  talvix_testing::ScriptFaults(Op::kPrepare, {talvix_testing::Fault{false, true, "no", false}});
  Create(MakeConfig("stt.recognition.type.FREE"));
  recognizer_->startListening();
  ASSERT_TRUE(listener_.WaitFor("error"));
  EXPECT_EQ(listener_.Of("error").at(0).text, "no");
  Speak(2, 0);
  recognizer_->stopListening();
  // The recognizer made by the fixture is a SpeechRecognizer, so the cast gives access to the
  // inner state machine.
  auto* inner = static_cast<SpeechRecognizer*>(recognizer_)->innerRecognizer();
  ASSERT_TRUE(Eventually([&] { return !inner->isAudioRunning(); }));
  // The stop in OPENED sent no process call.
  EXPECT_TRUE(talvix_testing::CallsOf(Op::kProcess).empty());

  // IDLE after a cancel: the stop does nothing either.
  recognizer_->cancelRecognition();
  recognizer_->stopListening();
  // After the cancel the recognizer reaches IDLE, and the stop that follows leaves it there.
  ASSERT_TRUE(Eventually([&] { return inner->getState() == IDLE; }));

  // A new start from OPENED or IDLE prepares and the stop ends the request.
  createSpeechRecognizerObject(MakeConfig("stt.recognition.type.FREE"));
  recognizer_->startListening();
  Speak(3, 0);
  recognizer_->stopListening();
  ASSERT_TRUE(listener_.WaitFor("final"));
  // One process call in all, from this stop only. The two earlier stops added none.
  EXPECT_EQ(talvix_testing::CallsOf(Op::kProcess).size(), 1u);
  EXPECT_EQ(listener_.Of("final").at(0).map.at("utterance"), "late");
  EXPECT_EQ(peer->Requests().size(), 1u);
}

TEST_F(TransportTest, DestroyAndCreateBuildANewRecognizer) {
  InstallPeer({Final("x", "0_to_10"), Final("y", "0_to_10")});
  const Config config = MakeConfig("stt.recognition.type.FREE");
  Create(config);
  recognizer_->startListening();
  Speak(3, 0);
  recognizer_->stopListening();
  ASSERT_TRUE(listener_.WaitFor("final"));
  // recognizer_ is not cleared here: Create below replaces it.
  recognizer_->destroy();
  ASSERT_TRUE(Eventually([] { return talvix_testing::LiveClients() == 0; }));
  listener_.Clear();
  Create(config);
  recognizer_->startListening();
  Speak(2, 0);
  recognizer_->stopListening();
  ASSERT_TRUE(listener_.WaitFor("final"));
  // The new recognizer numbers its instances from 1 again.
  EXPECT_EQ(listener_.Of("final").at(0).map.at("instanceId"), "1");
}

TEST_F(TransportTest, FinalsWithoutTimingsGetTheFrameCountOrAreDropped) {
  const struct {
    const char* asrMode;
    const char* utterance;  // of the stopped request's final
  } cases[] = {{"stt.recognition.type.VOICEMEMO", ""}, {"stt.recognition.type.FREE", "ok"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.asrMode);
    // The earlier request's final has no timings: dropped, not joined.
    auto peer = InstallPeer({Final("uh huh", ""), Final("ok", "")});
    listener_.Clear();
    Create(MakeConfig(c.asrMode));
    recognizer_->startListening();
    // 3 spoken and 8 silent packets make 11, and the eighth silent one is the end point that
    // starts the second request.
    Speak(3, 8);
    ASSERT_TRUE(peer->WaitForRequests([](const auto& r) { return r.size() == 2; }));
    Speak(3, 0);
    recognizer_->stopListening();
    ASSERT_TRUE(listener_.WaitFor("final"));
    // The first final is dropped, so not even VOICEMEMO passes it on as a partial.
    EXPECT_TRUE(listener_.Of("partial").empty());
    const Map final = listener_.Of("final").at(0).map;
    EXPECT_EQ(final.at("utterance"), c.utterance);
    const int start = std::stoi(final.at("startSeqNum"));
    EXPECT_EQ(start, 12);  // after the 11 packets of the first request
    // A final without timings gets "0_to_" plus its frame count, shifted from sequence number 12
    // by the same function the library uses.
    EXPECT_EQ(final.at("itn"), replaceITNValues("0_to_" + final.at("framecount"), start));
    EXPECT_FALSE(final.at("framecount").empty());
    recognizer_->destroy();
    recognizer_ = nullptr;
    ASSERT_TRUE(Eventually([] { return talvix_testing::LiveClients() == 0; }));
  }
}

TEST_F(TransportTest, RepeatedCreationRenumbersCurrentAndNextAndClosesTheOthers) {
  // The first request's final comes after the switch, so the switch makes a
  // new next instance: three are listed afterwards.
  auto first = Final("a", "0_to_10");
  // The first request's final is held back until ReleaseHeldFinals, so it arrives after the
  // switch.
  first.holdFinal = true;
  auto peer = InstallPeer({first, Final("b", "0_to_10"), Final("c", "0_to_10")});
  const Config config = MakeConfig("stt.recognition.type.FREE");
  Create(config);
  recognizer_->startListening();
  Speak(3, 8);
  ASSERT_TRUE(peer->WaitForRequests([](const auto& r) { return r.size() == 2; }));
  // Released only once the second request exists, so the switch found no available instance and
  // made a new next one.
  peer->ReleaseHeldFinals();
  Speak(2, 0);
  recognizer_->stopListening();
  ASSERT_TRUE(listener_.WaitFor("final"));
  OrvaneRecognizer* inner = static_cast<SpeechRecognizer*>(recognizer_)->innerRecognizer();
  // Three opens: the first current instance, its next one, and the one made at the switch.
  ASSERT_TRUE(Eventually([] { return talvix_testing::CallsOf(Op::kOpen).size() == 3; }));
  ASSERT_EQ(inner->instances().size(), 3u);
  TalvixWrapper* current = inner->currentInstance();
  TalvixWrapper* next = inner->nextInstance();
  const size_t closesBefore = talvix_testing::CallsOf(Op::kClose).size();

  // Creating again with the same settings keeps the current and next instances as ids 1 and 2 and
  // closes the rest.
  createSpeechRecognizerObject(config);
  const auto listed = inner->instances();
  EXPECT_EQ(listed, (std::map<int, TalvixWrapper*>{{1, current}, {2, next}}));
  EXPECT_EQ(current->instanceId(), 1);
  EXPECT_EQ(next->instanceId(), 2);
  // The first request's instance is closed on a thread of its own and deleted.
  ASSERT_TRUE(Eventually([] { return talvix_testing::LiveClients() == 2; }));
  EXPECT_EQ(talvix_testing::CallsOf(Op::kClose).size(), closesBefore + 1);

  listener_.Clear();
  recognizer_->startListening();
  Speak(2, 0);
  recognizer_->stopListening();
  ASSERT_TRUE(listener_.WaitFor("final"));
  EXPECT_EQ(listener_.Of("final").at(0).map.at("utterance"), "c");
  // The renumbered current instance carries the next request as instance 1.
  EXPECT_EQ(listener_.Of("final").at(0).map.at("instanceId"), "1");
}

TEST_F(TransportTest, AudioAfterTheEndOfARecognitionIsNotSentInTheNextOne) {
  // Ends the first recognition once by stop and once by cancel, then checks the same limit on the
  // next request.
  for (const bool cancel : {false, true}) {
    SCOPED_TRACE(cancel ? "cancel" : "stop");
    auto peer = InstallPeer({Final("first", "0_to_10"), Final("second", "0_to_10")});
    listener_.Clear();
    Create(MakeConfig("stt.recognition.type.FREE"));
    recognizer_->startListening();
    Speak(3, 0);
    ASSERT_TRUE(WaitForPackets(1, 3));
    if (cancel) {
      recognizer_->cancelRecognition();
    } else {
      recognizer_->stopListening();
      ASSERT_TRUE(listener_.WaitFor("final"));
    }
    Speak(6, 0);  // late audio of the ended recognition
    recognizer_->startListening();
    Speak(2, 0);
    recognizer_->stopListening();
    // Waits until the second request is processed, so its packet count is final.
    ASSERT_TRUE(peer->WaitForRequests([](const auto& r) { return r.size() == 2 && r[1].processed; }));
    EXPECT_LE(peer->Requests().at(1).packets, 3);  // the two new packets and a padded last one
    recognizer_->destroy();
    recognizer_ = nullptr;
    ASSERT_TRUE(Eventually([] { return talvix_testing::LiveClients() == 0; }));
  }
}

TEST_F(TransportTest, AudioSentBeforeTheFirstStartGoesIntoItsRequest) {
  // Five rounds, because the order in which the queued audio and the start command arrive may vary
  // between runs.
  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE(round);
    auto peer = InstallPeer({Final("early", "0_to_10")});
    listener_.Clear();
    dlog_testing::Clear();
    Create(MakeConfig("stt.recognition.type.FREE"));
    Speak(4, 0);  // queued: the audio thread of the start takes it
    recognizer_->startListening();
    Speak(1, 0);
    recognizer_->stopListening();
    ASSERT_TRUE(listener_.WaitFor("final"));
    ASSERT_EQ(peer->Requests().size(), 1u);
    // None of its packets came before the start command and was ignored.
    EXPECT_GE(peer->Requests().at(0).packets, 5);
    // No packet was dropped for arriving before the start.
    EXPECT_FALSE(dlog_testing::Contains("Ignoring::send"));
    recognizer_->destroy();
    recognizer_ = nullptr;
    ASSERT_TRUE(Eventually([] { return talvix_testing::LiveClients() == 0; }));
  }
}

TEST_F(TransportTest, OpensPassTheProxyFlagsOfTheSettings) {
  const struct {
    bool useWebProxy;
    bool useProxy;
    bool noProxy;
  } cases[] = {{true, true, false}, {false, false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.useWebProxy);
    InstallPeer({});
    Config config = MakeConfig("stt.recognition.type.FREE");
    config.setServerDetails("127.0.0.1", 5443, true, "", "proxy.example", 3128, c.useWebProxy);
    Create(config);
    // The open made at creation already carries the flags, so no start is needed.
    ASSERT_TRUE(Eventually([] { return !talvix_testing::CallsOf(Op::kOpen).empty(); }));
    const auto open = talvix_testing::CallsOf(Op::kOpen).at(0);
    EXPECT_EQ(open.useProxy, c.useProxy);
    EXPECT_EQ(open.noProxy, c.noProxy);
    recognizer_->destroy();
    recognizer_ = nullptr;
    ASSERT_TRUE(Eventually([] { return talvix_testing::LiveClients() == 0; }));
    talvix_testing::Reset();
  }
}

TEST_F(TransportTest, RecognitionModeFollowsTheExactTypeTextAtEachStart) {
  InstallPeer({});
  // The expected mode after each start. The lowercase text is not an exact type text, so it keeps
  // the 2 of the step before.
  const struct {
    const char* asrMode;
    int mode;
  } steps[] = {
      {"stt.recognition.type.VOICEMEMO", 2},
      {"stt.recognition.type.free.partial", 2},  // not a type text: unchanged
      {"stt.recognition.type.FREE.PARTIAL", 1},
      {"stt.recognition.type.MAP", 0},
  };
  // Created with the first type. The loop then creates again with each step's type, the first one
  // included.
  Create(MakeConfig(steps[0].asrMode));
  auto* inner = static_cast<SpeechRecognizer*>(recognizer_)->innerRecognizer();
  for (const auto& step : steps) {
    SCOPED_TRACE(step.asrMode);
    createSpeechRecognizerObject(MakeConfig(step.asrMode));
    recognizer_->startListening();
    // The mode is read after the start, since each start takes it from the type text.
    EXPECT_EQ(inner->getAsrMode(), step.mode);
    // Each step is ended by a cancel, so the next creation meets no running recognition.
    recognizer_->cancelRecognition();
  }
}

TEST_F(TransportTest, CancelInIdleKeepsAnOpenCurrentInstanceAndReplacesAClosedOne) {
  auto peer = InstallPeer({Final("one", "0_to_10"), Final("two", "0_to_10"),
                           Final("three", "0_to_10")});
  // A failed send leaves the current instance (client 1) closed and the
  // recognizer IDLE.
  talvix_testing::ScriptFaults(Op::kSend, {talvix_testing::Fault{false, true, "lost", false}});
  Create(MakeConfig("stt.recognition.type.FREE"));
  auto* inner = static_cast<SpeechRecognizer*>(recognizer_)->innerRecognizer();
  recognizer_->startListening();
  Speak(3, 0);
  ASSERT_TRUE(listener_.WaitFor("error"));
  EXPECT_EQ(listener_.Of("error").at(0).text, "lost");
  recognizer_->stopListening();
  ASSERT_TRUE(Eventually([&] { return inner->getState() == IDLE; }));
  EXPECT_FALSE(inner->currentInstance()->isOpened());
  TalvixWrapper* closed = inner->currentInstance();
  TalvixWrapper* next = inner->nextInstance();
  // A cancel in IDLE with a closed current instance moves the next instance into the current
  // place.
  recognizer_->cancelRecognition();
  // The replacement happens asynchronously, so the test waits for the current instance to change.
  ASSERT_TRUE(Eventually([&] { return inner->currentInstance() != closed; }));
  EXPECT_EQ(inner->currentInstance(), next);

  recognizer_->startListening();
  Speak(3, 0);
  recognizer_->stopListening();
  ASSERT_TRUE(listener_.WaitFor("final"));
  ASSERT_EQ(peer->Requests().size(), 2u);
  // On the former next instance, not on a reopened client of the failed one.
  EXPECT_NE(peer->Requests().at(1).client, peer->Requests().at(0).client);
  TalvixWrapper* used = inner->currentInstance();
  const size_t opens = talvix_testing::CallsOf(Op::kOpen).size();

  // Now IDLE with an open current instance: the cancel keeps it.
  ASSERT_TRUE(Eventually([&] { return inner->getState() == IDLE; }));
  listener_.Clear();
  recognizer_->cancelRecognition();
  recognizer_->startListening();
  Speak(3, 0);
  recognizer_->stopListening();
  ASSERT_TRUE(listener_.WaitFor("final"));
  EXPECT_EQ(listener_.Of("final").at(0).map.at("utterance"), "three");
  ASSERT_EQ(peer->Requests().size(), 3u);
  // The kept session carries the third request on the same client as the second.
  EXPECT_EQ(peer->Requests().at(2).client, peer->Requests().at(1).client);
  EXPECT_EQ(inner->currentInstance(), used);
  // No open for the kept session; at most the next one was opened ahead.
  EXPECT_LE(talvix_testing::CallsOf(Op::kOpen).size(), opens + 1);
}


// --- hosts that call back, stall or restart ------------------------------------------

enum class Callback { kBegin, kEnd, kPartial, kFinal, kTransportError, kCommandError };

// Gives the label used in SCOPED_TRACE and AwaitOrDie. The final return covers a value outside the
// enum.
const char* NameOf(Callback c) {
  switch (c) {
    case Callback::kBegin: return "onBeginningOfSpeech (audio thread)";
    case Callback::kEnd: return "onEndOfSpeech (audio thread)";
    case Callback::kPartial: return "onPartialResults (transport thread)";
    case Callback::kFinal: return "onResults (result thread)";
    case Callback::kTransportError: return "onError (transport thread)";
    case Callback::kCommandError: return "onError of a failed send (command thread)";
  }
  return "";
}

// Runs one caller operation from inside the first callback of one kind.
class ReentrantListener : public RecordingListener {
 public:
  // The kind is one of "begin", "end", "partial", "final" or "error", matched against the
  // callback's name in Act.
  ReentrantListener(const char* kind, std::function<void()> operation)
      : kind_(kind), operation_(std::move(operation)) {}
  void onBeginningOfSpeech() override {
    // Each override records the event before acting, so the test's later counts include the
    // callback that ran the operation.
    RecordingListener::onBeginningOfSpeech();
    Act("begin");
  }
  void onEndOfSpeech() override {
    RecordingListener::onEndOfSpeech();
    Act("end");
  }
  void onPartialResults(Map result) override {
    RecordingListener::onPartialResults(result);
    Act("partial");
  }
  void onResults(Map result) override {
    RecordingListener::onResults(result);
    Act("final");
  }
  void onError(std::string text) override {
    RecordingListener::onError(text);
    Act("error");
  }
  // True only after the operation has returned from inside the callback.
  bool returned() const { return returned_.load(); }
  // Milliseconds the operation spent inside the callback. It stays 0 until the operation returns.
  long long took() const { return took_.load(); }

 private:
  void Act(const std::string& kind) {
    // The exchange lets only the first matching callback run the operation, even when callbacks
    // come on different threads.
    if (kind != kind_ || acted_.exchange(true)) return;
    const auto start = std::chrono::steady_clock::now();
    operation_();
    // took_ is stored before returned_, so once returned() reads true, took() gives the measured
    // time.
    took_ = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
                .count();
    returned_ = true;
  }
  const std::string kind_;
  std::function<void()> operation_;
  std::atomic<bool> acted_{false};
  std::atomic<bool> returned_{false};
  std::atomic<long long> took_{0};
};

// Every callback of the transport build x every caller operation, from
// inside the callback on the library's thread: the operation returns
// promptly and the recognizer goes on working.
TEST_F(TransportTest, CallerOperationsFromInsideEveryCallback) {
  // Six callbacks by five operations: 30 combinations, each with its own peer, recognizer and
  // listener.
  const Callback callbacks[] = {Callback::kBegin, Callback::kEnd, Callback::kPartial,
                                Callback::kFinal, Callback::kTransportError, Callback::kCommandError};
  const Operation operations[] = {Operation::kStart, Operation::kStop, Operation::kCancel,
                                  Operation::kCreateAndStart, Operation::kDestroy};
  for (Callback callback : callbacks) {
    for (Operation operation : operations) {
      SCOPED_TRACE(std::string(NameOf(operation)) + " from " + NameOf(callback));
      // Clears recorded calls and scripted faults from the combination before, since the fault for
      // a command error is scripted below.
      talvix_testing::Reset();
      // Six identical turns, so every request an operation starts gets the final "next".
      std::vector<talvix_testing::RecognitionTurn> turns(6, Final("next", "0_to_10"));
      std::string type = "stt.recognition.type.FREE";
      const char* kind = "final";
      int silence = 0;
      switch (callback) {
        case Callback::kBegin: kind = "begin"; break;
        // Nine silent packets pass the eighth, which is the end point, so onEndOfSpeech is called.
        case Callback::kEnd: kind = "end"; silence = 9; break;
        case Callback::kPartial:
          kind = "partial";
          type = "stt.recognition.type.FREE.PARTIAL";
          turns[0].partials = {{{"utterance", "he"}, {"itn", "0_to_5"}}};
          break;
        case Callback::kFinal: break;
        case Callback::kTransportError:
          kind = "error";
          // The peer reports 612 after the first packet, so onError comes from the transport
          // thread.
          turns[0].err = "612";
          turns[0].errAfterPackets = 1;
          break;
        case Callback::kCommandError:
          kind = "error";
          // A refused send makes the command thread report the error.
          talvix_testing::ScriptFaults(Op::kSend, {talvix_testing::Fault{false, true, "send refused", false}});
          break;
      }
      InstallPeer(turns);
      const Config config = MakeConfig(type);
      destroyedByCallback_ = false;
      // The operation is copied into the lambda. The recognizer and settings are taken by
      // reference, so CreateAndStart and Destroy act on the recognizer_ current at the time the
      // callback runs.
      ReentrantListener listener(kind, [&, operation] {
        switch (operation) {
          case Operation::kStart: recognizer_->startListening(); break;
          case Operation::kStop: recognizer_->stopListening(); break;
          case Operation::kCancel: recognizer_->cancelRecognition(); break;
          case Operation::kCreateAndStart: createSpeechRecognizerObject(config)->startListening(); break;
          case Operation::kDestroy: DestroyFromCallback(); break;
        }
      });
      // Created directly instead of through the fixture, and given this listener in place of
      // listener_.
      recognizer_ = createSpeechRecognizerObject(config);
      recognizer_->setListener(&listener);
      recognizer_->startListening();
      Speak(3, silence);
      // The final comes only after the stop, so this callback needs the stop to fire at all.
      if (callback == Callback::kFinal) recognizer_->stopListening();
      // A callback that never returns would hang the run, so the wait ends the process with this
      // label.
      AwaitOrDie(std::string(NameOf(operation)) + " from " + NameOf(callback), [&] { return listener.returned(); });
      // Any operation taking a second or more inside the callback fails the test.
      EXPECT_LT(listener.took(), 1000) << "milliseconds inside the callback";
      if (operation == Operation::kDestroy) {
        recognizer_ = nullptr;
        ASSERT_TRUE(Eventually([] { return talvix_testing::LiveClients() == 0; }));
        continue;
      }
      // After a stop no further recognition is checked. After a start or a create-and-start the
      // recognizer is still listening; after a cancel it needs a new start.
      if (operation != Operation::kStop) {
        const size_t finalsBefore = listener.Of("final").size();
        const size_t errorsBefore = listener.Of("error").size();
        if (operation == Operation::kCancel) recognizer_->startListening();
        Speak(3, 0);
        recognizer_->stopListening();
        // Waits for one final more than were seen before, so a final delivered inside the callback
        // doesn't count.
        ASSERT_TRUE(listener.WaitFor("final", finalsBefore + 1));
        EXPECT_EQ(listener.Of("final").back().map.at("utterance"), "next");
        EXPECT_EQ(listener.Of("error").size(), errorsBefore) << "a cancel brings no onError";
      }
      // The destroy itself is run with a bound, so a destroy that hangs after the callback fails
      // instead of blocking.
      RunBounded("destroy", [this] { recognizer_->destroy(); });
      recognizer_ = nullptr;
      ASSERT_TRUE(Eventually([] { return talvix_testing::LiveClients() == 0; }));
    }
  }
}

// A command that sits in a stalled transport call holds up no caller
// operation: start, create and cancel return at once (the cancel cuts the call).
TEST_F(TransportTest, StalledTransportCallHoldsUpNoCallerOperation) {
  InstallPeer({Final("never", "0_to_10"), Final("next", "0_to_10"), Final("next", "0_to_10")});
  // The first send blocks in the transport until the call is cut.
  talvix_testing::ScriptFaults(Op::kSend, {talvix_testing::Fault{true, false, "", false}});
  const Config config = MakeConfig("stt.recognition.type.FREE");
  Create(config);
  recognizer_->startListening();
  Speak(3, 0);
  ASSERT_TRUE(talvix_testing::WaitForStalled(Op::kSend));
  // Each operation must return within a second while the send is still held.
  EXPECT_LT(RunBounded("startListening", [this] { recognizer_->startListening(); }).count(), 1000);
  EXPECT_LT(RunBounded("createSpeechRecognizerObject", [&] { createSpeechRecognizerObject(config); }).count(),
            1000);
  EXPECT_LT(RunBounded("cancelRecognition", [this] { recognizer_->cancelRecognition(); }).count(), 1000);
  // After the cancel, a new start must reach a final on a working session.
  recognizer_->startListening();
  Speak(3, 0);
  recognizer_->stopListening();
  ASSERT_TRUE(listener_.WaitFor("final"));
  EXPECT_EQ(listener_.Of("final").back().map.at("utterance"), "next");
  EXPECT_TRUE(listener_.Of("error").empty());
}

// The final of a stopped recognition that comes after the next start is
// dropped: it is never joined into the next one's result.
TEST_F(TransportTest, LateFinalOfAStoppedRecognitionIsDropped) {
  auto first = Final("FIRST", "0_to_10");
  first.holdFinal = true;
  auto peer = InstallPeer({first, Final("SECOND", "0_to_10")});
  Create(MakeConfig("stt.recognition.type.FREE"));
  recognizer_->startListening();
  Speak(3, 0);
  recognizer_->stopListening();
  // Waits until the first request has been processed but its final is still held.
  ASSERT_TRUE(peer->WaitForRequests([](const auto& r) { return !r.empty() && r[0].processed; }));
  // The second start comes before the first final is released.
  recognizer_->startListening();
  ASSERT_TRUE(peer->WaitForRequests([](const auto& r) { return r.size() == 2; }));
  // Releasing now makes the first final arrive during the second recognition.
  peer->ReleaseHeldFinals();
  Speak(3, 0);
  recognizer_->stopListening();
  ASSERT_TRUE(listener_.WaitFor("final"));
  const auto finals = listener_.Of("final");
  // Only the second recognition's final reaches the listener. The late one is neither joined nor
  // delivered.
  ASSERT_EQ(finals.size(), 1u);
  EXPECT_EQ(finals[0].map.at("utterance"), "SECOND");
  EXPECT_TRUE(dlog_testing::Contains("of ended recognition"));
}

}  // namespace
