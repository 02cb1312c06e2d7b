// Recognition server of the voice transport stand-in: decodes the Opus it is
// sent and answers each request from its script.
#include "talvix_recognition_peer.h"

#include <opus/opus.h>

#include <utility>

namespace talvix_testing {

// Plays a scripted recognition server. Each prepare of kind 1 records a RecognitionRequest and
// pairs it, in an Active entry keyed by the object's client id, with the next turn of the script
// and a fresh Opus decoder. Send adds each packet's decode counts to the request and posts one
// partial per packet, or the turn's error. Process has Finish post or hold the final, then erases
// the entry; Cancel and Close erase it without a final. Every change happens under mutex_ and
// wakes changed_, which WaitForRequests waits on. If libopus reports an error here, decoder_ stays
// null and Decode counts every well-formed unit as bad.
OpusUnitDecoder::OpusUnitDecoder() {
  int error = 0;
  decoder_ = opus_decoder_create(16000, 1, &error);
  if (error != OPUS_OK) decoder_ = nullptr;
}

OpusUnitDecoder::~OpusUnitDecoder() {
  if (decoder_ != nullptr) opus_decoder_destroy(static_cast<OpusDecoder*>(decoder_));
}

// Walks the units in order. For example, 00 03 x y z 00 02 a b gives two units. A missing length
// byte, a nonzero lead byte or a short payload adds one bad and ends the walk. A unit that fails
// to decode adds one bad, but the walk goes on.
OpusUnitCount OpusUnitDecoder::Decode(const char* data, unsigned int length) {
  OpusUnitCount count;
  opus_int16 pcm[5760];  // 120 ms at 48 kHz, the longest Opus frame
  const auto* bytes = reinterpret_cast<const unsigned char*>(data);
  size_t pos = 0;
  while (pos < length) {
    if (pos + 2 > length || bytes[pos] != 0) {
      ++count.bad;
      break;
    }
    const size_t n = bytes[pos + 1];
    if (pos + 2 + n > length) {
      ++count.bad;
      break;
    }
    const int samples =
        decoder_ == nullptr
            ? -1
            : opus_decode(static_cast<OpusDecoder*>(decoder_), bytes + pos + 2,
                          static_cast<opus_int32>(n), pcm, 5760, 0);
    if (samples < 0) {
      ++count.bad;
    } else {
      ++count.units;
      count.samples += samples;
    }
    pos += 2 + n;
  }
  return count;
}

// The per-request decoder makes decoding state start over with each prepare.
struct RecognitionPeer::Active {
  size_t request = 0;  // index into requests_
  RecognitionTurn turn;
  size_t nextPartial = 0;
  bool ended = false;  // an error already ended it
  OpusUnitDecoder decoder;
};

RecognitionPeer::RecognitionPeer(std::vector<RecognitionTurn> script)
    : script_(std::move(script)) {}

RecognitionPeer::~RecognitionPeer() = default;

void RecognitionPeer::Open(Delivery& delivery, const Map&, Map& out, bool, bool) {
  std::lock_guard<std::mutex> lock(mutex_);
  ++opens_;
  // The count is of opens across all objects, so the third open overall, made by client 2, answers
  // "recognition-2-3".
  out["sessionid"] = "recognition-" + std::to_string(delivery.Client().id) + "-" +
                     std::to_string(opens_);
  changed_.notify_all();
}

int RecognitionPeer::Prepare(Delivery& delivery, int kind, const Map& a, const Map&, const Map&,
                             int) {
  // Prepares of other kinds leave the script and the records alone.
  if (kind != 1) return 0;
  std::lock_guard<std::mutex> lock(mutex_);
  RecognitionRequest request;
  request.client = delivery.Client().id;
  request.params = a;
  requests_.push_back(request);
  auto active = std::make_unique<Active>();
  active->request = requests_.size() - 1;
  // Once the script is used up, a request gets a default turn: no partials, an empty final and no
  // error.
  if (nextTurn_ < script_.size()) active->turn = script_[nextTurn_];
  ++nextTurn_;
  // A second prepare on the same object replaces its entry without marking the earlier request
  // processed or cancelled.
  active_[request.client] = std::move(active);
  changed_.notify_all();
  return 0;
}

void RecognitionPeer::Send(Delivery& delivery, const char* data, unsigned int length) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = active_.find(delivery.Client().id);
  if (it == active_.end()) return;
  Active& active = *it->second;
  RecognitionRequest& request = requests_[active.request];
  const OpusUnitCount count = active.decoder.Decode(data, length);
  // Packets are counted and decoded even after an error has ended the request; only the answers
  // stop.
  ++request.packets;
  request.opusUnits += count.units;
  request.badUnits += count.bad;
  request.decodedSamples += count.samples;
  changed_.notify_all();
  if (active.ended) return;
  // The error replaces the partial that this packet would have posted; with errAfterPackets 2, the
  // second packet posts the error.
  if (!active.turn.err.empty() && active.turn.errAfterPackets > 0 &&
      request.packets >= active.turn.errAfterPackets) {
    active.ended = true;
    delivery.PostASR("", 0, Map{{"err", active.turn.err}});
    return;
  }
  if (active.nextPartial < active.turn.partials.size()) {
    Map partial = active.turn.partials[active.nextPartial++];
    // emplace keeps an "islast" the script already put in the partial.
    partial.emplace("islast", "false");
    delivery.PostASR("", 0, std::move(partial));
  }
}

void RecognitionPeer::Finish(Delivery& delivery, Active& active) {
  RecognitionRequest& request = requests_[active.request];
  request.processed = true;
  // A request ended early by its error gets no second answer at process.
  if (active.ended) return;
  active.ended = true;
  // An error whose packet count was never reached, or one with errAfterPackets 0, is posted here
  // instead of the final.
  if (!active.turn.err.empty()) {
    delivery.PostASR("", 0, Map{{"err", active.turn.err}});
    return;
  }
  Map final = active.turn.final;
  final["islast"] = "true";
  if (final.find("metadata") == final.end()) {
    // At 16000 Hz, 160 samples make one 10-ms frame, so 3200 decoded samples give frameCount 20.
    final["metadata"] = "{\"frameCount\":" + std::to_string(request.decodedSamples / 160) +
                        ",\"opusUnits\":" + std::to_string(request.opusUnits) + "}";
  }
  if (active.turn.holdFinal) {
    // Only the Delivery pointer is kept; a cancel or close does not remove the held final.
    held_.emplace_back(&delivery, std::move(final));
    return;
  }
  delivery.PostASR("", 0, std::move(final));
}

void RecognitionPeer::Process(Delivery& delivery, const Map&) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = active_.find(delivery.Client().id);
  if (it == active_.end()) return;
  Finish(delivery, *it->second);
  active_.erase(it);
  changed_.notify_all();
}

void RecognitionPeer::Cancel(Delivery& delivery) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = active_.find(delivery.Client().id);
  if (it == active_.end()) return;
  requests_[it->second->request].cancelled = true;
  active_.erase(it);
  changed_.notify_all();
}

void RecognitionPeer::Close(Delivery& delivery) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Unlike Cancel, a close does not mark the request cancelled.
  active_.erase(delivery.Client().id);
  changed_.notify_all();
}

void RecognitionPeer::ReleaseHeldFinals() {
  std::lock_guard<std::mutex> lock(mutex_);
  // Posting under the lock keeps a later Finish from adding to held_ while it is being emptied.
  for (auto& held : held_) held.first->PostASR("", 0, std::move(held.second));
  held_.clear();
}

std::vector<RecognitionRequest> RecognitionPeer::Requests() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_;
}

int RecognitionPeer::Opens() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return opens_;
}

bool RecognitionPeer::WaitForRequests(
    const std::function<bool(const std::vector<RecognitionRequest>&)>& predicate,
    std::chrono::milliseconds timeout) const {
  std::unique_lock<std::mutex> lock(mutex_);
  return changed_.wait_for(lock, timeout, [&] { return predicate(requests_); });
}

}  // namespace talvix_testing
