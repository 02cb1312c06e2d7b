// Test-only view of the log service stand-in: the captured lines.
#ifndef NEROVA_PLATFORM_DLOG_TESTING_H
#define NEROVA_PLATFORM_DLOG_TESTING_H

#include <string>
#include <vector>

namespace dlog_testing {

struct Line {
  int priority;
  std::string tag;
  std::string text;
};

// Every line written since the last Clear(), oldest first.
std::vector<Line> Lines();

// The captured lines whose tag is `tag`.
std::vector<Line> LinesWithTag(const std::string& tag);

// True when any captured line contains `needle` in its text.
bool Contains(const std::string& needle);

void Clear();

// Turns writing to stderr on or off (the capture is always kept).
void SetEchoToStderr(bool on);

}  // namespace dlog_testing

#endif  // NEROVA_PLATFORM_DLOG_TESTING_H
