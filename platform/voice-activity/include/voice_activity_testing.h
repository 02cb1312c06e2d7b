// Test-only controls of the voice-activity stand-in: zero handles, scripted
// detection results, the energy threshold and call counts.
#ifndef NEROVA_PLATFORM_VOICE_ACTIVITY_TESTING_H
#define NEROVA_PLATFORM_VOICE_ACTIVITY_TESTING_H

#include <vector>

namespace voice_activity_testing {

// Calls made since the last Reset().
struct Counts {
  int initEPD = 0, processEPD = 0, freeEPD = 0;
  int initNS = 0, processNS = 0, freeNS = 0;
  int initDRC = 0, processDRC = 0, freeDRC = 0;
};
Counts GetCounts();

// Handles made and not yet freed, of all three kinds.
int LiveHandles();

// The handle that the latest ProcessEPDFrame call was given.
int LastEPDHandle();

// When on, every Initialize* call returns 0.
void ForceZeroHandles(bool on);

// Results that the next ProcessEPDFrame calls return, one per call, in
// order; once they are used up the energy rule applies again.
void ScriptEPDResults(const std::vector<int>& results);

// RMS level (in sample units) from which a frame counts as speech; 1000 by
// default.
void SetSpeechThreshold(double rms);

// Clears counts, scripts, live handles and settings.
void Reset();

}  // namespace voice_activity_testing

#endif  // NEROVA_PLATFORM_VOICE_ACTIVITY_TESTING_H
