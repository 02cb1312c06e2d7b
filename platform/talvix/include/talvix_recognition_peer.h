// A recognition server for the voice transport stand-in (tests and demo
// hosts only).
//
// The peer serves any number of transport objects (one recognition runs over
// several sessions) and answers every request from a script of turns, in the
// order the requests are prepared (prepare of kind 1). It decodes each packet
// it is sent with libopus: a packet is a run of units, each a zero byte, a
// length byte and that many bytes of one Opus packet at 16000 Hz mono.
//
//   auto peer = std::make_shared<talvix_testing::RecognitionPeer>(turns);
//   talvix_testing::SetPeerFactory(1, [peer](const talvix_testing::ClientInfo&) {
//     return peer;
//   });
#ifndef NEROVA_PLATFORM_TALVIX_RECOGNITION_PEER_H
#define NEROVA_PLATFORM_TALVIX_RECOGNITION_PEER_H

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "talvix_testing.h"

namespace talvix_testing {

// What the server answers to one request.
struct RecognitionTurn {
  // Partial results: one is posted (with "islast" "false") after each packet,
  // in order, until they are used up. Each map is sent as given.
  std::vector<Map> partials;
  // The final result, posted at process with "islast" "true" and, unless the
  // map has one, a "metadata" text carrying the decoded frame count
  // ({"frameCount":N,...}, N in 10-ms frames).
  Map final;
  // When not empty, the request ends with {"err": err} instead of the final:
  // after `errAfterPackets` packets, or at process when that is 0.
  std::string err;
  int errAfterPackets = 0;
  // When set, the final is kept at process until ReleaseHeldFinals() (the
  // object that carried the request must still exist then).
  bool holdFinal = false;
};

// What the server saw of one request.
struct RecognitionRequest {
  int client = 0;            // ClientInfo::id of the object that carried it
  Map params;                // the prepare's parameters (map a)
  int packets = 0;           // Talvix_send calls
  int opusUnits = 0;         // Opus packets decoded
  int badUnits = 0;          // units that were malformed or did not decode
  long decodedSamples = 0;   // PCM samples decoded
  bool processed = false;    // Talvix_process came
  bool cancelled = false;    // Talvix_cancel came before the end
};

// What one packet held.
struct OpusUnitCount {
  int units = 0;     // units decoded
  int bad = 0;       // malformed units (decoding stops at the first) or failed decodes
  long samples = 0;  // PCM samples decoded
};

// A libopus decoder (16000 Hz mono) that reads the packets' units.
class OpusUnitDecoder {
 public:
  OpusUnitDecoder();
  ~OpusUnitDecoder();
  OpusUnitDecoder(const OpusUnitDecoder&) = delete;
  OpusUnitDecoder& operator=(const OpusUnitDecoder&) = delete;

  OpusUnitCount Decode(const char* data, unsigned int length);

 private:
  void* decoder_;  // OpusDecoder, or null when libopus refused to make one
};

class RecognitionPeer : public Peer {
 public:
  explicit RecognitionPeer(std::vector<RecognitionTurn> script);
  ~RecognitionPeer() override;

  void Open(Delivery& delivery, const Map& params, Map& out, bool useProxy,
            bool noProxy) override;
  int Prepare(Delivery& delivery, int kind, const Map& a, const Map& b, const Map& c,
              int last) override;
  void Send(Delivery& delivery, const char* data, unsigned int length) override;
  void Process(Delivery& delivery, const Map& body) override;
  void Cancel(Delivery& delivery) override;
  void Close(Delivery& delivery) override;

  // Every request prepared so far, in order.
  std::vector<RecognitionRequest> Requests() const;
  // Sessions opened so far.
  int Opens() const;
  // Posts the finals kept by turns with holdFinal, in order.
  void ReleaseHeldFinals();
  // Waits until `predicate` holds for the requests; false on time-out.
  bool WaitForRequests(const std::function<bool(const std::vector<RecognitionRequest>&)>& predicate,
                       std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;

 private:
  struct Active;  // a request in progress on one object
  void Finish(Delivery& delivery, Active& active);

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::vector<RecognitionTurn> script_;
  size_t nextTurn_ = 0;
  int opens_ = 0;
  std::vector<RecognitionRequest> requests_;
  std::map<int, std::unique_ptr<Active>> active_;  // by client id
  std::vector<std::pair<Delivery*, Map>> held_;
};

}  // namespace talvix_testing

#endif  // NEROVA_PLATFORM_TALVIX_RECOGNITION_PEER_H
