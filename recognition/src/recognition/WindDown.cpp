#include "WindDown.h"

#include <cstdlib>
#include <list>
#include <mutex>
#include <utility>

#include "AsrLog.h"

namespace zr9asr {
namespace {

class WindDownOwner {
 public:
  WindDownOwner() = default;
  WindDownOwner(const WindDownOwner&) = delete;
  WindDownOwner& operator=(const WindDownOwner&) = delete;

  void adopt(std::thread thread, EndedFlag ended) {
    std::list<Entry> done;
    {
      std::lock_guard<std::mutex> lock(mMutex);
      for (auto it = mEntries.begin(); it != mEntries.end();) {
        if (it->ended->load()) {
          done.splice(done.end(), mEntries, it++);
        } else {
          ++it;
        }
      }
      mEntries.push_back(Entry{std::move(thread), std::move(ended)});
    }
    // These have finished their work: the join only collects them.
    for (Entry& entry : done)
      if (entry.thread.joinable()) entry.thread.join();
  }

  // Joins every thread still winding down (exit or unload).
  void joinAll() {
    std::list<Entry> left;
    {
      std::lock_guard<std::mutex> lock(mMutex);
      left.swap(mEntries);
    }
    for (Entry& entry : left) {
      if (entry.thread.get_id() == std::this_thread::get_id()) {
        entry.thread.detach();  // exit called on the winding-down thread itself
      } else if (entry.thread.joinable()) {
        entry.thread.join();
      }
    }
  }

 private:
  struct Entry {
    std::thread thread;
    EndedFlag ended;
  };

  std::mutex mMutex;
  std::list<Entry> mEntries;
};

// Never freed: a hand-over on a library thread may come while the process
// exits.
WindDownOwner& owner() {
  static WindDownOwner* const theOwner = new WindDownOwner();
  return *theOwner;
}

// An exit handler of this library (run at exit, or when the library is
// unloaded, in reverse order of registration).
void joinAtExit() { owner().joinAll(); }

}  // namespace

void windDownInBackground(std::thread thread, EndedFlag ended) {
  owner().adopt(std::move(thread), std::move(ended));
  // Registered after everything the wind-down uses was made, so it runs
  // before any of that is cleaned up. One small entry per hand-over.
  if (std::atexit(&joinAtExit) != 0) ASR_LOGE("wind-down: no exit handler could be registered");
}

}  // namespace zr9asr
