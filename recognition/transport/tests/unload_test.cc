// A host that unloads a module using the transport build right after
// destroying the recognizer, and lives on. Each scenario runs the host
// program (unload_host.cc) as a child process many times: a crash, a
// sanitizer report, a hang or a slow destroy in any run fails the test.
#include <gtest/gtest.h>

#include <string>

#include "race_runs.h"

namespace {

constexpr int kRuns = 20;

class UnloadTest : public ::testing::TestWithParam<const char*> {};

std::string NameOf(const ::testing::TestParamInfo<const char*>& info) {
  std::string name = info.param;
  for (char& c : name)
    if (c == '-') c = '_';
  return name;
}

TEST_P(UnloadTest, HostUnloadsTheModuleRightAfterDestroyAndLivesOn) {
  ExpectEveryRunEndsCleanly({ZR9ASR_UNLOAD_HOST, ZR9ASR_UNLOAD_SERVER, ZR9ASR_UNLOAD_MODULE, GetParam()},
                            kRuns);
}

// destroy() from the host's own thread while a transport call is stalled;
// after the unload the transport answers the stalled call.
INSTANTIATE_TEST_SUITE_P(FromTheHostThread, UnloadTest,
                         ::testing::Values("destroy-with-open-stalled", "destroy-with-close-stalled"), NameOf);

// destroy() from inside a callback, then the unload at once. The recognizer
// winds down by itself after such a destroy; the library finishes that
// before it is unloaded.
INSTANTIATE_TEST_SUITE_P(FromInsideACallback, UnloadTest,
                         ::testing::Values("destroy-in-beginning-of-speech", "destroy-in-results"), NameOf);

// destroy() from inside a callback as a transport call of the command thread
// begins, stalled (or fails), for two dozen recognizers, then the unload at
// once: the unload must not wait for a call the destroy did not cut, and no
// callback enters a listener after its destroy() returned.
class UnloadRaceTest : public ::testing::TestWithParam<const char*> {};

TEST_P(UnloadRaceTest, HostUnloadsTheModuleRightAfterDestroyInsideACallback) {
  ExpectEveryRunEndsCleanly({ZR9ASR_UNLOAD_HOST, ZR9ASR_UNLOAD_SERVER, ZR9ASR_UNLOAD_MODULE, GetParam()});
}

INSTANTIATE_TEST_SUITE_P(RacesWithACallOfTheCommandThread, UnloadRaceTest,
                         ::testing::Values("destroy-in-beginning-of-speech-as-open-stalls",
                                           "destroy-in-beginning-of-speech-as-prepare-stalls",
                                           "destroy-in-beginning-of-speech-as-send-stalls",
                                           "destroy-in-error-of-a-failed-prepare"),
                         NameOf);

}  // namespace
