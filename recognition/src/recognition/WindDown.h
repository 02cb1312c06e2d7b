// The owner of the command threads that recognizers leave to wind down by
// themselves.
//
// A destroy (or a create with other settings) called from inside a listener
// callback runs on one of the recognizer's own threads, so it cannot wait for
// the command thread: that thread winds the recognizer down (its calls are
// cut first and nothing new begins, so this is short), deletes it and ends.
// The thread is handed to the process-wide wind-down owner, which joins it:
//   - at the next hand-over, when it has already ended (no thread handle is
//     kept for long);
//   - at process exit (return from main, exit) or when the library is
//     unloaded (dlclose): every hand-over registers an exit handler of the
//     library, and exit handlers run in reverse order of registration, so
//     the join runs before the clean-up of everything that was made before
//     the hand-over (the library's statics, the RPC and TLS libraries' state
//     of the calls being wound down).
// Exit rule: the library's own process-lifetime objects that its threads
// read are never destroyed (trivially destructible, or made once and never
// freed), and a wind-down begins no network or transport step, so it uses
// nothing that is made after its hand-over. The owner itself is never freed.
// A thread that exits or unloads the library from inside a callback (on the
// very thread being wound down) is not waited for.
#ifndef ZR9ASR_RECOGNITION_WINDDOWN_H
#define ZR9ASR_RECOGNITION_WINDDOWN_H

#include <atomic>
#include <memory>
#include <thread>

namespace zr9asr {

// Set by a command thread once it has finished its work (the owner joins it
// without waiting long after that).
using EndedFlag = std::shared_ptr<std::atomic<bool>>;

// Hands `thread`, which sets `ended` as its last step, to the wind-down
// owner. Any thread; never waits for a thread that has not ended.
void windDownInBackground(std::thread thread, EndedFlag ended);

}  // namespace zr9asr

#endif  // ZR9ASR_RECOGNITION_WINDDOWN_H
