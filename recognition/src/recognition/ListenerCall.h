// Marks the listener callbacks running on the current thread.
//
// Host code runs on a library thread only inside a listener callback, so an
// operation that finds itself inside one knows it runs on a library thread:
// it must not wait for that thread, or for anything that waits for it. The
// response handler opens a scope around every listener call.
#ifndef ZR9ASR_RECOGNITION_LISTENERCALL_H
#define ZR9ASR_RECOGNITION_LISTENERCALL_H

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

}  // namespace zr9asr

#endif  // ZR9ASR_RECOGNITION_LISTENERCALL_H
