// The host decoding calls against a direct libopus decode of the same packets.
#include <gtest/gtest.h>

#include <vector>

#include "opus_reference.h"
#include "tvx_opus.h"
#include "tvx_opus_testing.h"

namespace {

using tvx_opus_testing::EncodedPacket;

constexpr int kRate = 24000;
constexpr int kFrame = 480;  // 20 ms

class TvxOpusTest : public ::testing::Test {
 protected:
  void SetUp() override { tvx_opus_testing::Reset(); }
  void TearDown() override { tvx_opus_testing::Reset(); }

  // Decodes `run` into a buffer with `room` samples of room and a guard area behind it.
  std::vector<int16_t> DecodeWithGuard(const std::vector<unsigned char>& run, int room) {
    std::vector<int16_t> out(size_t(room) + kGuard, kGuardValue);
    const int bytes = TVX_Opus_Decode_API_Packages(run.data(), int(run.size()), kRate, 24000,
                                                   out.data());
    EXPECT_EQ(bytes % 2, 0);
    for (size_t i = size_t(room); i < out.size(); ++i) {
      EXPECT_EQ(out[i], kGuardValue) << "written past the room at " << i;
      if (out[i] != kGuardValue) break;
    }
    out.resize(size_t(bytes / 2));
    return out;
  }

  static constexpr size_t kGuard = 6000;
  static constexpr int16_t kGuardValue = 0x5a5a;
};

TEST_F(TvxOpusTest, RunsDecodeAsOneStreamUntilReleased) {
  const std::vector<EncodedPacket> packets =
      tvx_opus_testing::Encode(opus_reference::TestSignal(kFrame * 10, kRate), kRate, 24000, kFrame);
  ASSERT_EQ(packets.size(), 10u);
  const std::vector<int16_t> expected = opus_reference::Decode(packets, kRate);

  // Two runs of 4 and 6 packets; the decoder state carries across them.
  std::vector<EncodedPacket> first(packets.begin(), packets.begin() + 4);
  std::vector<EncodedPacket> second(packets.begin() + 4, packets.end());
  std::vector<int16_t> got = DecodeWithGuard(tvx_opus_testing::Serialize(first), 4 * kFrame);
  const std::vector<int16_t> rest =
      DecodeWithGuard(tvx_opus_testing::Serialize(second), 6 * kFrame);
  got.insert(got.end(), rest.begin(), rest.end());
  EXPECT_EQ(got, expected);
  EXPECT_TRUE(tvx_opus_testing::HasDecoder());

  TVX_Opus_ReleaseDecoder();
  EXPECT_FALSE(tvx_opus_testing::HasDecoder());
  // After the release the same run decodes from a fresh state again.
  std::vector<int16_t> again = DecodeWithGuard(tvx_opus_testing::Serialize(first), 4 * kFrame);
  EXPECT_EQ(again, std::vector<int16_t>(expected.begin(), expected.begin() + 4 * kFrame));
}

TEST_F(TvxOpusTest, NeverWritesPastTheRoomTheHeadersGive) {
  std::vector<EncodedPacket> packets = tvx_opus_testing::Encode(
      opus_reference::TestSignal(kFrame * 6, kRate), kRate, 24000, kFrame);
  const std::vector<int16_t> expected = opus_reference::Decode(packets, kRate);
  struct Case {
    const char* name;
    uint32_t claimedPerPacket;
    int room;  // max(960, total claimed)
  } cases[] = {
      {"under-claimed, minimum room", 100, 960},
      {"under-claimed above the minimum", 200, 1200},
      {"invalid counts add -1 each", 20000, 960},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tvx_opus_testing::Reset();
    for (EncodedPacket& packet : packets) packet.samples = c.claimedPerPacket;
    const std::vector<int16_t> got = DecodeWithGuard(tvx_opus_testing::Serialize(packets), c.room);
    ASSERT_EQ(got.size(), size_t(c.room));
    EXPECT_TRUE(std::equal(got.begin(), got.end(), expected.begin()));
    EXPECT_EQ(tvx_opus_testing::GetCounts().samplesCutOff, long(expected.size()) - c.room);
  }
}

TEST_F(TvxOpusTest, StopsAtATruncatedOrOversizedPacket) {
  const std::vector<EncodedPacket> packets =
      tvx_opus_testing::Encode(opus_reference::TestSignal(kFrame * 3, kRate), kRate, 24000, kFrame);
  const std::vector<int16_t> expected = opus_reference::Decode(packets, kRate);
  std::vector<unsigned char> run = tvx_opus_testing::Serialize(packets);

  // The third packet's payload is cut short: only the first two decode.
  std::vector<unsigned char> cut(run.begin(), run.end() - 3);
  EXPECT_EQ(DecodeWithGuard(cut, 3 * kFrame),
            std::vector<int16_t>(expected.begin(), expected.begin() + 2 * kFrame));

  // A length above 10240 in the first header: nothing decodes.
  tvx_opus_testing::Reset();
  std::vector<unsigned char> bad = run;
  bad[4] = 0, bad[5] = 0, bad[6] = 0x28, bad[7] = 0x01;  // 10241
  EXPECT_TRUE(DecodeWithGuard(bad, 960).empty());

  // Nothing at all, or no buffer.
  EXPECT_EQ(TVX_Opus_Decode_API_Packages(run.data(), 0, kRate, 24000, nullptr), 0);
  EXPECT_EQ(TVX_Opus_Decode_API_Packages(nullptr, 20, kRate, 24000, nullptr), 0);
}

}  // namespace
