// The clock of the stream instances' 120-second session limit. Production
// reads the system clock; tests install their own function to move time on.
#ifndef ZR9ASR_RECOGNITION_SESSIONCLOCK_H
#define ZR9ASR_RECOGNITION_SESSIONCLOCK_H

#include <ctime>

namespace session_clock {

using NowFunction = std::time_t (*)();

// Current time in whole seconds.
std::time_t now();

// Replaces the clock; null restores the system clock.
void setNowFunction(NowFunction function);

}  // namespace session_clock

#endif  // ZR9ASR_RECOGNITION_SESSIONCLOCK_H
