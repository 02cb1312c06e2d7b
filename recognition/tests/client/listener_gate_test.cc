// The gate in front of the caller's listener: once it is closed (destroy)
// no callback enters the listener, closing waits for the callbacks under way
// on other threads, and a destroy from inside a callback does not wait for
// its own.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "AsrResponseHandler.h"
#include "bounded.h"

namespace {

// Records what happened, in order, and lets a test wait for an entry.
class Journal {
 public:
  void Add(const std::string& what) {
    std::lock_guard<std::mutex> lock(mutex_);
    entries_.push_back(what);
    changed_.notify_all();
  }
  bool WaitFor(const std::string& what) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(5), [&] { return Has(what); });
  }
  std::vector<std::string> Entries() {
    std::lock_guard<std::mutex> lock(mutex_);
    return entries_;
  }

 private:
  bool Has(const std::string& what) const {
    for (const std::string& e : entries_)
      if (e == what) return true;
    return false;
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> entries_;
};

// A listener whose onBeginningOfSpeech holds its thread until released, and
// whose onEndOfSpeech runs `inside` (a destroy from inside a callback).
class HoldingListener : public RecognitionListener {
 public:
  explicit HoldingListener(Journal* journal) : journal_(journal) {}
  void onBeginningOfSpeech() override {
    journal_->Add("begin entered");
    std::unique_lock<std::mutex> lock(mutex_);
    released_.wait(lock, [this] { return release_; });
    journal_->Add("begin left");
  }
  void onEndOfSpeech() override {
    journal_->Add("end entered");
    if (inside) inside();
  }
  void onResults(std::map<std::string, std::string>) override { journal_->Add("results entered"); }
  void Release() {
    std::lock_guard<std::mutex> lock(mutex_);
    release_ = true;
    released_.notify_all();
  }
  std::function<void()> inside;

 private:
  Journal* journal_;
  std::mutex mutex_;
  std::condition_variable released_;
  bool release_ = false;
};

TEST(ListenerGateTest, ClosingWaitsForACallbackUnderWayThenLetsNoneIn) {
  Journal journal;
  HoldingListener listener(&journal);
  AsrResponseHandler handler;
  handler.setListener(&listener);

  std::thread library([&] { handler.onSpeechStarted(); });
  ASSERT_TRUE(journal.WaitFor("begin entered"));
  std::thread destroyer([&, gate = handler.gate()] {
    journal.Add("closing");
    gate->close();
    journal.Add("closed");
  });
  ASSERT_TRUE(journal.WaitFor("closing"));
  listener.Release();
  destroyer.join();
  library.join();
  // Once closed, nothing reaches the listener, on any thread.
  std::thread late([&] { handler.onResult(std::map<std::string, std::string>{{"utterance", "x"}}); });
  late.join();
  handler.onSpeechEnded();

  EXPECT_EQ(journal.Entries(),
            (std::vector<std::string>{"begin entered", "closing", "begin left", "closed"}));
}

TEST(ListenerGateTest, ClosingFromInsideACallbackDoesNotWaitForItself) {
  Journal journal;
  HoldingListener listener(&journal);
  AsrResponseHandler handler;
  handler.setListener(&listener);
  listener.inside = [&] {
    handler.gate()->close();
    journal.Add("closed inside");
    handler.onResult(std::map<std::string, std::string>{});  // re-entrant: not let in
  };
  RunBounded("a close from inside a callback", [&] { handler.onSpeechEnded(); });
  handler.onSpeechEnded();
  EXPECT_EQ(journal.Entries(), (std::vector<std::string>{"end entered", "closed inside"}));
}

}  // namespace
