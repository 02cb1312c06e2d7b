// Voice-activity stand-in: a table of handles, an energy end-point detector,
// an identity noise suppressor and a do-nothing dynamic range control.
#include "voice_activity.h"

#include <cmath>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>

#include "voice_activity_testing.h"

namespace {

// The kind is stored with each handle, so a process or free call of one family rejects a handle
// issued for another.
enum class Kind { kEPD, kNS, kDRC };

struct State {
  std::mutex mutex;
  std::map<int, Kind> handles;
  // Shared by all three kinds and reset only by Reset(). Handles therefore start at 1, differ
  // across kinds and are not reused: EPD, NS and DRC in a fresh state get 1, 2 and 3.
  int nextHandle = 1;
  bool forceZero = false;
  double threshold = 1000.0;
  // Scripted EPD results, consumed from the front.
  std::deque<int> script;
  int lastEPDHandle = 0;
  voice_activity_testing::Counts counts;
};

// Never destroyed, as a C library's tables are not: a host's threads may
// release handles while the process exits.
State& state() {
  static State* s = new State();
  return *s;
}

int makeHandle(Kind kind) {
  State& s = state();
  // A forced zero neither registers a handle nor uses up a number, so LiveHandles() does not
  // change.
  if (s.forceZero) return 0;
  int handle = s.nextHandle++;
  s.handles[handle] = kind;
  return handle;
}

// True only when the handle is live and was issued for this kind.
bool known(int handle, Kind kind) {
  auto it = state().handles.find(handle);
  return it != state().handles.end() && it->second == kind;
}

void release(int handle, Kind kind) {
  // An unknown handle, or one of another kind, is left alone, so a mismatched free changes nothing
  // but the call count.
  if (known(handle, kind)) state().handles.erase(handle);
}

}  // namespace

extern "C" {

int InitializeEPD(int, int, int, int) {
  std::lock_guard<std::mutex> lock(state().mutex);
  ++state().counts.initEPD;
  return makeHandle(Kind::kEPD);
}

int ProcessEPDFrame(int handle, short* samples, int count) {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  // The call is counted and recorded before any check, so scripted and rejected calls also show in
  // GetCounts() and LastEPDHandle().
  ++s.counts.processEPD;
  s.lastEPDHandle = handle;
  // A scripted result is returned even for an unknown handle or a null buffer.
  if (!s.script.empty()) {
    int result = s.script.front();
    s.script.pop_front();
    return result;
  }
  if (!known(handle, Kind::kEPD) || samples == nullptr || count <= 0) return -1;
  double sum = 0.0;
  // The sum is kept in double rather than int. For 1600 samples of 1000 the RMS is
  // sqrt(1600*1e6/1600) = 1000, which meets the default threshold and gives 1; 999 gives 0.
  for (int i = 0; i < count; ++i) sum += static_cast<double>(samples[i]) * samples[i];
  return std::sqrt(sum / count) >= s.threshold ? 1 : 0;
}

void FreeMemoryEPD(int handle) {
  std::lock_guard<std::mutex> lock(state().mutex);
  ++state().counts.freeEPD;
  release(handle, Kind::kEPD);
}

int InitializeDoNS(int, int, int, int) {
  std::lock_guard<std::mutex> lock(state().mutex);
  ++state().counts.initNS;
  return makeHandle(Kind::kNS);
}

int ProcessDoNSFrame(int handle, short* in, int inCount, short* out, int outCount) {
  std::lock_guard<std::mutex> lock(state().mutex);
  ++state().counts.processNS;
  if (!known(handle, Kind::kNS) || in == nullptr || out == nullptr || inCount < 0) return -1;
  // Copies as many samples as the shorter count allows: an inCount of 4 and an outCount of 3 copy
  // and return 3.
  int n = inCount < outCount ? inCount : outCount;
  // When both pointers are the same buffer, the frame already holds the output. memmove also copes
  // with buffers that partly overlap.
  if (in != out) std::memmove(out, in, static_cast<size_t>(n) * sizeof(short));
  return n;
}

void FreeMemoryNS(int handle) {
  std::lock_guard<std::mutex> lock(state().mutex);
  ++state().counts.freeNS;
  release(handle, Kind::kNS);
}

int InitializeDRC(int, int) {
  std::lock_guard<std::mutex> lock(state().mutex);
  ++state().counts.initDRC;
  return makeHandle(Kind::kDRC);
}

int ProcessDRC(int handle, short*, int) {
  std::lock_guard<std::mutex> lock(state().mutex);
  ++state().counts.processDRC;
  // Leaves the samples untouched; only the handle decides between 0 and -1.
  return known(handle, Kind::kDRC) ? 0 : -1;
}

void FreeMemoryDRC(int handle) {
  std::lock_guard<std::mutex> lock(state().mutex);
  ++state().counts.freeDRC;
  release(handle, Kind::kDRC);
}

}  // extern "C"

namespace voice_activity_testing {

Counts GetCounts() {
  std::lock_guard<std::mutex> lock(state().mutex);
  return state().counts;
}

int LiveHandles() {
  std::lock_guard<std::mutex> lock(state().mutex);
  return static_cast<int>(state().handles.size());
}

int LastEPDHandle() {
  std::lock_guard<std::mutex> lock(state().mutex);
  return state().lastEPDHandle;
}

void ForceZeroHandles(bool on) {
  std::lock_guard<std::mutex> lock(state().mutex);
  state().forceZero = on;
}

void ScriptEPDResults(const std::vector<int>& results) {
  std::lock_guard<std::mutex> lock(state().mutex);
  state().script.assign(results.begin(), results.end());
}

void SetSpeechThreshold(double rms) {
  std::lock_guard<std::mutex> lock(state().mutex);
  state().threshold = rms;
}

// Restores the field defaults without calling any Free function. Handles a caller still holds
// become unknown, and numbering starts again from 1.
void Reset() {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.handles.clear();
  s.nextHandle = 1;
  s.forceZero = false;
  s.threshold = 1000.0;
  s.script.clear();
  s.lastEPDHandle = 0;
  s.counts = Counts();
}

}  // namespace voice_activity_testing
