#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include <gtest/gtest.h>

#include "stte.h"
#include "stte_host_link.h"
#include "stte_testing.h"

namespace {

TEST(SttHostLinkTest, FramesRoundTripIncludingBinaryAndEmptyFields) {
  int fds[2];
  ASSERT_EQ(0, socketpair(AF_UNIX, SOCK_STREAM, 0, fds));
  // The explicit length keeps the leading zero byte; frames carry any bytes, not only text.
  const std::string audio("\x00\x01\xff\x7f", 4);
  const stte_host_link::Frame sent{"audio", audio, "", "end"};
  ASSERT_TRUE(stte_host_link::WriteFrame(fds[0], sent));
  stte_host_link::Frame got;
  ASSERT_TRUE(stte_host_link::ReadFrame(fds[1], &got));
  EXPECT_EQ(sent, got);
  close(fds[0]);
  // After the writing end is closed, reading the count hits end of stream.
  EXPECT_FALSE(stte_host_link::ReadFrame(fds[1], &got));  // end of stream
  close(fds[1]);
}

TEST(SttHostLinkTest, RefusesAFrameThatClaimsTooManyFields) {
  int fds[2];
  ASSERT_EQ(0, socketpair(AF_UNIX, SOCK_STREAM, 0, fds));
  // The little-endian count 0x7fffffff is far above the field limit, so it is refused before any
  // field is read.
  const unsigned char header[4] = {0xff, 0xff, 0xff, 0x7f};
  ASSERT_EQ(4, write(fds[0], header, 4));
  stte_host_link::Frame got;
  EXPECT_FALSE(stte_host_link::ReadFrame(fds[1], &got));
  close(fds[0]);
  close(fds[1]);
}

// The stand-in hands a result's time info back to the registered engine and
// records the words it reports.
int g_foreach_calls = 0;
// Reports the time-info text as one word, frees the time info it was handed, and returns 7 so the
// test can see that the result is recorded.
int FakeForeach(void* time_info, stte_result_time_cb callback, void* user_data) {
  ++g_foreach_calls;
  callback(1, STTE_RESULT_TIME_EVENT_END, static_cast<char*>(time_info), 5, 9, user_data);
  std::free(time_info);
  return 7;
}

TEST(SttStandInTest, HandsTimeInfoBackAndRecordsWhatTheEngineReports) {
  stte_testing::Reset();
  stte_request_callback_s table{};
  table.version = 1;
  table.foreach_result_time = FakeForeach;
  ASSERT_EQ(0, stte_main(0, nullptr, &table));
  const char* texts[] = {"hello"};
  int user = 0;
  // strdup gives a malloc'd time info that FakeForeach can free.
  stte_send_result(STTE_RESULT_EVENT_FINAL_RESULT, "t", texts, 1, nullptr, strdup("w"), &user);
  stte_send_result(STTE_RESULT_EVENT_PARTIAL_RESULT, "t", texts, 0, nullptr, nullptr, &user);
  auto results = stte_testing::Results();
  ASSERT_EQ(2u, results.size());
  EXPECT_EQ(1, g_foreach_calls);
  EXPECT_EQ(7, results[0].time_info_result);
  ASSERT_EQ(1u, results[0].words.size());
  EXPECT_EQ("w", results[0].words[0].word);
  EXPECT_EQ(std::vector<std::string>{"hello"}, results[0].texts);
  EXPECT_TRUE(results[1].texts.empty());  // count 0: no text is read
  EXPECT_FALSE(results[1].has_time_info);

  stte_testing::SetHandBackTimeInfo(false);
  // With hand-back off, FakeForeach is not called again and the time info is kept, so the test
  // frees it itself.
  stte_send_result(STTE_RESULT_EVENT_FINAL_RESULT, "t", texts, 1, nullptr, strdup("x"), &user);
  EXPECT_EQ(1, g_foreach_calls);
  auto kept = stte_testing::TakeKeptTimeInfo();
  ASSERT_EQ(1u, kept.size());
  std::free(kept[0]);
  stte_testing::Reset();
}

TEST(SttStandInTest, FailingMainRegistersNothing) {
  stte_testing::Reset();
  // Any nonzero value is returned by stte_main before it registers.
  stte_testing::SetMainResult(-1);
  stte_request_callback_s table{};
  table.version = 1;
  EXPECT_NE(0, stte_main(0, nullptr, &table));
  EXPECT_EQ(nullptr, stte_testing::Engine());
  stte_testing::Reset();
}

}  // namespace
