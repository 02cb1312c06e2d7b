#include "WindDown.h"

#include <cxxabi.h>

#include <list>
#include <mutex>
#include <utility>

#include "AsrLog.h"

// This library's handle for exit handlers: they run at process exit, or
// when this library is unloaded.
extern "C" void* __dso_handle;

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
void joinAtExit(void*) { owner().joinAll(); }

}  // namespace

void windDownInBackground(std::thread thread, EndedFlag ended) {
  owner().adopt(std::move(thread), std::move(ended));
  // Registered after everything the wind-down uses was made, so it runs
  // before any of that is cleaned up. One small entry per hand-over. Bound
  // to this library (as its static destructors are), so that an unload runs
  // it too; plain atexit is not bound to it under the sanitizers.
  if (abi::__cxa_atexit(&joinAtExit, nullptr, &__dso_handle) != 0)
    ASR_LOGE("wind-down: no exit handler could be registered");
}

}  // namespace zr9asr
