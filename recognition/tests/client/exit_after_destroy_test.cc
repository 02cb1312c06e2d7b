// Hosts that destroy the recognizer and end the process at once (exit or
// return from main), run as child processes many times: every run ends
// cleanly, with no crash, no sanitizer report, no hang and no callback after
// a destroy returned.
#include <gtest/gtest.h>

#include <string>

#include "child_process.h"
#include "loopback_asr_server.h"
#include "silent_listener.h"
#include "test_certificate.h"

namespace {

using loopback_asr::CallPlan;
using loopback_asr::LoopbackAsrServer;
using loopback_asr::TestCertificate;
using loopback_asr::Trigger;

constexpr int kRuns = ZR9ASR_EXIT_HOST_RUNS;
constexpr int kSequenceRuns = ZR9ASR_EXIT_SEQUENCE_HOST_RUNS;

TEST(ExitAfterDestroyTest, EveryRunEndsCleanly) {
  std::string error;
  auto cert = TestCertificate::Create(&error);
  ASSERT_TRUE(cert) << error;

  struct Case {
    const char* callback;
    const char* end;
    bool failingCall;  // the service ends each call with an error
  } cases[] = {
      {"begin", "exit", false}, {"begin", "return", false}, {"final", "exit", false},
      {"error", "exit", true},  {"host", "exit", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.callback) + " then " + c.end);
    loopback_asr::ServerOptions options;
    options.certPath = cert->certPath();
    options.keyPath = cert->keyPath();
    LoopbackAsrServer server(options);
    CallPlan plan;
    if (c.failingCall) {
      plan.At(Trigger::kAudio, 1).Finish(grpc::StatusCode::UNAVAILABLE, "service went away");
    } else {
      plan.At(Trigger::kInit).Ready().At(Trigger::kEnd).Final("bye", "0_to_10");
    }
    server.SetDefaultPlan(plan);
    ASSERT_TRUE(server.Start(&error)) << error;
    for (int run = 1; run <= kRuns; ++run) {
      const ChildResult result = RunChild({ZR9ASR_EXIT_HOST, std::to_string(server.port()),
                                           cert->certPath(), c.callback, c.end});
      ASSERT_TRUE(result.ExitedCleanly()) << "run " << run << ": " << result.Describe();
    }
  }
}

// One process runs three recognizers: one wound down by itself while its TLS
// handshake hangs, a whole recognition destroyed on the host's thread, and
// one destroyed inside onBeginningOfSpeech after the host worked there for a
// while, its command thread still opening the stream; then main returns at
// once. The library's wind-down owner is made by the first round, before
// what the preparation of a stream makes, so the process must not reach the
// end of its static objects while a wound-down command thread still works,
// and a wound-down recognizer must start no network work of its own (the
// whole recognition would wait behind it). With "linger", a recognizer is
// also destroyed while partial results stream in, and the host waits a
// little after the last destroy before it returns: no callback may enter a
// listener after its recognizer's destroy returned, and the wound-down
// threads, ended by then, must still be joined before the static objects go.
TEST(ExitAfterDestroyTest, ThreeRoundsThenReturnFromMain) {
  std::string error;
  auto cert = TestCertificate::Create(&error);
  ASSERT_TRUE(cert) << error;
  loopback_asr::SilentListener silent;
  ASSERT_TRUE(silent.Start(&error)) << error;
  loopback_asr::ServerOptions options;
  options.certPath = cert->certPath();
  options.keyPath = cert->keyPath();
  LoopbackAsrServer server(options);
  CallPlan whole;
  whole.At(Trigger::kInit).Ready().At(Trigger::kEnd).Final("bye", "0_to_10");
  server.SetDefaultPlan(whole);
  ASSERT_TRUE(server.Start(&error)) << error;
  LoopbackAsrServer chatty(options);
  CallPlan partials;
  partials.At(Trigger::kInit).Ready();
  for (int packet = 1; packet <= 40; ++packet) {
    partials.At(Trigger::kAudio, packet).Partial("p" + std::to_string(packet), "0_to_10");
  }
  chatty.SetDefaultPlan(partials);
  ASSERT_TRUE(chatty.Start(&error)) << error;

  struct Case {
    int holdMs;         // the host's own work inside the callback before its destroy
    const char* last;   // where the last recognizer points: server | silent
    const char* after;  // return | linger
  } cases[] = {
      {5, "server", "return"}, {15, "server", "return"}, {5, "silent", "return"},
      {15, "silent", "return"}, {5, "server", "linger"}, {15, "silent", "linger"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.holdMs) + " ms, last to " + c.last + ", then " + c.after);
    for (int run = 1; run <= kSequenceRuns; ++run) {
      const ChildResult result =
          RunChild({ZR9ASR_EXIT_SEQUENCE_HOST, std::to_string(silent.port()),
                    std::to_string(server.port()), std::to_string(chatty.port()), cert->certPath(),
                    std::to_string(c.holdMs), c.last, c.after});
      ASSERT_TRUE(result.ExitedCleanly()) << "run " << run << ": " << result.Describe();
    }
  }
}

}  // namespace
