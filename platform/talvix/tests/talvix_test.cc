// Tests of the voice transport stand-in: delivery threads, the peer seam,
// scripted faults, both callback layouts and the recognition peer.
#include <gtest/gtest.h>
#include <opus/opus.h>

#include <chrono>
#include <condition_variable>
#include <cmath>
#include <mutex>
#include <thread>
#include <vector>

#include "nlg_layout_client.h"
#include "talvix.h"
#include "talvix_recognition_peer.h"
#include "talvix_testing.h"

namespace {

using talvix_testing::Delivery;
using talvix_testing::Map;
using talvix_testing::Op;
using namespace std::chrono_literals;

// Three-slot callbacks that record what arrives and on which thread.
class Recorder : public TalvixCallbacks {
 public:
  // One delivered callback: slot name, the map it carried, any NLU data and the thread that ran
  // it.
  struct Event {
    std::string slot;
    Map map;
    std::string data;
    std::thread::id thread;
  };
  void resultASR(const std::string&, int, Map result) override { Add({"ASR", result, "", {}}); }
  void resultNLU(const std::string&, int, Map, int, Map second, const char* data,
                 unsigned int size) override {
    // NLU keeps its second map; the null pointer the sink passes for empty data becomes an empty
    // string.
    Add({"NLU", second, data == nullptr ? "" : std::string(data, size), {}});
  }
  void resultPrepare(const std::string&, int, Map result) override {
    Add({"Prepare", result, "", {}});
  }
  void Add(Event event) {
    // Stamped before taking the lock, on the thread that ran the callback.
    event.thread = std::this_thread::get_id();
    std::lock_guard<std::mutex> lock(mutex_);
    events_.push_back(event);
    changed_.notify_all();
  }
  bool WaitFor(size_t count, std::chrono::milliseconds timeout = 10s) {
    std::unique_lock<std::mutex> lock(mutex_);
    // False if fewer than `count` events arrive in time.
    return changed_.wait_for(lock, timeout, [&] { return events_.size() >= count; });
  }
  std::vector<Event> Events() {
    std::lock_guard<std::mutex> lock(mutex_);
    return events_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Event> events_;
};

// A peer that answers process with the posts a test asks for.
class EchoPeer : public talvix_testing::Peer {
 public:
  void Process(Delivery& delivery, const Map& body) override {
    // One post per slot, in order; the three-slot layout drops the NLG one before it is queued.
    delivery.PostASR("", 0, body);
    delivery.PostNLU("", 0, {}, 0, {{"islast", "true"}}, "abc");
    delivery.PostPrepare("", 0, {{"n", "3"}});
    delivery.PostNLG("", 0, {});
  }
  // Posted after cancel has turned delivery off, so it never arrives.
  void Cancel(Delivery& delivery) override { delivery.PostASR("", 0, {{"late", "1"}}); }
};

class TalvixTest : public ::testing::Test {
 protected:
  // Reset on both sides, so factories, faults and records never carry over between tests.
  void SetUp() override { talvix_testing::Reset(); }
  void TearDown() override { talvix_testing::Reset(); }
};

TEST_F(TalvixTest, CallbacksRunInOrderOnTheObjectsOwnThread) {
  auto peer = std::make_shared<EchoPeer>();
  // One shared peer for kind 8; the open (kind 0, no open kind) falls to the lowest factory, which
  // is 8, and binds it.
  talvix_testing::SetPeerFactory(8, [peer](const talvix_testing::ClientInfo&) { return peer; });
  Recorder recorder;
  Talvix client("host", 443, "dev", recorder, true, "/cert", "proxy", 8080);
  Map out;
  client.Talvix_open({{"locale", "en-US"}}, out, false, true);
  client.Talvix_prepare(8, {}, {}, {{"locale", "en-US"}}, 0);
  client.Talvix_process({{"_ttstext", "hi"}});
  // Callbacks arrive on another thread, so wait before reading.
  ASSERT_TRUE(recorder.WaitFor(3));
  const auto events = recorder.Events();
  ASSERT_EQ(events.size(), 3u);  // the three-slot layout gets no NLG
  EXPECT_EQ(events[0].slot, "ASR");
  EXPECT_EQ(events[0].map.at("_ttstext"), "hi");
  EXPECT_EQ(events[1].slot, "NLU");
  EXPECT_EQ(events[1].data, "abc");
  EXPECT_EQ(events[2].slot, "Prepare");
  for (const auto& event : events) {
    // All on one delivery thread, never the test's own, which keeps them in post order.
    EXPECT_NE(event.thread, std::this_thread::get_id());
    EXPECT_EQ(event.thread, events[0].thread);
  }
}

TEST_F(TalvixTest, RecognitionLayoutGetsNlg) {
  talvix_testing::SetPeerFactory(1, [](const talvix_testing::ClientInfo&) {
    return std::make_shared<EchoPeer>();
  });
  NlgLayoutClient client;
  // Prepare with kind 1 binds an EchoPeer; this client's layout has resultNLG, so all four slots
  // arrive.
  client.client().Talvix_prepare(1, {}, {}, {}, 1);
  client.client().Talvix_process({});
  // Polls for about a second at most.
  for (int i = 0; i < 1000 && client.Slots().size() < 4; ++i) std::this_thread::sleep_for(1ms);
  EXPECT_EQ(client.Slots(), (std::vector<std::string>{"ASR", "NLU", "Prepare", "NLG"}));
}

TEST_F(TalvixTest, CancelAndCloseDropQueuedAndLaterCallbacksUntilTheNextOpen) {
  // The first callback blocks the delivery thread, so the later ones queue.
  class BlockingRecorder : public Recorder {
   public:
    void resultASR(const std::string& t, int c, Map result) override {
      if (result.count("block")) {
        std::unique_lock<std::mutex> lock(gate_mutex);
        entered = true;
        gate.notify_all();
        gate.wait(lock, [&] { return open; });
      }
      Recorder::resultASR(t, c, result);
    }
    std::mutex gate_mutex;
    std::condition_variable gate;
    bool entered = false, open = false;
  };
  class Poster : public talvix_testing::Peer {
   public:
    void Send(Delivery& delivery, const char*, unsigned int length) override {
      delivery.PostASR("", 0, length == 1 ? Map{{"block", "1"}} : Map{{"n", std::to_string(length)}});
    }
  };
  // Same script for both stops: block the delivery thread in the first callback, queue one, stop,
  // post, reopen, post again; only the first and the last may arrive.
  for (Op stop : {Op::kCancel, Op::kClose}) {
    BlockingRecorder recorder;
    Talvix client("host", 1, "dev", recorder, "", 0);
    // Binds the peer straight to this object, with no factory.
    talvix_testing::SetPeer(client, std::make_shared<Poster>());
    char bytes[4] = {};
    client.Talvix_send(bytes, 1);
    {
      std::unique_lock<std::mutex> lock(recorder.gate_mutex);
      // Waits until the delivery thread sits inside the blocked callback, so the next post really
      // queues.
      ASSERT_TRUE(recorder.gate.wait_for(lock, 10s, [&] { return recorder.entered; }));
    }
    client.Talvix_send(bytes, 2);  // queued behind the blocked callback
    // Turning delivery off discards the queued n=2 callback.
    if (stop == Op::kCancel) client.Talvix_cancel(); else client.Talvix_close();
    client.Talvix_send(bytes, 3);  // after the stop: dropped
    Map out;
    // The open turns delivery back on.
    client.Talvix_open({}, out, false, true);
    client.Talvix_send(bytes, 4);  // after a new open: delivered
    {
      std::lock_guard<std::mutex> lock(recorder.gate_mutex);
      recorder.open = true;
      recorder.gate.notify_all();
    }
    ASSERT_TRUE(recorder.WaitFor(2));
    const auto events = recorder.Events();
    // Exactly two: n=2 and n=3 never arrive.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].map.count("block"), 1u);
    EXPECT_EQ(events[1].map.at("n"), "4");
  }
}

TEST_F(TalvixTest, ScriptedFaultsThrowStallAndAnswerNothing) {
  Recorder recorder;
  Talvix client("host", 1, "dev", recorder, "", 0);
  // The first open fails with "refused"; the second skips the peer and answers nothing.
  talvix_testing::ScriptFaults(Op::kOpen, {talvix_testing::Fault{false, true, "refused", false},
                                           talvix_testing::Fault{false, false, "", true}});
  Map out;
  try {
    client.Talvix_open({}, out, false, true);
    FAIL() << "no exception";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "refused");
  }
  client.Talvix_open({}, out, false, true);
  // The skipped body left `out` as passed in, and it was passed in empty.
  EXPECT_TRUE(out.empty());
  client.Talvix_open({}, out, false, true);  // script used up: the default peer answers
  EXPECT_EQ(out.count("sessionid"), 1u);

  // A stall that also fails: once released, it throws kFailed, not kCancelled.
  talvix_testing::ScriptFaults(Op::kPrepare, {talvix_testing::Fault{true, true, "late", false}});
  bool threw = false;
  // Called on another thread because the stall blocks its caller.
  std::thread caller([&] {
    try {
      client.Talvix_prepare(1, {}, {}, {}, 1);
    } catch (const TalvixError& e) {
      threw = e.code() == TalvixError::kFailed;
    }
  });
  // Returns once the prepare is parked, so the release below cannot come too early.
  ASSERT_TRUE(talvix_testing::WaitForStalled(Op::kPrepare));
  talvix_testing::ReleaseStalls();
  caller.join();
  EXPECT_TRUE(threw);

  const auto opens = talvix_testing::CallsOf(Op::kOpen);
  // The failed and the empty opens are recorded like the third.
  ASSERT_EQ(opens.size(), 3u);
  EXPECT_TRUE(opens[0].threw);
  EXPECT_FALSE(opens[1].threw);
  EXPECT_TRUE(opens[1].out.empty());
  EXPECT_TRUE(talvix_testing::CallsOf(Op::kPrepare).at(0).threw);
}

TEST_F(TalvixTest, PeerIsChosenByPrepareKindOrOpenKindAndRecordsCalls) {
  int made1 = 0, made8 = 0;
  // The counters show how many objects each factory served.
  talvix_testing::SetPeerFactory(1, [&](const talvix_testing::ClientInfo&) {
    ++made1;
    return std::make_shared<talvix_testing::Peer>();
  });
  talvix_testing::SetPeerFactory(8, [&](const talvix_testing::ClientInfo&) {
    ++made8;
    return std::make_shared<talvix_testing::Peer>();
  });
  Recorder recorder;
  {
    Talvix a("a", 1, "dev", recorder, "", 0);
    // a binds kind 8 through its prepare.
    a.Talvix_prepare(8, {}, {}, {{"locale", "ko-KR"}}, 0);
    Talvix b("b", 2, "dev", recorder, "", 0);
    Map out;
    b.Talvix_open({}, out, true, false);  // lowest kind by default
    talvix_testing::SetOpenKind(8);
    // c's open gets kind 8 through the open kind.
    Talvix c("c", 3, "dev", recorder, "", 0);
    c.Talvix_time_out(15000);
    c.Talvix_open({}, out, true, false);
    EXPECT_EQ(talvix_testing::LiveClients(), 3);
  }
  // Each object asks a factory once; later calls reuse the bound peer.
  EXPECT_EQ(made1, 1);
  EXPECT_EQ(made8, 2);
  EXPECT_EQ(talvix_testing::ClientsCreated(), 3);
  EXPECT_EQ(talvix_testing::LiveClients(), 0);
  const auto calls = talvix_testing::Calls();
  // a's prepare, b's open, c's time-out and c's open.
  ASSERT_EQ(calls.size(), 4u);
  // The recorded params merge the prepare's first and third maps.
  EXPECT_EQ(calls[0].params.at("locale"), "ko-KR");
  EXPECT_EQ(calls[2].op, Op::kTimeOut);
  EXPECT_EQ(calls[2].number, 15000);
}

TEST_F(TalvixTest, ObjectMayBeDeletedFromItsOwnCallback) {
  class SelfDeleting : public Recorder {
   public:
    void resultASR(const std::string& t, int c, Map result) override {
      // Deletes the client on its own delivery thread, so the destructor detaches instead of
      // joining.
      client.reset();
      Recorder::resultASR(t, c, result);
    }
    std::unique_ptr<Talvix> client;
  };
  class Poster : public talvix_testing::Peer {
   public:
    void Process(Delivery& delivery, const Map&) override { delivery.PostASR("", 0, {}); }
  };
  SelfDeleting recorder;
  recorder.client.reset(new Talvix("h", 1, "d", recorder, "", 0));
  talvix_testing::SetPeer(*recorder.client, std::make_shared<Poster>());
  recorder.client->Talvix_process({});
  ASSERT_TRUE(recorder.WaitFor(1));
  // The live count drops inside the destructor on the delivery thread, so poll until it does.
  for (int i = 0; i < 1000 && talvix_testing::LiveClients() != 0; ++i)
    std::this_thread::sleep_for(1ms);
  EXPECT_EQ(talvix_testing::LiveClients(), 0);
}

// Encodes `ms` milliseconds of a tone into one packet of units.
std::string OpusPacket(int ms) {
  int error = 0;
  // 16 kHz mono, so each 20 ms frame is 320 samples.
  OpusEncoder* encoder = opus_encoder_create(16000, 1, OPUS_APPLICATION_VOIP, &error);
  std::string packet;
  std::vector<opus_int16> pcm(320);
  // One unit per 20 ms; 200 ms gives 10 units, 20 ms gives one.
  for (int frame = 0; frame < ms / 20; ++frame) {
    for (size_t i = 0; i < pcm.size(); ++i)
      pcm[i] = static_cast<opus_int16>(8000 * std::sin(0.05 * (frame * 320 + i)));
    unsigned char out[256];
    // The payload is capped at 255 bytes so its length fits the single length byte.
    const int n = opus_encode(encoder, pcm.data(), 320, out, 255);
    // Unit header: a zero byte, then the payload length.
    packet.push_back('\0');
    packet.push_back(static_cast<char>(n));
    packet.append(reinterpret_cast<char*>(out), n);
  }
  opus_encoder_destroy(encoder);
  return packet;
}

TEST_F(TalvixTest, RecognitionPeerDecodesAndAnswersFromItsScript) {
  talvix_testing::RecognitionTurn first;
  // Turn one answers a partial, then a final.
  first.partials = {{{"utterance", "hel"}}};
  first.final = {{"utterance", "hello"}, {"itn", "0_to_50"}};
  talvix_testing::RecognitionTurn second;
  // Turn two answers error 611 after its second packet, and only once.
  second.err = "611";
  second.errAfterPackets = 2;
  auto peer = std::make_shared<talvix_testing::RecognitionPeer>(
      std::vector<talvix_testing::RecognitionTurn>{first, second});
  talvix_testing::SetPeerFactory(1, [peer](const talvix_testing::ClientInfo&) { return peer; });

  Recorder recorder;
  Talvix client("h", 1, "d", recorder, "", 0);
  Map out;
  client.Talvix_open({}, out, false, true);
  EXPECT_EQ(out.count("sessionid"), 1u);
  // Each prepare opens a request, as the two requests checked below show.
  client.Talvix_prepare(1, {{"locale", "en-US"}}, {}, {}, 1);
  std::string packet = OpusPacket(200);
  client.Talvix_send(&packet[0], packet.size());
  std::string broken = "\x01\x02";
  // Starts with 0x01 rather than a zero byte, so it counts as one bad unit.
  client.Talvix_send(&broken[0], broken.size());
  client.Talvix_process({});
  client.Talvix_prepare(1, {}, {}, {}, 1);
  for (int i = 0; i < 3; ++i) client.Talvix_send(&packet[0], packet.size());
  client.Talvix_process({});
  ASSERT_TRUE(recorder.WaitFor(3));
  const auto events = recorder.Events();
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].map.at("islast"), "false");
  EXPECT_EQ(events[0].map.at("utterance"), "hel");
  EXPECT_EQ(events[1].map.at("islast"), "true");
  EXPECT_EQ(events[1].map.at("utterance"), "hello");
  EXPECT_EQ(events[1].map.at("metadata").rfind("{\"frameCount\":20,", 0), 0u)
      << events[1].map.at("metadata");
  EXPECT_EQ(events[2].map, (Map{{"err", "611"}}));  // once, after the second packet

  const auto requests = peer->Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].params.at("locale"), "en-US");
  EXPECT_EQ(requests[0].opusUnits, 10);
  EXPECT_EQ(requests[0].badUnits, 1);
  // Ten units of 320 samples each.
  EXPECT_EQ(requests[0].decodedSamples, 3200);
  EXPECT_TRUE(requests[1].processed);
  // Three sends of the same packet.
  EXPECT_EQ(requests[1].packets, 3);
}

TEST(OpusUnitDecoderTest, MalformedUnitsAreCountedNotRead) {
  talvix_testing::OpusUnitDecoder decoder;
  const std::string good = OpusPacket(20);
  // Each case gives the input bytes and the good and bad unit counts expected.
  struct Case {
    std::string bytes;
    int units, bad;
  } cases[] = {
      {"", 0, 0},
      {std::string("\0", 1), 0, 1},                   // no length byte
      {std::string("\0\x05\x01", 3), 0, 1},           // length past the end
      {std::string("\x07\x01\x01", 3), 0, 1},         // not a zero byte
      {good + std::string("\0\xff", 2), 1, 1},        // good unit, then a cut one
  };
  for (const auto& c : cases) {
    // One decoder serves every case, yet each expects only its own counts, so the counts are per
    // call.
    const auto count = decoder.Decode(c.bytes.data(), c.bytes.size());
    EXPECT_EQ(count.units, c.units);
    EXPECT_EQ(count.bad, c.bad);
  }
}

}  // namespace
