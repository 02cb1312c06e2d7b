// A text-to-speech server for the voice transport stand-in (tests and demo hosts only).
//
// The peer answers each synthesis request (prepare of kind 8, then process with "_ttstext")
// by speaking the text with espeak-ng (run as a program with an argument vector, resampled to
// 24000 Hz by sox) or by sending samples it was given, as raw 16-bit PCM or as Opus packets
// behind 12-byte headers (sample count little-endian, payload length big-endian, four unread
// bytes), cut into replies at awkward offsets. A plan can make it refuse, stall, hold the rest
// of a stream back until the test lets it go, send a bad accept text or bad packet lengths.
//
//   auto peer = std::make_shared<talvix_testing::SynthesisPeer>(plan);
//   talvix_testing::SetPeerFactory(8, [peer](const talvix_testing::ClientInfo&) {
//     return peer;
//   });
#ifndef NEROVA_PLATFORM_TALVIX_SYNTHESIS_PEER_H
#define NEROVA_PLATFORM_TALVIX_SYNTHESIS_PEER_H

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "talvix_testing.h"
#include "tvx_opus_testing.h"

namespace talvix_testing {

// How the server answers a synthesis request.
struct SynthesisPlan {
  enum class Coding { kAsAccepted, kPcm, kOpus };
  enum class BadLength {
    kNone,
    kOversized,     // packet `badPacket` claims a payload of 10241 bytes
    kSampleCount,   // packet `badPacket` claims 20000 samples (an invalid count)
  };

  Coding coding = Coding::kAsAccepted;
  // Byte counts of the replies' data, used in turn and then from the start again; the
  // default cuts inside headers and payloads and leaves odd PCM bytes. An Opus reply is
  // lengthened where needed so that it completes at least one packet.
  std::vector<size_t> replySizes = {1, 7, 13, 50, 301, 5, 977, 2048, 3, 4096};
  int frameSamples = 480;  // Opus frame: 20 ms at 24000 Hz
  int bitRate = 24000;
  // Samples to send instead of speaking the text (24000 Hz); empty: speak it.
  std::vector<int16_t> pcm;
  // After the audio, one more reply with no data that carries the last mark.
  bool emptyLastReply = false;

  // Reply fields.
  std::string resultCode = "200";
  std::string httpCode = "200";
  std::string accept;  // empty: the accept text of the coding sent
  // Refuse: one reply with the codes above set to "500" and "503", and no audio.
  bool refuse = false;
  // When >= 0, only this many replies go out; the rest never comes.
  int stallAfterReplies = -1;
  // When >= 0, only this many replies go out at once; the rest are held back until
  // ReleaseHeld() (a stream still arriving after its process call has returned).
  int holdAfterReplies = -1;
  BadLength badLength = BadLength::kNone;
  size_t badPacket = 0;
};

// What the server saw of one request and sent back.
struct SynthesisRequest {
  int client = 0;    // ClientInfo::id of the object that carried it
  ClientInfo clientInfo;  // what that object was constructed with
  Map params;        // the prepare's third map ("locale", "profile", "accept")
  std::string text;  // "_ttstext"
  bool opus = false;                                 // the coding sent
  std::vector<int16_t> pcm;                          // the audio spoken, 24000 Hz
  std::vector<tvx_opus_testing::EncodedPacket> packets;  // Opus packets sent
  std::string wire;                                  // every byte sent, in order
  std::vector<size_t> replies;                       // data size of each reply, held or posted
  std::string speakError;                            // why speaking failed, if it did
};

class SynthesisPeer : public Peer {
 public:
  explicit SynthesisPeer(SynthesisPlan plan = SynthesisPlan());

  // The plan of the later requests.
  void SetPlan(SynthesisPlan plan);

  void Open(Delivery& delivery, const Map& params, Map& out, bool useProxy,
            bool noProxy) override;
  int Prepare(Delivery& delivery, int kind, const Map& a, const Map& b, const Map& c,
              int last) override;
  void Process(Delivery& delivery, const Map& body) override;
  // A cancel or close drops the replies held back for that object.
  void Cancel(Delivery& delivery) override;
  void Close(Delivery& delivery) override;

  // Posts every reply held back, in order, on the objects they belong to; returns how many.
  // The objects must not be deleted meanwhile without a cancel or close first.
  int ReleaseHeld();

  std::vector<SynthesisRequest> Requests() const;
  int Opens() const;
  bool WaitForRequests(const std::function<bool(const std::vector<SynthesisRequest>&)>& predicate,
                       std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;

  // Speaks `text` with espeak-ng in the voice nearest the locale and profile ("F01", "M02"),
  // at `speed` times the normal rate, as 16-bit mono PCM at 24000 Hz. Empty, with `error`
  // set, when a program fails.
  static std::vector<int16_t> Speak(const std::string& text, const std::string& locale,
                                    const std::string& profile, double speed,
                                    std::string* error);

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  SynthesisPlan plan_;
  int opens_ = 0;
  std::map<int, Map> prepared_;  // by client id, until its process
  struct HeldReply {
    Delivery* delivery;
    Map fields;
    std::string data;
  };
  std::vector<HeldReply> held_;

  void DropHeld(Delivery& delivery);
  std::vector<SynthesisRequest> requests_;
};

}  // namespace talvix_testing

#endif  // NEROVA_PLATFORM_TALVIX_SYNTHESIS_PEER_H
