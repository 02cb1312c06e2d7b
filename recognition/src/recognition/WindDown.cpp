#include "WindDown.h"

#include <list>
#include <mutex>
#include <utility>

namespace zr9asr {
namespace {

class WindDownOwner {
 public:
  WindDownOwner() = default;
  WindDownOwner(const WindDownOwner&) = delete;
  WindDownOwner& operator=(const WindDownOwner&) = delete;

  // Joins every thread still winding down; runs at exit or unload.
  ~WindDownOwner() {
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

 private:
  struct Entry {
    std::thread thread;
    EndedFlag ended;
  };

  std::mutex mMutex;
  std::list<Entry> mEntries;
};

// Made at the first hand-over, so that it is destroyed before the static
// objects (of this library and of the libraries it uses) that a winding-down
// thread still touches.
WindDownOwner& owner() {
  static WindDownOwner theOwner;
  return theOwner;
}

}  // namespace

void windDownInBackground(std::thread thread, EndedFlag ended) {
  owner().adopt(std::move(thread), std::move(ended));
}

}  // namespace zr9asr
