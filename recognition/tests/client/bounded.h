// Runs an operation on a thread of its own and waits for it with a deadline.
// A hang ends the test program at once (with a message naming the
// operation), so that a deadlock fails the test instead of blocking CI.
#ifndef ZR9ASR_TESTS_CLIENT_BOUNDED_H
#define ZR9ASR_TESTS_CLIENT_BOUNDED_H

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

struct BoundedRun {
  std::mutex mutex;
  std::condition_variable done;
  bool finished = false;
};

// Returns how long `operation` took; ends the program when it takes longer
// than `deadline`.
inline std::chrono::milliseconds RunBounded(const std::string& what, std::function<void()> operation,
                                            std::chrono::milliseconds deadline = std::chrono::seconds(5)) {
  auto run = std::make_shared<BoundedRun>();
  const auto start = std::chrono::steady_clock::now();
  std::thread([run, operation] {
    operation();
    std::lock_guard<std::mutex> lock(run->mutex);
    run->finished = true;
    run->done.notify_all();
  }).detach();
  std::unique_lock<std::mutex> lock(run->mutex);
  if (!run->done.wait_for(lock, deadline, [&] { return run->finished; })) {
    std::fprintf(stderr, "HANG: %s did not return within %lld ms\n", what.c_str(),
                 static_cast<long long>(deadline.count()));
    std::fflush(stderr);
    std::_Exit(3);
  }
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
}

// Waits for `flag` with a deadline; ends the program (naming `what`) at the deadline.
template <typename Predicate>
void AwaitOrDie(const std::string& what, Predicate predicate,
                std::chrono::milliseconds deadline = std::chrono::seconds(10)) {
  const auto end = std::chrono::steady_clock::now() + deadline;
  while (!predicate()) {
    if (std::chrono::steady_clock::now() >= end) {
      std::fprintf(stderr, "HANG: %s did not happen within %lld ms\n", what.c_str(),
                   static_cast<long long>(deadline.count()));
      std::fflush(stderr);
      std::_Exit(3);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

#endif  // ZR9ASR_TESTS_CLIENT_BOUNDED_H
