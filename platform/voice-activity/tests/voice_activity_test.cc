#include <gtest/gtest.h>

#include <vector>

#include "voice_activity.h"
#include "voice_activity_testing.h"

namespace {

class VoiceActivityTest : public ::testing::Test {
 protected:
  void SetUp() override { voice_activity_testing::Reset(); }
  void TearDown() override { voice_activity_testing::Reset(); }
};

// Builds a frame of n equal samples, so its RMS is simply the absolute value of `value`.
std::vector<short> Constant(short value, int n = 1600) { return std::vector<short>(n, value); }

TEST_F(VoiceActivityTest, EnergyRuleDecidesAgainstTheThreshold) {
  int h = InitializeEPD(0, 1, 16000, 0);
  ASSERT_GT(h, 0);
  // With equal samples the RMS is the level's magnitude: 999 stays under the default 1000, 1000
  // meets it, and -3000 counts as 3000.
  struct Case { short level; int expected; } cases[] = {{0, 0}, {999, 0}, {1000, 1}, {-3000, 1}};
  for (const Case& c : cases) {
    auto frame = Constant(c.level);
    EXPECT_EQ(ProcessEPDFrame(h, frame.data(), 1600), c.expected) << c.level;
  }
  voice_activity_testing::SetSpeechThreshold(5000);
  auto loud = Constant(3000);
  // The RMS of 3000 is now below the raised threshold of 5000, so the frame reads as silence.
  EXPECT_EQ(ProcessEPDFrame(h, loud.data(), 1600), 0);
  auto frame = Constant(0);
  // This number was never issued, so it fails the handle check and yields -1.
  EXPECT_EQ(ProcessEPDFrame(h + 100, frame.data(), 1600), -1);
}

TEST_F(VoiceActivityTest, HandlesAreDistinctPositiveAndReleased) {
  int epd = InitializeEPD(0, 1, 16000, 0);
  int ns = InitializeDoNS(0, 1, 16000, 0);
  int drc = InitializeDRC(16000, 0);
  EXPECT_GT(epd, 0);
  EXPECT_GT(ns, 0);
  EXPECT_GT(drc, 0);
  // All kinds draw from one counter, so in a fresh state these handles are 1, 2 and 3.
  EXPECT_NE(epd, ns);
  EXPECT_NE(ns, drc);
  EXPECT_EQ(voice_activity_testing::LiveHandles(), 3);
  FreeMemoryNS(epd);  // wrong kind: not released
  EXPECT_EQ(voice_activity_testing::LiveHandles(), 3);
  FreeMemoryEPD(epd);
  FreeMemoryNS(ns);
  FreeMemoryDRC(drc);
  EXPECT_EQ(voice_activity_testing::LiveHandles(), 0);
  auto c = voice_activity_testing::GetCounts();
  EXPECT_EQ(c.initEPD, 1);
  // The mismatched free at the start is counted even though it released nothing, which gives two
  // NS frees.
  EXPECT_EQ(c.freeNS, 2);
}

TEST_F(VoiceActivityTest, NoiseSuppressionIsIdentityInPlaceAndAcrossBuffers) {
  int ns = InitializeDoNS(0, 1, 16000, 0);
  std::vector<short> in = {1, -2, 3, 4000};
  std::vector<short> out(4, 0);
  EXPECT_EQ(ProcessDoNSFrame(ns, in.data(), 4, out.data(), 4), 4);
  EXPECT_EQ(out, in);
  // With the same buffer in and out, nothing is copied and the data stays as it was.
  EXPECT_EQ(ProcessDoNSFrame(ns, in.data(), 4, in.data(), 4), 4);
  EXPECT_EQ(in, (std::vector<short>{1, -2, 3, 4000}));
  int drc = InitializeDRC(16000, 0);
  EXPECT_EQ(ProcessDRC(drc, in.data(), 4), 0);
  EXPECT_EQ(in, (std::vector<short>{1, -2, 3, 4000}));
}

TEST_F(VoiceActivityTest, TestControlsForceZeroHandlesAndScriptResults) {
  voice_activity_testing::ForceZeroHandles(true);
  EXPECT_EQ(InitializeEPD(0, 1, 16000, 0), 0);
  EXPECT_EQ(InitializeDoNS(0, 1, 16000, 0), 0);
  EXPECT_EQ(InitializeDRC(16000, 0), 0);
  // Zero handles are never entered in the table.
  EXPECT_EQ(voice_activity_testing::LiveHandles(), 0);
  voice_activity_testing::ForceZeroHandles(false);

  int h = InitializeEPD(0, 1, 16000, 0);
  voice_activity_testing::ScriptEPDResults({1, 0, 1});
  auto silent = Constant(0);
  EXPECT_EQ(ProcessEPDFrame(h, silent.data(), 1600), 1);
  EXPECT_EQ(ProcessEPDFrame(h, silent.data(), 1600), 0);
  EXPECT_EQ(ProcessEPDFrame(h, silent.data(), 1600), 1);
  EXPECT_EQ(ProcessEPDFrame(h, silent.data(), 1600), 0);  // script used up
  // Scripted calls are counted like any other, so all four appear.
  EXPECT_EQ(voice_activity_testing::GetCounts().processEPD, 4);
  EXPECT_EQ(voice_activity_testing::LastEPDHandle(), h);
}

}  // namespace
