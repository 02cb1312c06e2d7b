/*
 * Reads time through an atomically swappable function pointer, falling back to std::time when it
 * is null.
 */
#include "SessionClock.h"

#include <atomic>

namespace session_clock {

namespace {
std::atomic<NowFunction> gNow{nullptr};
}

std::time_t now() {
  NowFunction function = gNow.load();
  return function != nullptr ? function() : std::time(nullptr);
}

void setNowFunction(NowFunction function) { gNow.store(function); }

}  // namespace session_clock
