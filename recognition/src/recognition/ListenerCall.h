// Listener calls: the marker of the callbacks running on the current thread,
// and the gate that every callback passes.
//
// Host code runs on a library thread only inside a listener callback, so an
// operation that finds itself inside one knows it runs on a library thread:
// it must not wait for that thread, or for anything that waits for it. The
// response handler opens a scope around every listener call.
//
// The gate makes destroy final for the listener: once it is closed no
// callback enters the listener, and closing it waits for the callbacks under
// way on other threads to return, so that the host may free its listener
// (or exit, or unload the library) as soon as destroy has returned. The
// closing thread's own callbacks (a destroy from inside one) are not waited
// for. No lock is held across a callback.
#ifndef ZR9ASR_RECOGNITION_LISTENERCALL_H
#define ZR9ASR_RECOGNITION_LISTENERCALL_H

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace zr9asr {

class ListenerCallScope {
 public:
  ListenerCallScope();
  ~ListenerCallScope();
  ListenerCallScope(const ListenerCallScope&) = delete;
  ListenerCallScope& operator=(const ListenerCallScope&) = delete;
};

// True while the current thread is inside a listener callback.
bool insideListenerCall();

class ListenerGate {
 public:
  ListenerGate() = default;
  ListenerGate(const ListenerGate&) = delete;
  ListenerGate& operator=(const ListenerGate&) = delete;

  // Counts a callback of the current thread as under way; false (nothing
  // counted) once the gate is closed.
  bool enter();
  // Ends a callback that enter() counted.
  void leave();
  // Closes the gate, then waits until no callback of another thread is under
  // way. Never call it from a thread that another thread's callback waits for.
  void close();

 private:
  std::mutex mMutex;
  std::condition_variable mLeft;
  bool mClosed = false;
  std::vector<std::thread::id> mInside;  // one entry per callback under way
};

// A callback's pass through the gate: `entered()` tells whether it may call.
class ListenerPass {
 public:
  explicit ListenerPass(ListenerGate& gate) : mGate(gate), mEntered(gate.enter()) {}
  ~ListenerPass() {
    if (mEntered) mGate.leave();
  }
  ListenerPass(const ListenerPass&) = delete;
  ListenerPass& operator=(const ListenerPass&) = delete;
  bool entered() const { return mEntered; }

 private:
  ListenerGate& mGate;
  const bool mEntered;
};

}  // namespace zr9asr

#endif  // ZR9ASR_RECOGNITION_LISTENERCALL_H
