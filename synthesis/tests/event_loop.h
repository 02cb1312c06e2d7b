// The event loop the synthesis tests run on: its own XDG_RUNTIME_DIR, no system modules, and
// the test's main thread as the loop's thread (where the time-out timer is added and fires).
#ifndef NEROVA_SYNTHESIS_TESTS_EVENT_LOOP_H
#define NEROVA_SYNTHESIS_TESTS_EVENT_LOOP_H

#include <Ecore.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <system_error>

namespace synthesis_test {

// Initialises the event loop for as long as it lives, in a runtime folder of its own.
class EventLoop {
 public:
  EventLoop() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "synthesis-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) {
      dir_ = pattern;
      setenv("XDG_RUNTIME_DIR", dir_.c_str(), 1);
    }
    ecore_app_no_system_modules();
    ecore_init();
  }
  ~EventLoop() {
    ecore_shutdown();
    std::error_code ignored;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ignored);
  }
  EventLoop(const EventLoop&) = delete;
  EventLoop& operator=(const EventLoop&) = delete;

  // Runs what is due (timers among it) without blocking.
  static void Turn() { ecore_main_loop_iterate_may_block(0); }

  // Turns the loop until a timer of its own, due in `seconds`, has fired, so that every timer
  // due before it has fired too; false when that did not happen within ten seconds.
  static bool TurnPast(double seconds) {
    bool fired = false;
    Ecore_Timer* timer = ecore_timer_add(
        seconds,
        [](void* flag) {
          *static_cast<bool*>(flag) = true;
          return ECORE_CALLBACK_CANCEL;
        },
        &fired);
    if (timer == nullptr) return false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!fired && std::chrono::steady_clock::now() < deadline) Turn();
    if (!fired) ecore_timer_del(timer);
    return fired;
  }

 private:
  std::string dir_;
};

}  // namespace synthesis_test

#endif  // NEROVA_SYNTHESIS_TESTS_EVENT_LOOP_H
