// Reply checks, the accept text, packet headers, chunk handling and the data call, on an
// object whose stream is started by hand (no transport, no timer).
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "opus_reference.h"
#include "tvx_opus_testing.h"
#include "tvx_server_object.h"

namespace {

using Map = TvxServer::Map;

// Reply accept fields carry no speedRate; the parser reads only coding, sampleRate and bitRate,
// and pcm's "none" bit rate parses as 0.
constexpr char kPcmAccept[] = "audio/raw;coding=pcm;sampleRate=24000;bitRate=none";
constexpr char kOpusAccept[] = "audio/raw;coding=opus;sampleRate=24000;bitRate=24000";

// The codec picks the coding and bit rate. Any value other than the Opus one (5 here) gives pcm
// with "bitRate=none", and the speed is printed with two decimals.
TEST(AcceptText, MadeForTheRequest) {
  EXPECT_EQ(TvxServer::_getAccept(TVXSERVER_CODEC_PCM, 24000, 24000, 1.0f),
            "audio/raw;coding=pcm;sampleRate=24000;bitRate=none;speedRate=1.00");
  EXPECT_EQ(TvxServer::_getAccept(TVXSERVER_CODEC_OPUS, 24000, 24000, 0.2f),
            "audio/raw;coding=opus;sampleRate=24000;bitRate=24000;speedRate=0.20");
  EXPECT_EQ(TvxServer::_getAccept(5, 16000, 8000, 3.0f),
            "audio/raw;coding=pcm;sampleRate=16000;bitRate=none;speedRate=3.00");
}

// Tokens are split on ';' and matched by exact prefix. A value is read as a number up to its first
// non-digit (" +16000x" gives 16000, "abc" gives 0). A later coding token overrides an earlier
// one, and an unknown one clears it. A missing bit rate or an empty coding fails.
TEST(AcceptText, ParsedFromTheReply) {
  struct Case {
    std::string text;
    bool ok;
    chunkSpec format;  // codec, sampleRate, bitRate when ok
  } cases[] = {
      {TvxServer::_getAccept(TVXSERVER_CODEC_PCM, 24000, 24000, 1.0f), true, {0, 24000, 0, 0}},
      {TvxServer::_getAccept(TVXSERVER_CODEC_OPUS, 24000, 24000, 1.0f), true,
       {1, 24000, 24000, 0}},
      {";;coding=opus;;sampleRate= +16000x;bitRate=abc;", true, {1, 16000, 0, 0}},
      {"coding=pcm;sampleRate=-5;bitRate=7", true, {0, -5, 7, 0}},
      {"audio/raw;coding=pcm;sampleRate=24000", false, {}},          // no bit rate
      {"coding=opus;sampleRate=1;bitRate=1;coding=wav", false, {}},  // later coding clears it
      {"coding=opus;sampleRate=1;bitRate=1;coding=pcm", true, {0, 1, 1, 0}},
      {"Coding=pcm;sampleRate=1;bitRate=1", false, {}},              // prefixes are exact
      {"coding=;sampleRate=1;bitRate=1", false, {}},                 // empty value ignored
      {"coding=pcm;sampleRate=" + std::string(128, '1') + ";bitRate=1", false, {}},
      {"coding=pcm;sampleRate=" + std::string(127, '1') + ";bitRate=1", true,
       {0, 2147483647, 1, 0}},
      {"", false, {}},
  };
  // A value of 127 digits clamps to 2147483647, while 128 digits fail the whole parse.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The nines show what the parser leaves alone: a failed parse writes nothing, and the last
    // field is never written.
    chunkSpec format{9, 9, 9, 9};
    EXPECT_EQ(TvxServer::_parseAccept(c.text, &format), c.ok);
    if (c.ok) {
      EXPECT_EQ(format.codec, c.format.codec);
      EXPECT_EQ(format.sampleRate, c.format.sampleRate);
      EXPECT_EQ(format.bitRate, c.format.bitRate);
    } else {
      EXPECT_EQ(format.codec, 9) << "a failed parse left the format alone";
    }
    EXPECT_EQ(format.last, 9);
  }
}

TEST(AcceptText, CopiedWithABound) {
  // 383 bytes fit the parser's buffer; 384 and more are a parse failure, not an overflow.
  std::string base = "coding=pcm;sampleRate=24000;bitRate=none;";
  // The base is 41 bytes, so 342 'x' pad it to exactly 383; the trailing unknown token is ignored.
  std::string fits = base + std::string(383 - base.size(), 'x');
  chunkSpec format{};
  EXPECT_TRUE(TvxServer::_parseAccept(fits, &format));
  EXPECT_FALSE(TvxServer::_parseAccept(fits + "x", &format));
  EXPECT_FALSE(TvxServer::_parseAccept(fits + std::string(5000, 'y'), &format));
}

TEST(AcceptText, TokenizerKeepsOnePosition) {
  // A writable array is needed because the tokenizer writes a terminator over each separator it
  // stops at: "bc" compares equal as a C string only because its ';' was overwritten.
  char text[] = "a;;bc;";
  uint32_t length = 99;
  // The first call takes the text, and later nullptr calls go on from a position kept between
  // calls. Each call returns the token start and sets its length.
  EXPECT_EQ(TvxServer::_STRTOKEX(text, &length, ';'), text);
  EXPECT_EQ(length, 1u);
  EXPECT_EQ(TvxServer::_STRTOKEX(nullptr, &length, ';'), text + 2);  // empty token
  EXPECT_EQ(length, 0u);
  EXPECT_STREQ(TvxServer::_STRTOKEX(nullptr, &length, ';'), "bc");
  EXPECT_EQ(length, 2u);
  // Nothing after the final ';' counts as no token, and further calls keep returning nullptr.
  EXPECT_EQ(TvxServer::_STRTOKEX(nullptr, &length, ';'), nullptr);  // nothing after the last ;
  EXPECT_EQ(TvxServer::_STRTOKEX(nullptr, &length, ';'), nullptr);
}

// The result is true when either code is exactly "200". A trailing space or a leading zero does
// not match, and empty strings fail.
TEST(ResultCode, EitherValueExactly200) {
  EXPECT_TRUE(TvxServer::_parseResultCode("200", "500"));
  EXPECT_TRUE(TvxServer::_parseResultCode("500", "200"));
  EXPECT_FALSE(TvxServer::_parseResultCode("", ""));
  EXPECT_FALSE(TvxServer::_parseResultCode("200 ", "0200"));
}

TEST(PacketHeader, ByteOrdersAndValidRange) {
  // The first four bytes read 0x00002800 (10240) little-endian and 0x00280000 big-endian; the
  // fifth byte matters only when reading from bytes + 1.
  const unsigned char bytes[] = {0x00, 0x28, 0x00, 0x00, 0x01};
  EXPECT_EQ(TvxServer::_byte2Int(bytes, 4, TVXSERVER_LITTLE_ENDIAN), 0x2800);
  EXPECT_EQ(TvxServer::_byte2Int(bytes, 4, TVXSERVER_BIG_ENDIAN), 0x00280000);
  // Only a length of 4 is converted; a length of 3 gives -1.
  EXPECT_EQ(TvxServer::_byte2Int(bytes, 3, TVXSERVER_LITTLE_ENDIAN), -1);
  EXPECT_EQ(TvxServer::_readHeader4Byte(bytes, 4, TVXSERVER_LITTLE_ENDIAN), 10240);
  // From bytes + 1 the little-endian value is 0x01000028, far past 10240, so the header reader
  // returns -1.
  EXPECT_EQ(TvxServer::_readHeader4Byte(bytes + 1, 4, TVXSERVER_LITTLE_ENDIAN), -1);
  // Valid header values run from 0 to 10240 inclusive; 10241 and negatives give -1.
  EXPECT_EQ(TvxServer::_checkValidHeader(0), 0);
  EXPECT_EQ(TvxServer::_checkValidHeader(10241), -1);
  EXPECT_EQ(TvxServer::_checkValidHeader(-1), -1);
  const unsigned char all[] = {0xff, 0xff, 0xff, 0xff};
  EXPECT_EQ(TvxServer::_readHeader4Byte(all, 4, TVXSERVER_BIG_ENDIAN), -1);
}

// An object with its stream started by hand, fed replies directly.
class ChunkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // An object left by an earlier case goes first: it releases a decoder it still used.
    server_.reset();
    // The Opus counters are zeroed after the old object is gone, so its release does not count in
    // this case.
    tvx_opus_testing::Reset();
    server_ = std::make_unique<TvxServer>();
    // This puts the stream in the state it has before delivery begins, so replies are handled
    // without a transport or timer.
    server_->streamState = 2;
  }
  void TearDown() override {
    server_.reset();
    tvx_opus_testing::Reset();
  }

  // Each reply puts resultcode, accept and islast in the fifth map, which the reply checks read.
  // Empty data is passed as nullptr with a size of 0.
  void Reply(const std::string& data, bool last, const char* accept = kPcmAccept,
             const std::string& code = "200") {
    server_->resultNLU("", 0, Map(), 0,
                       Map{{"resultcode", code}, {"accept", accept},
                           {"islast", last ? "true" : "false"}},
                       data.empty() ? nullptr : data.data(), unsigned(data.size()));
  }
  void OpusReply(const std::vector<unsigned char>& data, bool last) {
    Reply(std::string(data.begin(), data.end()), last, kOpusAccept);
  }

  std::vector<AudioChunk> Queued() {
    std::vector<AudioChunk> chunks;
    for (const AudioChunk* c : server_->chunkQueue) chunks.push_back(*c);
    return chunks;
  }
  // This is the number of bytes carried over to the next reply, or 0 when there is no tail chunk.
  int32_t TailSize() const { return server_->tailChunk ? server_->tailChunk->size : 0; }

  // One data call; the buffer it hands out is kept and freed by the fixture.
  int Data(std::vector<int16_t>* pcm = nullptr, int32_t* count = nullptr) {
    int16_t* out = nullptr;
    // The -7 shows whether the data call wrote the count, since the count is left alone until
    // delivery begins.
    int32_t samples = -7;
    const int result = server_->GetSynthesizedData(out, &samples);
    if (count != nullptr) *count = samples;
    if (out != nullptr) {
      if (pcm != nullptr) pcm->insert(pcm->end(), out, out + samples);
      // The handed-out buffer belongs to the caller and is released with free.
      std::free(out);
    }
    return result;
  }

  std::unique_ptr<TvxServer> server_;
};

// Five bytes make two whole 16-bit samples and carry one byte over; the next 3 bytes plus the
// carried one make 4. Sequence numbers start at 1, and last is 1 for an ordinary chunk and 2 for
// the final one.
TEST_F(ChunkTest, PcmOddBytesCarryOver) {
  Reply("\x01\x02\x03\x04\x05", false);
  EXPECT_EQ(TailSize(), 1);
  Reply(std::string("\x06\x07\x08", 3), true);
  EXPECT_EQ(TailSize(), 0);
  std::vector<AudioChunk> chunks = Queued();
  ASSERT_EQ(chunks.size(), 2u);
  EXPECT_EQ(chunks[0].size, 4);
  EXPECT_EQ(std::memcmp(chunks[0].data, "\x01\x02\x03\x04", 4), 0);
  EXPECT_EQ(chunks[0].seq, 1);
  EXPECT_EQ(chunks[0].last, 1);
  EXPECT_EQ(chunks[1].size, 4);
  EXPECT_EQ(std::memcmp(chunks[1].data, "\x05\x06\x07\x08", 4), 0);
  EXPECT_EQ(chunks[1].seq, 2);
  EXPECT_EQ(chunks[1].last, 2);
  EXPECT_EQ(server_->_getTotalChunkSize(), 8);
  EXPECT_EQ(server_->_getNumOfLatestChunk(), 2);
}

// A single byte makes no whole sample, yet an empty chunk with no data is still queued; the byte
// waits for the next reply and the stream is not failed.
TEST_F(ChunkTest, OnePcmByteQueuesAnEmptyChunkAndKeepsTheByte) {
  Reply("\x09", false);
  ASSERT_EQ(Queued().size(), 1u);
  EXPECT_EQ(Queued()[0].size, 0);
  EXPECT_EQ(Queued()[0].data, nullptr);
  EXPECT_EQ(TailSize(), 1);
  EXPECT_EQ(server_->streamState.load(), 2);
}

TEST_F(ChunkTest, LastReplyWithoutAudioEndsWithAnEmptyLastChunk) {
  server_->qosLevel = 2;
  Reply("", false);  // empty, not last: the stream fails
  EXPECT_EQ(server_->streamState.load(), 5);
  server_->streamState = 2;
  // After the state is reset, an Opus last reply with no audio still queues a final chunk and
  // releases the decoder once.
  Reply("", true, kOpusAccept);
  ASSERT_EQ(Queued().size(), 1u);
  EXPECT_EQ(Queued()[0].last, 2);
  EXPECT_EQ(tvx_opus_testing::GetCounts().releaseCalls, 1);
  int32_t count = -1;
  // The empty last chunk gives LAST with a count of 0.
  EXPECT_EQ(Data(nullptr, &count), TVXSERVER_DATA_LAST);
  EXPECT_EQ(count, 0);
  // Finished: further calls say so until the next start.
  EXPECT_EQ(Data(nullptr, &count), TVXSERVER_DATA_LAST);
  EXPECT_EQ(Data(), TVXSERVER_DATA_LAST);
}

class OpusChunkTest : public ChunkTest {
 protected:
  void SetUp() override {
    ChunkTest::SetUp();
    // This encodes eight packets of 480 samples each at 24000 Hz and 24000 bit/s; expected_ is the
    // reference decode the client's output must equal.
    packets_ = tvx_opus_testing::Encode(opus_reference::TestSignal(480 * 8, 24000), 24000,
                                        24000, 480);
    expected_ = opus_reference::Decode(packets_, 24000);
    wire_ = tvx_opus_testing::Serialize(packets_);
  }
  size_t PacketStart(size_t index) const {
    size_t at = 0;
    // Each packet on the wire is a 12-byte header followed by its payload.
    for (size_t i = 0; i < index; ++i) at += 12 + packets_[i].payload.size();
    return at;
  }
  std::vector<unsigned char> Slice(size_t from, size_t to) const {
    return std::vector<unsigned char>(wire_.begin() + long(from), wire_.begin() + long(to));
  }

  std::vector<tvx_opus_testing::EncodedPacket> packets_;
  std::vector<int16_t> expected_;
  std::vector<unsigned char> wire_;
};

TEST_F(OpusChunkTest, ReplyEndingInsideAHeaderLeadsTheNext) {
  // The cut falls 5 bytes into the fourth packet's header. The first reply decodes three packets
  // into one chunk of 3 × 480 samples × 2 bytes = 2880 bytes and carries 5 bytes over.
  const size_t cut = PacketStart(3) + 5;
  OpusReply(Slice(0, cut), false);
  EXPECT_EQ(TailSize(), 5);
  ASSERT_EQ(Queued().size(), 1u);
  EXPECT_EQ(Queued()[0].size, 3 * 480 * 2);
  OpusReply(Slice(cut, wire_.size()), true);
  EXPECT_EQ(TailSize(), 0);
  EXPECT_EQ(tvx_opus_testing::GetCounts().releaseCalls, 1);

  // At level 2 the two queued chunks come out over two calls, MORE then LAST.
  server_->qosLevel = 2;
  std::vector<int16_t> pcm;
  EXPECT_EQ(Data(&pcm), TVXSERVER_DATA_MORE);
  EXPECT_EQ(Data(&pcm), TVXSERVER_DATA_LAST);
  EXPECT_EQ(pcm, expected_);
}

TEST_F(OpusChunkTest, PartOfOnePacketQueuesNothingAndFailsTheStream) {
  // One byte short of the first packet, no packet is complete, so nothing is decoded or queued and
  // the stream fails.
  OpusReply(Slice(0, PacketStart(1) - 1), false);
  EXPECT_TRUE(Queued().empty());
  EXPECT_EQ(server_->streamState.load(), 5);
  // The data call reports the failure and leaves the stream finished.
  EXPECT_EQ(Data(), TVXSERVER_DATA_FAILED);
  EXPECT_EQ(server_->streamState.load(), 4);
}

TEST_F(OpusChunkTest, PayloadLengthLimit) {
  // A packet whose payload is 10240 bytes (garbage, so it decodes to nothing) is walked past;
  // one byte more drops the whole work buffer, carried bytes included.
  for (uint32_t length : {10240u, 10241u}) {
    SCOPED_TRACE(length);
    // Each pass starts from a fresh object and zeroed counters.
    SetUp();
    // Seven bytes end inside the first packet's 12-byte header.
    OpusReply(Slice(0, 7), false);  // 7 bytes carried over
    ASSERT_EQ(TailSize(), 7);
    std::vector<unsigned char> reply = Slice(7, PacketStart(1));
    // This appends a second header claiming 480 samples and the tested payload length.
    tvx_opus_testing::AppendHeader(reply, 480, length);
    // At most 10240 payload bytes are sent, so the 10241 case is rejected by the length in the
    // header alone.
    reply.resize(reply.size() + std::min<uint32_t>(length, 10240), 0x55);
    // The stream is put back to its started state so the second reply is handled whatever the
    // partial first reply did to it.
    server_->streamState = 2;
    // Only the rejected case is sent as last, which shows the decoder is released on the failing
    // path too.
    OpusReply(reply, length == 10241);
    if (length == 10240) {
      ASSERT_EQ(Queued().size(), 1u);
      EXPECT_EQ(server_->streamState.load(), 2);
      EXPECT_EQ(tvx_opus_testing::GetCounts().releaseCalls, 0);
    } else {
      EXPECT_TRUE(Queued().empty());
      EXPECT_EQ(TailSize(), 0);
      EXPECT_EQ(server_->streamState.load(), 5);
      // The last reply releases the decoder even though it failed.
      EXPECT_EQ(tvx_opus_testing::GetCounts().releaseCalls, 1);
      EXPECT_EQ(tvx_opus_testing::GetCounts().decodeCalls, 0);
    }
  }
}

TEST_F(OpusChunkTest, InvalidSampleCountShrinksTheRoomNotTheBounds) {
  // Counts 480, 20000 (invalid: adds -1), 480 give a total of 959, so a room of 960 samples
  // for 1440 decoded ones: the decoder keeps within it.
  std::vector<tvx_opus_testing::EncodedPacket> three(packets_.begin(), packets_.begin() + 3);
  three[1].samples = 20000;
  OpusReply(tvx_opus_testing::Serialize(three), false);
  ASSERT_EQ(Queued().size(), 1u);
  // The chunk holds the first 960 reference samples (1920 bytes); the other 480 decoded samples
  // are counted as cut off.
  EXPECT_EQ(Queued()[0].size, 960 * 2);
  EXPECT_EQ(std::memcmp(Queued()[0].data, expected_.data(), 960 * 2), 0);
  EXPECT_EQ(tvx_opus_testing::GetCounts().samplesCutOff, 480);

  // A run whose only count is invalid has a total of -1: nothing is decoded or queued.
  std::vector<tvx_opus_testing::EncodedPacket> one(packets_.begin() + 3, packets_.begin() + 4);
  // 10241 is one past the valid range of sample counts.
  one[0].samples = 10241;
  OpusReply(tvx_opus_testing::Serialize(one), false);
  // The earlier chunk is still the only one, and the stream has failed.
  EXPECT_EQ(Queued().size(), 1u);
  EXPECT_EQ(server_->streamState.load(), 5);
}

// Either code of 200 passes, while no code or another code fails. An empty accept fails, and only
// the exact text "true" marks the last reply.
TEST_F(ChunkTest, RepliesAreChecked) {
  struct Case {
    const char* name;
    Map fields;
    int state;  // stream state afterwards
  } cases[] = {
      {"resultcode 500, httpcode 200", {{"resultcode", "500"}, {"httpcode", "200"}}, 2},
      {"neither code", {}, 5},
      {"resultcode 404", {{"resultcode", "404"}}, 5},
      {"no accept", {{"resultcode", "200"}, {"accept", ""}}, 5},
      {"islast TRUE is not last", {{"resultcode", "200"}, {"islast", "TRUE"}}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    Map fields = c.fields;
    if (!fields.count("accept")) fields["accept"] = kPcmAccept;
    // Two pcm bytes mean a passing reply queues one ordinary chunk.
    server_->resultNLU("", 0, Map(), 0, fields, "\x01\x02", 2);
    EXPECT_EQ(server_->streamState.load(), c.state);
    if (c.state == 2) {
      ASSERT_EQ(Queued().size(), 1u);
      EXPECT_EQ(Queued()[0].last, 1);
    }
  }
}

TEST_F(ChunkTest, RepliesAfterStopAreDroppedButBadOnesStillFail) {
  // Stop finishes the stream in state 4, and a good reply after it is dropped without changing the
  // state.
  EXPECT_EQ(server_->Stop(), 0);
  EXPECT_EQ(server_->streamState.load(), 4);
  Reply("\x01\x02", false);
  EXPECT_TRUE(Queued().empty());
  EXPECT_EQ(server_->streamState.load(), 4);
  EXPECT_EQ(Data(), TVXSERVER_DATA_LAST);
  // A reply with a bad code still fails the stream, so the next data call reports FAILED.
  Reply("\x01\x02", false, kPcmAccept, "500");
  EXPECT_EQ(server_->streamState.load(), 5);
  EXPECT_EQ(Data(), TVXSERVER_DATA_FAILED);
}

// The level decides when delivery begins. Level 0 starts at the first chunk. Level 1 starts at
// 72000 bytes but not at 70000, or once the last chunk is queued. Level 2 starts only when the
// last chunk is queued, since 90000 bytes are not enough. Level 3 fails and empties the queue.
TEST_F(ChunkTest, QualityOfServiceLevels) {
  const std::string chunk10k(10000, '\x11');
  const std::string chunk2k(2000, '\x22');
  struct Case {
    const char* name;
    int level;
    int fullChunks;  // 10000-byte chunks before the check
    bool smallChunk; // one 2000-byte chunk after them
    bool last;       // the newest chunk is the last
    int result;      // first data call
  } cases[] = {
      {"level 0, one chunk", 0, 1, false, false, TVXSERVER_DATA_MORE},
      {"level 0, nothing queued", 0, 0, false, false, TVXSERVER_DATA_WAIT},
      {"level 1, 70000 bytes", 1, 7, false, false, TVXSERVER_DATA_WAIT},
      {"level 1, 72000 bytes", 1, 7, true, false, TVXSERVER_DATA_MORE},
      {"level 1, small but last", 1, 0, true, true, TVXSERVER_DATA_LAST},
      {"level 2, past 72000 bytes", 2, 9, false, false, TVXSERVER_DATA_WAIT},
      {"level 2, last", 2, 1, true, true, TVXSERVER_DATA_MORE},
      {"level 3, unknown", 3, 9, false, true, TVXSERVER_DATA_FAILED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    server_->qosLevel = c.level;
    for (int i = 0; i < c.fullChunks; ++i) {
      // The final full chunk is marked last only when no small chunk follows it.
      Reply(chunk10k, c.last && !c.smallChunk && i + 1 == c.fullChunks);
    }
    if (c.smallChunk) Reply(chunk2k, c.last);
    std::vector<int16_t> pcm;
    int32_t count = -7;
    EXPECT_EQ(Data(&pcm, &count), c.result);
    if (c.result == TVXSERVER_DATA_MORE || c.result == TVXSERVER_DATA_LAST) {
      // One call hands out one chunk: 10000 bytes make 5000 samples, and a lone 2000-byte chunk
      // makes 1000.
      EXPECT_EQ(count, c.fullChunks > 0 ? 5000 : 1000);
      // Delivering leaves the stream in state 3, and handing out the last chunk ends it in state
      // 4.
      EXPECT_EQ(server_->streamState.load(), c.result == TVXSERVER_DATA_LAST ? 4 : 3);
    } else if (c.result == TVXSERVER_DATA_WAIT) {
      EXPECT_EQ(count, -7) << "untouched before delivery begins";
      EXPECT_EQ(server_->streamState.load(), 2);
    } else {
      EXPECT_EQ(server_->streamState.load(), 4);
      EXPECT_TRUE(server_->chunkQueue.empty());
    }
  }
}

TEST_F(ChunkTest, DeliveryHandsOutChunksInOrderThenWaits) {
  server_->qosLevel = 0;
  // These are two 16-bit little-endian samples, 1 and 2, handed out in one chunk.
  Reply(std::string("\x01\x00\x02\x00", 4), false);
  std::vector<int16_t> pcm;
  int32_t count = -1;
  EXPECT_EQ(Data(&pcm, &count), TVXSERVER_DATA_MORE);
  EXPECT_EQ(count, 2);
  // Delivery has begun: an empty queue gives 2 with a count of 0.
  EXPECT_EQ(Data(&pcm, &count), TVXSERVER_DATA_WAIT);
  EXPECT_EQ(count, 0);
  Reply(std::string("\x03\x00", 2), true);
  // The last chunk holds one sample, and all three samples come out in order.
  EXPECT_EQ(Data(&pcm, &count), TVXSERVER_DATA_LAST);
  EXPECT_EQ(pcm, (std::vector<int16_t>{1, 2, 3}));
}

// Only states 0 and 2, where delivery has not begun, move to 7; states 3, 4, 5 and 6 keep their
// state and their data result.
TEST_F(ChunkTest, TimeOutEndsOnlyAStreamThatStillWaits) {
  struct Case {
    int state;
    int after;   // stream state once the timer has fired
    int result;  // the next data call
  } cases[] = {{0, 7, TVXSERVER_DATA_TIMED_OUT}, {2, 7, TVXSERVER_DATA_TIMED_OUT},
               {3, 3, TVXSERVER_DATA_MORE},      {4, 4, TVXSERVER_DATA_LAST},
               {5, 5, TVXSERVER_DATA_FAILED},    {6, 6, TVXSERVER_DATA_TIMED_OUT}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    SetUp();
    Reply("\x01\x02", false);
    // The state is set after the reply so that a chunk is already queued when the timer fires.
    server_->streamState = c.state;
    // The callback clears the handle (the event loop deletes a timer that returns cancel);
    // a stand-in handle shows that it does.
    static int handle;
    server_->qosTimer = reinterpret_cast<Ecore_Timer*>(&handle);
    // In every case the callback returns cancel and clears the object's timer handle.
    EXPECT_EQ(TvxServer::_onQOSTimeOut(server_.get()), ECORE_CALLBACK_CANCEL);
    EXPECT_EQ(server_->qosTimer, nullptr);
    // The handle is cleared even if the check above failed, so the static int's address is never
    // left in the object.
    server_->qosTimer = nullptr;
    EXPECT_EQ(server_->streamState.load(), c.after);
    EXPECT_EQ(Data(), c.result);
  }
}

TEST_F(ChunkTest, StartWithoutASettingOnlyEmptiesTheQueueAndResetsTheCounter) {
  // Three pcm bytes give one 2-byte chunk queued and one byte carried.
  Reply("\x01\x02\x03", false);  // one chunk queued, one byte carried
  server_->text = "earlier";
  server_->sessionState = 2;
  // With an empty host the start fails, but only after emptying the queue, dropping the carried
  // byte, resetting the counter and storing the new text. No client or timer is made, and the
  // session state is kept.
  server_->serverHost.clear();
  EXPECT_EQ(server_->SynthesizeStart("next"), -1);
  EXPECT_TRUE(server_->chunkQueue.empty());
  EXPECT_EQ(server_->tailChunk, nullptr);
  // With the queue empty, the latest chunk number is -1.
  EXPECT_EQ(server_->_getNumOfLatestChunk(), -1);
  EXPECT_EQ(server_->text, "next");
  EXPECT_EQ(server_->chunkCounter, 0);
  EXPECT_EQ(server_->client, nullptr);
  EXPECT_EQ(server_->sessionState.load(), 2);
  EXPECT_EQ(server_->qosTimer, nullptr);
  // The carried byte is gone and numbering starts again.
  Reply("\x04\x05", false);
  std::vector<AudioChunk> chunks = Queued();
  ASSERT_EQ(chunks.size(), 1u);
  EXPECT_EQ(chunks[0].seq, 1);
  ASSERT_EQ(chunks[0].size, 2);
  EXPECT_EQ(std::memcmp(chunks[0].data, "\x04\x05", 2), 0);
}

// Without a started synthesis, the data call maps states 0 and 5 to FAILED, 6 and 7 to TIMED_OUT
// and 4 to LAST. Each of them leaves the stream finished in state 4.
TEST_F(ChunkTest, StatesWithoutASynthesis) {
  struct Case {
    int state;
    int result;
  } cases[] = {{0, TVXSERVER_DATA_FAILED},   {5, TVXSERVER_DATA_FAILED},
               {6, TVXSERVER_DATA_TIMED_OUT}, {7, TVXSERVER_DATA_TIMED_OUT},
               {4, TVXSERVER_DATA_LAST}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    SetUp();
    Reply("\x01\x02", false);
    // The state is set after a chunk is queued, which shows that the state, not the queued audio,
    // decides the result.
    server_->streamState = c.state;
    EXPECT_EQ(Data(), c.result);
    EXPECT_EQ(server_->streamState.load(), 4);
  }
}

}  // namespace
