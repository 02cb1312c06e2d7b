// Runs a host program of the races between a destroy from inside a callback
// and a transport call many times, as child processes with a deadline.
#ifndef ZR9ASR_TRANSPORT_TESTS_RACE_RUNS_H
#define ZR9ASR_TRANSPORT_TESTS_RACE_RUNS_H

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "child_process.h"

// Every run must end cleanly within the deadline. A run that hangs costs the
// whole deadline, so the runs stop after a few failures: by then the fault
// is shown.
inline void ExpectEveryRunEndsCleanly(const std::vector<std::string>& argv, int runs = ZR9ASR_RACE_RUNS) {
  constexpr int kEnoughFailures = 3;
  ChildOptions options;
  options.deadline = std::chrono::seconds(20);
  // Leak checking stays off in the hosts: an unload leaves the platform
  // stand-ins' process-lifetime state unreachable, and an exit leaves the
  // listeners (the in-process tests check the library's leaks).
  options.detectLeaks = false;
  int failed = 0;
  int run = 0;
  std::string first;
  while (run < runs && failed < kEnoughFailures) {
    ++run;
    const auto start = std::chrono::steady_clock::now();
    const ChildResult r = RunChild(argv, options);
    if (r.ExitedCleanly()) continue;
    if (++failed == 1) {
      const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
      first = "run " + std::to_string(run) + " (" + std::to_string(took.count()) + " ms): " + r.Describe();
    }
  }
  EXPECT_EQ(failed, 0) << failed << " of " << run << " runs failed; the first: " << first;
}

#endif  // ZR9ASR_TRANSPORT_TESTS_RACE_RUNS_H
