/*
 * Collects every log line in a bounded, mutex-guarded deque and also prints it to stderr when echo
 * is on. All three print entry points go through Write. Write refuses a NULL tag or format,
 * formats the text and appends priority, tag and text under the lock, dropping the oldest line
 * once the cap is reached. Echo starts from the environment and can be switched later. The testing
 * functions copy the capture out under the same lock.
 */
#include "dlog.h"

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "dlog_testing.h"

namespace {

// The capture is bounded so that a long-running host does not grow without limit.
constexpr size_t kMaxCapturedLines = 100000;

struct LogState {
  std::mutex mutex;
  std::deque<dlog_testing::Line> lines;
  bool echo;
  LogState() {
    const char* env = std::getenv("NEROVA_DLOG_STDERR");
    echo = env != nullptr && env[0] != '\0';
  }
};

LogState& State() {
  static LogState* state = new LogState();  // never destroyed: threads may log at exit
  return *state;
}

std::string Format(const char* fmt, va_list ap) {
  va_list copy;
  va_copy(copy, ap);
  // This first pass with a null buffer only measures the length. It works on a copy because a
  // va_list that has been consumed cannot be reused, and ap is still needed for the real pass.
  int needed = std::vsnprintf(nullptr, 0, fmt, copy);
  va_end(copy);
  // A formatting error yields an empty text, which is still captured as a line.
  if (needed < 0) return std::string();
  // One extra byte for the terminator vsnprintf writes. For example, "x=5" measures 3, so the
  // buffer is 4, and the resize below trims it back to 3.
  std::string text(static_cast<size_t>(needed) + 1, '\0');
  std::vsnprintf(&text[0], text.size(), fmt, ap);
  text.resize(static_cast<size_t>(needed));
  return text;
}

int Write(int prio, const char* tag, const char* fmt, va_list ap) {
  if (tag == nullptr || fmt == nullptr) return DLOG_ERROR_INVALID_PARAMETER;
  // Formatting runs before the lock is taken, so only the append is serialized.
  std::string text = Format(fmt, ap);
  LogState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  if (state.echo) std::fprintf(stderr, "%d %s: %s\n", prio, tag, text.c_str());
  // At the cap, one line is dropped before the push, so the size never exceeds kMaxCapturedLines.
  if (state.lines.size() >= kMaxCapturedLines) state.lines.pop_front();
  state.lines.push_back({prio, tag, std::move(text)});
  return DLOG_ERROR_NONE;
}

}  // namespace

extern "C" int dlog_print(log_priority prio, const char* tag, const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  int result = Write(prio, tag, fmt, ap);
  va_end(ap);
  return result;
}

extern "C" int dlog_vprint(log_priority prio, const char* tag, const char* fmt, va_list ap) {
  return Write(prio, tag, fmt, ap);
}

// The buffer id is ignored; the line is captured like any other.
extern "C" int __dlog_print(log_id_t /*log_id*/, int prio, const char* tag, const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  int result = Write(prio, tag, fmt, ap);
  va_end(ap);
  return result;
}

namespace dlog_testing {

std::vector<Line> Lines() {
  LogState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  return std::vector<Line>(state.lines.begin(), state.lines.end());
}

std::vector<Line> LinesWithTag(const std::string& tag) {
  std::vector<Line> result;
  // Lines() returns a fresh copy, so moving from its elements touches nothing shared.
  for (Line& line : Lines())
    if (line.tag == tag) result.push_back(std::move(line));
  return result;
}

bool Contains(const std::string& needle) {
  // Scans a snapshot, so lines written during the scan are not seen.
  for (const Line& line : Lines())
    if (line.text.find(needle) != std::string::npos) return true;
  return false;
}

void Clear() {
  LogState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  state.lines.clear();
}

void SetEchoToStderr(bool on) {
  LogState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  state.echo = on;
}

}  // namespace dlog_testing
