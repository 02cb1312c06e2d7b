// A host that destroys the recognizer and ends the process at once (exit or
// return from main), from inside each kind of listener callback and from its
// own thread, run as a child process many times: every run ends cleanly,
// with no crash, no sanitizer report and no hang.
#include <gtest/gtest.h>

#include <string>

#include "child_process.h"
#include "loopback_asr_server.h"
#include "test_certificate.h"

namespace {

using loopback_asr::CallPlan;
using loopback_asr::LoopbackAsrServer;
using loopback_asr::TestCertificate;
using loopback_asr::Trigger;

constexpr int kRuns = ZR9ASR_EXIT_HOST_RUNS;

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

}  // namespace
