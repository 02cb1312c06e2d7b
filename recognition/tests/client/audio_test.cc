// The audio thread over synthetic PCM: gathering, padding and sequence
// numbers, speech statuses and notifications, encoding; and the speech
// detector's use of the voice-activity library.
#include <gtest/gtest.h>

#include <cmath>
#include <opus/opus.h>

#include <condition_variable>
#include <cstring>
#include <functional>
#include <thread>
#include <mutex>
#include <string>
#include <vector>

#include "AudioProcessor.h"
#include "Config.h"
#include "Encoder.h"
#include "Recognizer.h"
#include "ResponseHandler.h"
#include "SpeechDetector.h"
#include "dlog_testing.h"
#include "recorder.h"
#include "test_audio.h"
#include "voice_activity_testing.h"
#include "wait_until.h"

namespace {

using Bytes = std::vector<unsigned char>;

// One executed command as the tests compare it. status stays -1 and seqNum 0 for every command but
// a send (type 3), and data holds a copy of the send's payload, taken while the command is still
// alive, so it can be checked after the command thread is done with it.
struct Captured {
  int type;
  int status;
  int seqNum;
  Bytes data;
};

// Records every command the command thread executes.
class Capture : public CmdHandler {
 public:
  // All four handler entry points only record. The recognizer's command thread runs against this
  // capture instead of a stream, so nothing leaves the process.
  void start(Cmd* cmd) override { Record(cmd); }
  void send(Cmd* cmd) override { Record(cmd); }
  void stop(Cmd* cmd) override { Record(cmd); }
  void cancel(Cmd* cmd) override { Record(cmd); }

  // Returns whether `done` came to hold over the recorded commands. The waiting itself is left to
  // the recorder.
  bool WaitFor(std::function<bool(const std::vector<Captured>&)> done) { return record_.WaitFor(done); }
  std::vector<Captured> Commands() { return record_.Items(); }

 private:
  // Runs on the command thread. Only type 3 is read as a SendCmd. A null payload leaves data empty
  // rather than copying len bytes from nothing.
  void Record(Cmd* cmd) {
    Captured c{cmd->type, -1, 0, {}};
    if (cmd->type == 3) {
      auto* send = static_cast<SendCmd*>(cmd);
      c.status = send->status;
      c.seqNum = send->seqNum;
      if (send->data != nullptr) c.data.assign(send->data, send->data + send->len);
    }
    record_.Add(std::move(c));
  }
  Recorder<Captured> record_;
};

// Counts speech start and end notifications. The counters are atomic because they are raised on
// another thread than the test thread that reads them.
class Notifications : public ResponseHandler {
 public:
  void onSpeechStarted() override { ++starts; }
  void onSpeechEnded() override { ++ends; }
  std::atomic<int> starts{0};
  std::atomic<int> ends{0};
};

// Installs the capture as the command handler in the constructor, before anything can be posted,
// so that every command of the run is recorded.
class TestRecognizer : public Recognizer {
 public:
  TestRecognizer(Config* config, CmdHandler* handler) : Recognizer(config) { setCmdHandler(handler); }
};

int CountType(const std::vector<Captured>& cmds, int type) {
  int n = 0;
  for (const Captured& c : cmds) n += c.type == type ? 1 : 0;
  return n;
}

// Keeps only the sends, in the order they ran, which is the order the tests check sequence numbers
// in.
std::vector<Captured> Sends(const std::vector<Captured>& cmds) {
  std::vector<Captured> sends;
  for (const Captured& c : cmds)
    if (c.type == 3) sends.push_back(c);
  return sends;
}

// One recognition's audio thread over a test recognizer whose command
// handler records what it is given.
class AudioRun {
 public:
  // config_ is the recognizer's Config, while `config` holds the audio thread's own switches.
  // start() launches the audio thread. The recognizer is not deleted by this class: the
  // destructor's DestroyCmd makes the command thread delete it.
  explicit AudioRun(AudioProcessorConfig config) {
    recognizer_ = new TestRecognizer(&config_, &capture_);
    recognizer_->setResponseHandler(&notes_);
    processor_ = new AudioProcessor(config, recognizer_);
    EXPECT_TRUE(processor_->start());
  }
  // The order matters. exitAudio ends the audio thread first, so it can post nothing more. The
  // thread handle is taken out before the DestroyCmd, because after that command the recognizer is
  // gone. join returns only once the deletion has run.
  ~AudioRun() {
    recognizer_->exitAudio();
    std::thread commandThread = recognizer_->releaseCommandThread();
    recognizer_->postCommand(new DestroyCmd());
    commandThread.join();  // the command thread deletes the recognizer
  }

  // Queues the block directly and returns nothing. Offer is the path that reports whether a block
  // was dropped.
  void Feed(const Bytes& block) { recognizer_->appendAudio(Node(block)); }
  // Hands a block over as sendAudio does; false when it was dropped.
  bool Offer(const Bytes& block) { return recognizer_->acceptCallerAudio(Node(block)); }
  bool HasQueuedAudio() { return recognizer_->hasQueuedAudio(); }
  // Waits until `count` packets were handed to the command thread.
  bool WaitForPackets(size_t count) {
    // Counts only sends, so a start or stop recorded meanwhile cannot satisfy the wait.
    return capture_.WaitFor([count](const std::vector<Captured>& c) { return Sends(c).size() >= count; });
  }
  // Ends the input by a stop and waits for the StopCmd.
  std::vector<Captured> Stop() {
    // completeAudio marks the end of the input. The audio thread then flushes its partial packet
    // and posts the StopCmd, so the returned commands end with type 5.
    recognizer_->completeAudio();
    EXPECT_TRUE(capture_.WaitFor([](const std::vector<Captured>& c) { return CountType(c, 5) > 0; }));
    return capture_.Commands();
  }
  // Ends the input by a cancel; returns what was posted before it ended.
  std::vector<Captured> Exit() {
    // exitAudio returns with the audio thread ended (the cancel test checks this order in the
    // log), so all it posted is already queued. The StartCmd marker runs behind all of it, so
    // waiting for type 0 waits for the whole queue.
    recognizer_->exitAudio();
    recognizer_->postCommand(new StartCmd());  // marker behind everything posted
    EXPECT_TRUE(capture_.WaitFor([](const std::vector<Captured>& c) { return CountType(c, 0) > 0; }));
    return capture_.Commands();
  }

  Notifications& notes() { return notes_; }
  Config& config() { return config_; }

 private:
  // The node takes a heap copy. An empty block still gets a one-byte allocation, so the node never
  // holds a null buffer while its size stays 0.
  static AudioBufferNode* Node(const Bytes& block) {
    auto* copy = new unsigned char[block.empty() ? 1 : block.size()];
    if (!block.empty()) std::memcpy(copy, block.data(), block.size());
    return new AudioBufferNode(copy, static_cast<unsigned>(block.size()), false);
  }

  Config config_;
  Capture capture_;
  Notifications notes_;
  TestRecognizer* recognizer_;
  AudioProcessor* processor_;
};

// Encoding and speech detection are off, so packets pass as raw PCM with the plain status 2, and
// the tests can compare their bytes.
AudioProcessorConfig Plain() {
  AudioProcessorConfig c;
  c.encoding = false;
  c.speechDetection = false;
  return c;
}

Bytes Filled(size_t n, unsigned char value) { return Bytes(n, value); }

class AudioThreadTest : public ::testing::Test {
 protected:
  // Both fakes keep process-wide state (handle counts, log lines). Clearing them here keeps one
  // test's counts and log out of the next.
  void SetUp() override {
    voice_activity_testing::Reset();
    dlog_testing::Clear();
  }
};

// Blocks in, packets out: sizes of the blocks, then for every packet posted
// its sequence number and the bytes it holds before the zero padding.
TEST_F(AudioThreadTest, GathersBlocksIntoPaddedNumberedPackets) {
  // filled gives how many leading bytes of each packet are audio. Every packet is 3200 bytes and
  // the rest is zeros. For example, {1000, 3000}: packet 1 takes 1000 bytes plus 2200 of the
  // second block, and the 800 left over go into packet 2 at the stop. {3000, 3000, 3000} makes
  // 9000 bytes, split as 3200, 3200 and 2600.
  struct Case {
    const char* name;
    std::vector<size_t> blocks;
    std::vector<size_t> filled;  // per packet, in sequence order
  } cases[] = {
      {"eight 640-byte blocks", {640, 640, 640, 640, 640, 640, 640, 640}, {3200, 1920}},
      {"one whole packet", {3200}, {3200}},
      {"oversized block dropped", {3201, 640}, {640}},
      {"block overflowing the packet is split", {1000, 3000}, {3200, 800}},
      {"split carries over twice", {3000, 3000, 3000}, {3200, 3200, 2600}},
      {"empty block", {0, 3200}, {3200}},
  };
  // Each case gets a fresh run, so sequence numbers and the partial packet start anew.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AudioRun run(Plain());
    Bytes expected;
    // Each block carries its own byte value, so a packet's contents show which block every byte
    // came from.
    unsigned char value = 1;
    for (size_t size : c.blocks) {
      run.Feed(Filled(size, value));
      // expected follows the audio thread: a block over 3200 bytes is dropped whole and
      // contributes nothing, as in the 3201-then-640 case.
      if (size <= 3200) expected.insert(expected.end(), size, value);
      ++value;
    }
    auto cmds = run.Stop();
    auto sends = Sends(cmds);
    ASSERT_EQ(sends.size(), c.filled.size());
    EXPECT_EQ(cmds.back().type, 5) << "the StopCmd comes behind the last packet";
    size_t offset = 0;
    for (size_t i = 0; i < sends.size(); ++i) {
      // Sequence numbers start at 1 in each run and rise by one per packet.
      EXPECT_EQ(sends[i].seqNum, static_cast<int>(i + 1));
      EXPECT_EQ(sends[i].status, 2);
      ASSERT_EQ(sends[i].data.size(), 3200u) << "every packet counts 1600 samples";
      // The audio head is compared against the running offset into expected, and the zero padding
      // after it is checked on its own.
      Bytes head(sends[i].data.begin(), sends[i].data.begin() + c.filled[i]);
      EXPECT_EQ(head, Bytes(expected.begin() + offset, expected.begin() + offset + c.filled[i]));
      EXPECT_EQ(Bytes(sends[i].data.begin() + c.filled[i], sends[i].data.end()),
                Bytes(3200 - c.filled[i], 0));
      offset += c.filled[i];
    }
  }
  // Checked once after all cases. The log is cleared only in SetUp, so the oversized case's line
  // is still there.
  EXPECT_TRUE(dlog_testing::Contains("ERROR:bufsize is over than MINIMUM_AUDIO_BUFFER_TOSEND"));
}

TEST_F(AudioThreadTest, StopBeforeAnyAudioSendsOneZeroPacketThenStop) {
  AudioRun run(Plain());
  // Stopping only once the audio thread is reading means the stop meets an idle thread with
  // nothing gathered. It still posts one all-zero packet, numbered 1, before the StopCmd.
  ASSERT_TRUE(WaitUntil([] { return dlog_testing::Contains("AudioProcessor reading audio buffer IN"); }));
  auto cmds = run.Stop();
  ASSERT_EQ(cmds.size(), 2u);
  EXPECT_EQ(cmds[0].type, 3);
  EXPECT_EQ(cmds[0].seqNum, 1);
  EXPECT_EQ(cmds[0].data, Bytes(3200, 0));
  EXPECT_EQ(cmds[1].type, 5);
  EXPECT_TRUE(dlog_testing::Contains("inside critical case-sending dummy packet"));
}

TEST_F(AudioThreadTest, CancelPostsThePartPacketAndNoStop) {
  AudioRun run(Plain());
  // Three 640-byte blocks make 1920 bytes, less than a packet, so only the cancel's flush can post
  // them.
  for (int i = 0; i < 3; ++i) run.Feed(Filled(640, 7));
  auto cmds = run.Exit();
  auto sends = Sends(cmds);
  ASSERT_EQ(sends.size(), 1u);
  EXPECT_EQ(Bytes(sends[0].data.begin(), sends[0].data.begin() + 1920), Bytes(1920, 7));
  // Unlike completeAudio, a cancel ends without a StopCmd.
  EXPECT_EQ(CountType(cmds, 5), 0);
  // exit() only signals (it may run on the audio thread itself, from a
  // listener callback); the recognizer's exitAudio waited for the thread.
  std::vector<std::string> lines;
  // Only the speech-detector tag's lines are kept. `find` gives the index of the first line
  // holding a needle, or -1.
  for (const auto& line : dlog_testing::LinesWithTag("Tlx_SpeechDetector")) lines.push_back(line.text);
  auto find = [&lines](const std::string& needle) {
    for (size_t i = 0; i < lines.size(); ++i)
      if (lines[i].find(needle) != std::string::npos) return static_cast<int>(i);
    return -1;
  };
  const int exiting = find("> AudioProcessor thread exiting");
  const int killed = find("AudioProcessor.cpp: exit(");
  ASSERT_GE(exiting, 0);
  ASSERT_GE(killed, 0);
  // The text after the " > " separator is the message proper. The signal line must come before the
  // thread's own exiting line.
  EXPECT_EQ(lines[static_cast<size_t>(killed)].substr(lines[static_cast<size_t>(killed)].find(" > ") + 3),
            "AudioProcessor::exit() signal the thread for kill");
  EXPECT_LT(killed, exiting);
}

// The caller's audio is taken only while the recognition's input is open:
// after a stop or a cancel it is dropped, never queued for a later one.
TEST_F(AudioThreadTest, CallerAudioAfterTheInputEndedIsDropped) {
  // The same check after each way of ending the input.
  for (bool cancel : {false, true}) {
    SCOPED_TRACE(cancel ? "cancel" : "stop");
    AudioRun run(Plain());
    // While the input is open the block is taken and becomes packet 1.
    EXPECT_TRUE(run.Offer(Filled(3200, 5)));
    ASSERT_TRUE(run.WaitForPackets(1));
    auto cmds = cancel ? run.Exit() : run.Stop();
    // Fifty offers after the end: each one must be refused and none may stay queued, so a later
    // recognition could not pick them up.
    for (int i = 0; i < 50; ++i) EXPECT_FALSE(run.Offer(Filled(3200, 9)));
    EXPECT_FALSE(run.HasQueuedAudio());
    auto sends = Sends(cmds);
    ASSERT_EQ(sends.size(), 1u);
    EXPECT_EQ(sends[0].data, Filled(3200, 5));
  }
}

// Speech statuses over speech ('S') and silence ('.') packets.
TEST_F(AudioThreadTest, SpeechStatusesAndNotifications) {
  // statuses has one entry per pattern character, since Packets makes one packet per character.
  // The cases fit an end point at the first silent packet whose silence reaches epdMs in 100 ms
  // steps (1600 samples at 16 kHz). With 750 ms, the eighth silent packet of "SSS........" gets 3.
  // With 300 ms, the third silent packet of "S......." gets 3, and the silence after it gets 0.
  // "S.S" at 0 ms starts speech twice.
  struct Case {
    const char* pattern;
    int epdMs;
    bool detection;
    std::vector<int> statuses;
    int starts, ends;
  } cases[] = {
      {".....", 750, true, {0, 0, 0, 0, 0}, 0, 0},
      {"SSS........", 750, true, {1, 2, 2, 2, 2, 2, 2, 2, 2, 2, 3}, 1, 1},
      {"SS.", 0, true, {1, 2, 3}, 1, 1},
      {"S.S", 0, true, {1, 3, 1}, 2, 1},
      {"S.......", 300, true, {1, 2, 2, 3, 0, 0, 0, 0}, 1, 1},
      {"S.S.", 750, false, {2, 2, 2, 2}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    AudioProcessorConfig config = Plain();
    // With detection off, every packet keeps the plain status 2 and no notification comes.
    config.speechDetection = c.detection;
    config.epdThresholdMs = c.epdMs;
    AudioRun run(config);
    for (const Bytes& packet : test_audio::Packets(c.pattern)) run.Feed(packet);
    // All packets are decided before the stop: a stop turns end points into NONE.
    ASSERT_TRUE(run.WaitForPackets(c.statuses.size()));
    auto sends = Sends(run.Stop());
    std::vector<int> statuses;
    for (const Captured& s : sends) statuses.push_back(s.status);
    EXPECT_EQ(statuses, c.statuses);
    EXPECT_EQ(run.notes().starts.load(), c.starts);
    EXPECT_EQ(run.notes().ends.load(), c.ends);
  }
}

TEST_F(AudioThreadTest, NotificationsFollowTheConfigSwitch) {
  AudioProcessorConfig config = Plain();
  config.speechDetection = true;
  config.epdThresholdMs = 0;
  AudioRun run(config);
  // The Config is read while the run goes on. Switching notifications off after the start
  // suppresses both callbacks, yet the end-point status 3 is still posted.
  run.config().setIsSpeechDetectionNotificationRequired(false);
  for (const Bytes& packet : test_audio::Packets("S.")) run.Feed(packet);
  ASSERT_TRUE(run.WaitForPackets(2));
  auto sends = Sends(run.Stop());
  EXPECT_EQ(sends[1].status, 3);
  EXPECT_EQ(run.notes().starts.load(), 0);
  EXPECT_EQ(run.notes().ends.load(), 0);
}

TEST_F(AudioThreadTest, EncodedPacketsDecodeToWholeFrames) {
  AudioProcessorConfig config = Plain();
  config.encoding = true;
  AudioRun run(config);
  for (const Bytes& packet : test_audio::Packets("S.S")) run.Feed(packet);
  auto sends = Sends(run.Stop());
  ASSERT_EQ(sends.size(), 3u);
  int error = 0;
  // Each packet is read as a run of units: a zero byte, a length byte, then that many Opus bytes.
  // Each unit must decode to 320 samples (20 ms at 16 kHz), and five of them make a packet's 1600
  // samples.
  OpusDecoder* decoder = opus_decoder_create(16000, 1, &error);
  ASSERT_EQ(error, OPUS_OK);
  for (const Captured& s : sends) {
    int units = 0;
    size_t pos = 0;
    while (pos < s.data.size()) {
      ASSERT_EQ(s.data[pos], 0);
      const size_t n = s.data[pos + 1];
      // Bounds are checked before decoding, so a bad length byte fails the test instead of reading
      // past the packet.
      ASSERT_LE(pos + 2 + n, s.data.size());
      opus_int16 pcm[960];
      EXPECT_EQ(opus_decode(decoder, &s.data[pos + 2], static_cast<opus_int32>(n), pcm, 960, 0), 320);
      pos += 2 + n;
      ++units;
    }
    EXPECT_EQ(units, 5);
  }
  opus_decoder_destroy(decoder);
}

// --- command and audio queues -------------------------------------------------------

// Holds the command thread inside a StartCmd until released, so that later
// commands wait in the queue.
class GatedCapture : public Capture {
 public:
  // Records first, then parks the command thread until Open(). A test waits for the record to know
  // that the thread is parked here.
  void start(Cmd* cmd) override {
    Capture::start(cmd);
    std::unique_lock<std::mutex> lock(mutex_);
    cond_.wait(lock, [this] { return open_; });
  }
  // Open releases every waiter. Close sets the gate again, so the next StartCmd parks the thread
  // once more.
  void Open() { Set(true); }
  void Close() { Set(false); }

 private:
  void Set(bool open) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      open_ = open;
    }
    // The notify comes after the lock is released, so woken threads do not block on the mutex at
    // once.
    cond_.notify_all();
  }
  std::mutex mutex_;
  std::condition_variable cond_;
  bool open_ = false;
};

TEST(CommandQueueTest, ClearingCommandsDropWhatWaitsBehindTheRunningOne) {
  dlog_testing::Clear();
  Config config;
  GatedCapture capture;
  auto* recognizer = new TestRecognizer(&config, &capture);
  recognizer->postCommand(new StartCmd());
  // Waits until the StartCmd is executing and parked, so everything posted next stays queued
  // behind it.
  ASSERT_TRUE(capture.WaitFor([](const std::vector<Captured>& c) { return c.size() == 1; }));
  recognizer->postCommand(new SendCmd(SPEECH, 1, new unsigned char[4](), 4));
  recognizer->postCommand(new SendCmd(SPEECH, 2, new unsigned char[4](), 4));
  recognizer->postCommand(new StopCmd());
  recognizer->appendAudio(new AudioBufferNode(new unsigned char[8](), 8, false));
  // The cancel removes the two sends, the stop and the queued audio block before it takes its
  // place. The two sends' destruction shows as two ~SendCmd lines in the log.
  recognizer->postCommand(new CancelCmd());  // empties both queues first
  EXPECT_FALSE(recognizer->hasQueuedAudio());
  int deletedSends = 0;
  for (const auto& line : dlog_testing::Lines()) deletedSends += line.text.find(" ~SendCmd()") != std::string::npos;
  EXPECT_EQ(deletedSends, 2);
  capture.Open();
  ASSERT_TRUE(capture.WaitFor([](const std::vector<Captured>& c) { return c.size() == 2; }));
  EXPECT_EQ(capture.Commands()[1].type, 6) << "the cancel runs next";
  // The gate is closed again, so the next StartCmd parks the thread too.
  capture.Close();
  recognizer->postCommand(new StartCmd());
  ASSERT_TRUE(capture.WaitFor([](const std::vector<Captured>& c) { return c.size() == 3; }));
  // The handle is taken before the DestroyCmd. The stop, posted while the thread is parked, is
  // dropped by the destroy and never runs, so no type 5 is recorded.
  std::thread commandThread = recognizer->releaseCommandThread();
  recognizer->postCommand(new StopCmd());
  recognizer->postCommand(new DestroyCmd());  // the StopCmd is dropped unexecuted
  capture.Open();
  commandThread.join();
  EXPECT_EQ(CountType(capture.Commands(), 5), 0);
}

TEST(CommandQueueTest, AudioQueueDrainsBeforeReportingItsEnd) {
  Config config;
  Capture capture;
  auto* recognizer = new TestRecognizer(&config, &capture);
  recognizer->appendAudio(new AudioBufferNode(new unsigned char[1](), 1, false));
  recognizer->appendAudio(new AudioBufferNode(new unsigned char[2](), 2, true));
  // The end flag does not cut off queued nodes. Both are read in order, and only then does
  // readAudioBuffer return null. Each node read belongs to the caller, who deletes it.
  recognizer->setAudioEnd(true);
  for (unsigned size : {1u, 2u}) {
    AudioBufferNode* node = recognizer->readAudioBuffer();
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->size, size);
    delete node;
  }
  EXPECT_EQ(recognizer->readAudioBuffer(), nullptr);
  std::thread commandThread = recognizer->releaseCommandThread();
  recognizer->postCommand(new DestroyCmd());
  commandThread.join();
}

// --- Encoder -----------------------------------------------------------------------

TEST(EncoderTest, FramesPerCallByRateAndCount) {
  struct Case {
    int rate;
    unsigned samples;
    int units;  // -1: nothing returned
  } cases[] = {{16000, 1600, 5}, {8000, 1600, 10}, {16000, 330, 1}, {16000, 100, 0}, {16000, 0, -1}};
  std::vector<short> pcm(1600);
  // After the cast the values run from -1000 to 999, a ramp of non-silent input.
  for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = static_cast<short>((i * 37) % 2000 - 1000);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rate << " Hz, " << c.samples << " samples");
    Encoder encoder(c.rate, 1);
    unsigned length = 12345;
    unsigned char* out = encoder.encodeopus(pcm.data(), c.samples, false, &length);
    if (c.units < 0) {
      EXPECT_EQ(out, nullptr);
      EXPECT_EQ(length, 12345u) << "the length is written only on success";
      continue;
    }
    ASSERT_NE(out, nullptr);
    int units = 0;
    size_t pos = 0;
    // Walks the unit headers. pos must land exactly on length, so there is no truncated or
    // trailing unit.
    while (pos < length) {
      EXPECT_EQ(out[pos], 0);
      pos += 2 + out[pos + 1];
      ++units;
    }
    EXPECT_EQ(pos, length);
    EXPECT_EQ(units, c.units);
    delete[] out;
  }
  // The frame size is a fiftieth of the rate, that is 20 ms.
  EXPECT_EQ(Encoder(16000, 1).getOpusFrameSize(), 320);
  EXPECT_EQ(Encoder(8000, 1).getOpusFrameSize(), 160);
}

// libopus is deterministic: an encoder set up as the client's must be
// (voice application "audio", automatic bandwidth, the sample rate as bit
// rate, complexity 7, voice signal) gives the same bytes, unit by unit.
TEST(EncoderTest, UnitsMatchAnEncoderWithTheClientSettings) {
  for (int rate : {16000, 8000}) {
    SCOPED_TRACE(rate);
    // 320 samples at 16 kHz, 160 at 8 kHz.
    const int frame = rate / 50;
    std::vector<short> pcm(1600);
    for (size_t i = 0; i < pcm.size(); ++i)
      pcm[i] = static_cast<short>(6000 * std::sin(i * 0.07) + 2000 * std::sin(i * 0.31) + ((i * 7919) % 401) - 200);
    Encoder encoder(rate, 1);
    unsigned length = 0;
    unsigned char* out = encoder.encodeopus(pcm.data(), 1600, false, &length);
    ASSERT_NE(out, nullptr);
    Bytes actual(out, out + length);
    delete[] out;

    int error = 0;
    OpusEncoder* reference = opus_encoder_create(rate, 1, OPUS_APPLICATION_AUDIO, &error);
    ASSERT_EQ(error, OPUS_OK);
    opus_encoder_ctl(reference, OPUS_SET_BANDWIDTH(OPUS_AUTO));
    opus_encoder_ctl(reference, OPUS_SET_BITRATE(rate));
    opus_encoder_ctl(reference, OPUS_SET_COMPLEXITY(7));
    opus_encoder_ctl(reference, OPUS_SET_SIGNAL(OPUS_SIGNAL_VOICE));
    Bytes expected;
    for (int f = 0; f < 1600 / frame; ++f) {
      // 640 bytes holds the 2 * frame limit passed to opus_encode at either rate.
      unsigned char packet[640];
      const int n = opus_encode(reference, pcm.data() + f * frame, frame, packet, 2 * frame);
      ASSERT_GT(n, 0);
      // The client's unit header has a single length byte, so a unit longer than 255 bytes could
      // not be framed this way.
      ASSERT_LE(n, 255);
      expected.push_back(0);
      expected.push_back(static_cast<unsigned char>(n));
      expected.insert(expected.end(), packet, packet + n);
    }
    opus_encoder_destroy(reference);
    EXPECT_EQ(actual, expected);
  }
}

TEST(EncoderTest, NullInputAndShutdown) {
  Encoder encoder(16000, 1);
  unsigned length = 0;
  // A null buffer gives null.
  EXPECT_EQ(encoder.encodeopus(nullptr, 1600, false, &length), nullptr);
  encoder.shutdown();
  // shutdown is called twice in a row. After that, encodeopus on real input is expected to return
  // null.
  encoder.shutdown();
  std::vector<short> pcm(1600, 0);
  EXPECT_EQ(encoder.encodeopus(pcm.data(), 1600, false, &length), nullptr)
      << "no encoder state: nothing, never a crash";
}

// --- SpeechDetector over the voice-activity library -------------------------------------

class SpeechDetectorTest : public ::testing::Test {
 protected:
  // The detector is a process-wide instance whose handles the fake counts. Resetting before and
  // after keeps the counts per test.
  void SetUp() override { voice_activity_testing::Reset(); }
  void TearDown() override { voice_activity_testing::Reset(); }
};

TEST_F(SpeechDetectorTest, NoiseAndDetectionReleaseEveryHandle) {
  SpeechDetector* detector = SpeechDetector::getInstance();
  EXPECT_TRUE(detector->initNSandDRC(1, 16000));
  EXPECT_TRUE(detector->initEPD(1, 16000));
  auto counts = voice_activity_testing::GetCounts();
  EXPECT_EQ(counts.initNS, 1);
  EXPECT_EQ(counts.initDRC, 1);
  EXPECT_EQ(counts.initEPD, 2);
  // Across the two calls there were two end-point set-ups, yet only three handles are live. The
  // second set-up released the first, leaving one each for noise, range control and end point.
  EXPECT_EQ(voice_activity_testing::LiveHandles(), 3) << "the first end-point handle is released";
  std::vector<short> loud(1600, 3000);
  // A constant loud block is reported as detected (non-zero).
  EXPECT_NE(detector->detect(loud.data(), 1600), 0);
  detector->destroy();
  EXPECT_EQ(voice_activity_testing::LiveHandles(), 0);
  // destroy also clears the instance pointer, so the next getInstance makes a fresh detector.
  EXPECT_EQ(SpeechDetector::SpeechDetectormInstance, nullptr);
}

TEST_F(SpeechDetectorTest, ZeroHandlesAreReportedAndPassedOn) {
  voice_activity_testing::ForceZeroHandles(true);
  SpeechDetector* detector = SpeechDetector::getInstance();
  // With the fake handing out zero handles, both set-ups report failure, yet detect still runs and
  // passes the zero end-point handle on.
  EXPECT_FALSE(detector->initNSandDRC(1, 16000));
  EXPECT_FALSE(detector->initEPD(1, 16000));
  std::vector<short> samples(1600, 0);
  detector->detect(samples.data(), 1600);
  EXPECT_EQ(voice_activity_testing::LastEPDHandle(), 0);
  detector->destroy();
  auto counts = voice_activity_testing::GetCounts();
  EXPECT_EQ(counts.freeEPD + counts.freeNS + counts.freeDRC, 0) << "zero handles are not freed";
}

TEST_F(SpeechDetectorTest, AudioThreadSetsUpRunsAndReleasesByFlags) {
  struct Case {
    bool noise, detection;
    int initEPD, processEPD, processNS;
  } cases[] = {{true, true, 2, 2, 2}, {true, false, 1, 0, 2}, {false, true, 1, 2, 0}, {false, false, 0, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "noise " << c.noise << " detection " << c.detection);
    voice_activity_testing::Reset();
    AudioProcessorConfig config = Plain();
    config.noiseSeparation = c.noise;
    config.speechDetection = c.detection;
    {
      AudioRun run(config);
      for (const Bytes& packet : test_audio::Packets("SS")) run.Feed(packet);
      run.Stop();
    }
    auto counts = voice_activity_testing::GetCounts();
    EXPECT_EQ(counts.initEPD, c.initEPD);
    EXPECT_EQ(counts.processEPD, c.processEPD);
    EXPECT_EQ(counts.processNS, c.processNS);
    EXPECT_EQ(counts.processDRC, 0) << "dynamic range control never touches the audio";
    EXPECT_EQ(voice_activity_testing::LiveHandles(), 0) << "the ending audio thread releases all";
  }
}

}  // namespace
