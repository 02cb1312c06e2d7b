// A thread-safe record of what library threads hand to a test, with waits on
// a condition over it (and a deadline).
#ifndef ZR9ASR_TESTS_CLIENT_RECORDER_H
#define ZR9ASR_TESTS_CLIENT_RECORDER_H

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

template <typename T>
class Recorder {
 public:
  void Add(T item) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      items_.push_back(std::move(item));
    }
    cond_.notify_all();
  }

  // Waits until `done` holds for what was recorded; false at the deadline.
  bool WaitFor(const std::function<bool(const std::vector<T>&)>& done,
               std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    std::unique_lock<std::mutex> lock(mutex_);
    return cond_.wait_for(lock, timeout, [&] { return done(items_); });
  }

  std::vector<T> Items() {
    std::lock_guard<std::mutex> lock(mutex_);
    return items_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable cond_;
  std::vector<T> items_;
};

#endif  // ZR9ASR_TESTS_CLIENT_RECORDER_H
