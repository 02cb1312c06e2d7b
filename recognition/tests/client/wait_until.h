// Waiting on a condition with a deadline, for conditions that no test hook
// signals (log lines, server records).
#ifndef ZR9ASR_TESTS_CLIENT_WAIT_UNTIL_H
#define ZR9ASR_TESTS_CLIENT_WAIT_UNTIL_H

#include <chrono>
#include <thread>

template <typename Predicate>
bool WaitUntil(Predicate predicate, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!predicate()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

#endif  // ZR9ASR_TESTS_CLIENT_WAIT_UNTIL_H
