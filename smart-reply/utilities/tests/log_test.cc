/*
 * Tests for lumivex_print_log, which drops a message unless both of two rules pass. Its level must
 * be at least the minimum from setLogLevel. When enableLogFromFileOnly holds a non-empty path, its
 * file must equal that path exactly. A written message reaches the captured log tagged AutoReply,
 * with the formatted text unchanged. Each case resets both settings to their initial state before
 * and after it runs.
 */
#include "LumivexLog.h"

#include <gtest/gtest.h>

#include <string>

#include "dlog_testing.h"

namespace Lumivex {
namespace {

// One absolute path, used both as the caller's file and as the filter value.
const char kFile[] = "/src/smart-reply/AutoReply/src/Lumivex/Engine.cpp";

// Every case starts from the settings a freshly loaded library has.
class LoggerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setLogLevel(LogError);
    enableLogFromFileOnly("");
    dlog_testing::Clear();
  }
  void TearDown() override {
    setLogLevel(LogError);
    enableLogFromFileOnly("");
  }
};

// One row of the level table: the minimum set, the level logged, whether a line appears, and which
// priority it gets.
struct PriorityCase {
  int minimum;
  int level;
  bool written;
  int priority;  // when written
};

// Levels 0 to 3 map to priorities 3 to 6, and any other level is written as 3. A line is written
// when level >= minimum, compared as signed ints. So level 7 passes minimum 3 and gets priority 3,
// while level -1 is dropped under minimum 0.
TEST_F(LoggerTest, MinimumLevelAndPriorityMapping) {
  const PriorityCase cases[] = {
      // Initial minimum: only errors pass.
      {3, 0, false, 0},
      {3, 1, false, 0},
      {3, 2, false, 0},
      {3, 3, true, 6},
      // Everything from debug up.
      {0, 0, true, 3},
      {0, 1, true, 4},
      {0, 2, true, 5},
      {0, 3, true, 6},
      // Levels outside 0..3 are compared as signed ints and written as debug.
      {3, 7, true, 3},
      {3, -1, false, 0},
      {-1, -1, true, 3},
      {-5, -2, true, 3},
      {0, -1, false, 0},
      // A minimum above error silences errors too.
      {4, 3, false, 0},
  };
  for (const PriorityCase& c : cases) {
    SCOPED_TRACE("minimum " + std::to_string(c.minimum) + " level " + std::to_string(c.level));
    setLogLevel(static_cast<LogType>(c.minimum));
    dlog_testing::Clear();
    // A dropped message returns 0; the return value of a written one is not checked.
    int result = lumivex_print_log(static_cast<LogType>(c.level), kFile, "value=%d", 42);
    auto lines = dlog_testing::Lines();
    if (!c.written) {
      EXPECT_EQ(0, result);
      EXPECT_TRUE(lines.empty());
      continue;
    }
    ASSERT_EQ(1u, lines.size());
    EXPECT_EQ(c.priority, lines[0].priority);
    EXPECT_EQ("AutoReply", lines[0].tag);
    EXPECT_EQ("value=42", lines[0].text);  // nothing added: no prefix, no line end
  }
}

TEST_F(LoggerTest, InitialSettingsWriteOnlyErrors) {
  EXPECT_EQ(0, lumivex_print_log(LogDebug, kFile, "debug"));
  EXPECT_EQ(0, lumivex_print_log(LogInfo, kFile, "info"));
  EXPECT_EQ(0, lumivex_print_log(LogWarning, kFile, "warning"));
  lumivex_print_log(LogError, kFile, "Loading resource : %s\n", "x.txt");
  auto lines = dlog_testing::Lines();
  ASSERT_EQ(1u, lines.size());
  EXPECT_EQ("Loading resource : x.txt\n", lines[0].text);
}

// The match is neither a suffix nor a case-insensitive one: the relative form, a shortened or
// padded name and a different case all drop the line.
TEST_F(LoggerTest, FileFilterComparesWholePathExactly) {
  enableLogFromFileOnly(kFile);
  struct {
    const char* file;
    bool written;
  } const cases[] = {
      {kFile, true},
      {"smart-reply/AutoReply/src/Lumivex/Engine.cpp", false},  // relative form of the same file
      {"/src/smart-reply/AutoReply/src/Lumivex/Engine.cp", false},
      {"/src/smart-reply/AutoReply/src/Lumivex/Engine.cpp ", false},
      {"/src/smart-reply/AutoReply/src/Lumivex/engine.cpp", false},
      {"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    dlog_testing::Clear();
    lumivex_print_log(LogError, c.file, "message");
    EXPECT_EQ(c.written ? 1u : 0u, dlog_testing::Lines().size());
  }
}

// A matching file still needs a level at or above the minimum; once the minimum is debug, the info
// line passes with priority 4.
TEST_F(LoggerTest, FilterAndLevelBothApply) {
  enableLogFromFileOnly(kFile);
  lumivex_print_log(LogInfo, kFile, "below the minimum");
  EXPECT_TRUE(dlog_testing::Lines().empty());
  setLogLevel(LogDebug);
  lumivex_print_log(LogInfo, kFile, "passes both");
  ASSERT_EQ(1u, dlog_testing::Lines().size());
  EXPECT_EQ(4, dlog_testing::Lines()[0].priority);
}

// An empty filter turns file filtering off, so lines from any file are written again.
TEST_F(LoggerTest, EmptyFilterRestoresEveryFile) {
  enableLogFromFileOnly(kFile);
  lumivex_print_log(LogError, "other.cpp", "dropped");
  enableLogFromFileOnly("");
  lumivex_print_log(LogError, "other.cpp", "kept");
  auto lines = dlog_testing::Lines();
  ASSERT_EQ(1u, lines.size());
  EXPECT_EQ("kept", lines[0].text);
}

// LUMIVEX_LOG supplies __FILE__, so filtering on this test's own file lets its line through.
TEST_F(LoggerTest, MacroPassesTheCallingFile) {
  enableLogFromFileOnly(__FILE__);
  LUMIVEX_LOG(LogError, "from %s", "macro");
  ASSERT_EQ(1u, dlog_testing::Lines().size());
  EXPECT_EQ("from macro", dlog_testing::Lines()[0].text);
}

}  // namespace
}  // namespace Lumivex
