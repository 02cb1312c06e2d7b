// A host that links the transport build of the library, destroys each
// recognizer from inside a listener callback as a transport call of the
// command thread begins, and ends the process at once (return from main or
// exit). The host program (exit_host.cc) runs as a child process many times:
// a hang at the end (the library waiting for a call that its destroy did not
// cut), a crash, a sanitizer report or a callback entering the listener after
// destroy() returned fails the test.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "child_process.h"
#include "race_runs.h"

namespace {

struct ExitCase {
  const char* scenario;
  const char* end;  // "return" from main or "exit"
};

void PrintTo(const ExitCase& c, std::ostream* os) { *os << c.scenario << " then " << c.end; }

class ExitTest : public ::testing::TestWithParam<ExitCase> {};

std::string NameOf(const ::testing::TestParamInfo<ExitCase>& info) {
  std::string name = std::string(info.param.scenario) + "_then_" + info.param.end;
  for (char& c : name)
    if (c == '-') c = '_';
  return name;
}

TEST_P(ExitTest, ProcessEndsCleanlyRightAfterADestroyInsideACallback) {
  ExpectEveryRunEndsCleanly({ZR9ASR_EXIT_HOST, GetParam().scenario, GetParam().end});
}

INSTANTIATE_TEST_SUITE_P(
    RacesWithACallOfTheCommandThread, ExitTest,
    ::testing::Values(ExitCase{"destroy-in-beginning-of-speech-as-open-stalls", "return"},
                      ExitCase{"destroy-in-beginning-of-speech-as-prepare-stalls", "return"},
                      ExitCase{"destroy-in-beginning-of-speech-as-send-stalls", "return"},
                      ExitCase{"destroy-in-error-of-a-failed-prepare", "exit"}),
    NameOf);

}  // namespace
