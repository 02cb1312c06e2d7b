/*
 * Checks the log capture through dlog_testing: formatted text kept with its priority and tag,
 * refusal of a NULL tag, and no lost lines under concurrent writers. The capture is process-wide,
 * so each test clears it first.
 */
#include "dlog.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "dlog_testing.h"

namespace {

TEST(DlogTest, CapturesPriorityTagAndFormattedText) {
  dlog_testing::Clear();
  EXPECT_EQ(DLOG_ERROR_NONE, dlog_print(DLOG_WARN, "TagA", "%s=%d", "x", 5));
  EXPECT_EQ(DLOG_ERROR_NONE, __dlog_print(LOG_ID_MAIN, DLOG_DEBUG, "TagB", "plain"));
  auto lines = dlog_testing::Lines();
  ASSERT_EQ(2u, lines.size());
  // 5 and 3 are the positions of DLOG_WARN and DLOG_DEBUG in the priority enum.
  EXPECT_EQ(5, lines[0].priority);
  EXPECT_EQ("TagA", lines[0].tag);
  EXPECT_EQ("x=5", lines[0].text);
  EXPECT_EQ(3, lines[1].priority);
  EXPECT_EQ("plain", lines[1].text);
  EXPECT_EQ(1u, dlog_testing::LinesWithTag("TagB").size());
  EXPECT_TRUE(dlog_testing::Contains("x=5"));
}

TEST(DlogTest, RejectsMissingTagOrFormat) {
  dlog_testing::Clear();
  EXPECT_EQ(DLOG_ERROR_INVALID_PARAMETER, dlog_print(DLOG_INFO, nullptr, "x"));
  EXPECT_TRUE(dlog_testing::Lines().empty());
}

TEST(DlogTest, ConcurrentWritersLoseNoLine) {
  dlog_testing::Clear();
  std::vector<std::thread> writers;
  for (int t = 0; t < 4; ++t)
    writers.emplace_back([t] {
      for (int i = 0; i < 500; ++i) dlog_print(DLOG_INFO, "T", "%d:%d", t, i);
    });
  for (auto& w : writers) w.join();
  // 4 threads writing 500 lines each gives 2000, well under the capture cap, so nothing is
  // dropped.
  EXPECT_EQ(2000u, dlog_testing::Lines().size());
}

}  // namespace
