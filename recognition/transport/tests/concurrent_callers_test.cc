// Two host threads drive one recognizer of the transport build at the same
// time, as the interface allows (any operation from any thread): one loops
// start, a packet and cancel, the other start, packets and stop. Nothing of
// the library is used after it was freed, no operation hangs, and a
// recognition from one thread afterwards still brings its final.
#include <cmath>
#include <vector>

#include "bounded.h"
#include "transport_fixture.h"

namespace {

// One 100-ms packet of a tone the energy detector reads as speech.
std::vector<short> SpeechPacket() {
  std::vector<short> pcm(1600);
  for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = static_cast<short>(8000 * std::sin(0.07 * i));
  return pcm;
}

TEST_F(TransportTest, TwoHostThreadsStartStopAndCancelOneRecognizer) {
  InstallPeer(std::vector<talvix_testing::RecognitionTurn>(2000, Final("steady", "0_to_10")));
  Create(MakeConfig("stt.recognition.type.FREE"));
  ISpeechRecognizer* recognizer = recognizer_;
  std::vector<short> packet = SpeechPacket();
  auto feed = [&](int packets) {
    for (int p = 0; p < packets; ++p)
      recognizer->sendAudio(reinterpret_cast<unsigned char*>(packet.data()), kPacketBytes, false);
  };

  constexpr int kRounds = 200;
  RunBounded("two host threads driving one recognizer", [&] {
    std::thread canceller([&] {
      for (int i = 0; i < kRounds; ++i) {
        recognizer->startListening();
        feed(1);
        recognizer->cancelRecognition();
      }
    });
    std::thread stopper([&] {
      for (int i = 0; i < kRounds; ++i) {
        recognizer->startListening();
        feed(2);
        recognizer->stopListening();
      }
    });
    canceller.join();
    stopper.join();
  }, std::chrono::seconds(120));

  // One thread again: a whole recognition still works.
  listener_.Clear();
  RunBounded("a recognition after the two threads", [&] {
    recognizer->startListening();
    feed(3);
    recognizer->stopListening();
  });
  ASSERT_TRUE(listener_.WaitFor("final"));
  EXPECT_EQ(listener_.Of("final").back().map.at("utterance"), "steady");
  RunBounded("destroy", [&] { recognizer->destroy(); });
  recognizer_ = nullptr;
}

}  // namespace
