/*
 * Builds call scripts and plays them back inside a gRPC handler that records each Asr2Stream call.
 * CallPlan only appends Steps tagged with the trigger set by the latest At. The Service handler
 * takes one plan per call, reads requests, updates a local CallRecord and runs the due steps after
 * each Init, non-empty audio packet and end flag. Each change to that record is copied into the
 * server's calls_ under mutex_. The condition variable on that mutex also wakes WaitForCalls,
 * WaitForEndedCalls, the Hold and StopReading waits, the idle watch and Wait. Only the first
 * Shutdown call acts, whether it comes from the user, the idle watch or the destructor.
 */
#include "loopback_asr_server.h"

#include <cmath>

#include <opus/opus.h>

#include "test_certificate.h"

namespace loopback_asr {

// --- CallPlan ------------------------------------------------------------------

CallPlan& CallPlan::At(Trigger trigger, int audioCount) {
  // Steps added before any At run at the end flag, the default trigger; the audio count matters
  // only for kAudio.
  trigger_ = trigger;
  audioCount_ = audioCount;
  return *this;
}

Step& CallPlan::AddStep(Step::Action action) {
  Step step;
  step.trigger = trigger_;
  step.audioCount = audioCount_;
  step.action = action;
  steps_.push_back(std::move(step));
  // The reference points into steps_ and is valid only until the next step is appended, so each
  // caller uses it at once.
  return steps_.back();
}

CallPlan& CallPlan::Respond(const dict::Asr2Response& response) {
  AddStep(Step::Action::kRespond).response = response;
  return *this;
}

CallPlan& CallPlan::Ready() {
  dict::Asr2Response response;
  response.mutable_asrready()->set_cesversion("loopback");
  return Respond(response);
}

namespace {

dict::Asr2Response Transcription(const std::string& text, const std::string& timing,
                                 const std::string& tokenized, bool completed) {
  dict::Asr2Response response;
  auto* result = response.mutable_transcriptionresult();
  result->set_transcriptioncompleted(completed);
  auto* display = result->mutable_formattedtranscription()->mutable_forclientdisplay();
  display->set_text(text);
  display->set_timinginfo(timing);
  // Partial always passes an empty tokenized, so its tokenized text equals its text.
  display->set_tokenizedtext(tokenized.empty() ? text : tokenized);
  return response;
}

}  // namespace

CallPlan& CallPlan::Partial(const std::string& text, const std::string& timing) {
  return Respond(Transcription(text, timing, std::string(), false));
}

CallPlan& CallPlan::Final(const std::string& text, const std::string& timing,
                          const std::string& tokenized) {
  return Respond(Transcription(text, timing, tokenized, true));
}

CallPlan& CallPlan::Finish(grpc::StatusCode code, const std::string& message,
                           std::multimap<std::string, std::string> trailingMetadata) {
  Step& step = AddStep(Step::Action::kFinish);
  step.code = code;
  step.message = message;
  step.trailingMetadata = std::move(trailingMetadata);
  return *this;
}

CallPlan& CallPlan::Hang() {
  AddStep(Step::Action::kHang);
  return *this;
}

CallPlan& CallPlan::StopReading() {
  AddStep(Step::Action::kStopReading);
  return *this;
}

CallPlan& CallPlan::Hold() {
  AddStep(Step::Action::kHold);
  return *this;
}

// --- the service -------------------------------------------------------------------

namespace {

// Checks the Init against what the client is expected to send.
std::vector<std::string> CheckInit(const dict::Asr2Request_Init& init) {
  std::vector<std::string> problems;
  auto expect = [&problems](bool ok, const char* what) {
    if (!ok) problems.push_back(what);
  };
  // rfind at position 0 is a starts-with test, here and for the Bearer prefix below.
  expect(init.conversationid().rfind("tr-", 0) == 0, "conversationId does not start with tr-");
  expect(init.requestid() > 0, "requestId is 0");
  expect(!init.language().empty(), "language is empty");
  expect(init.rampcode() == "mobile", "rampcode is not mobile");
  expect(init.deviceprofile() == "Pellara Vudad3", "deviceProfile is wrong");
  expect(init.has_speechtotext(), "no SpeechToText");
  // When SpeechToText is absent, the checks below still run against protobuf's default message and
  // can add problems of their own.
  const auto& speech = init.speechtotext();
  expect(speech.audioparams().codec() == dict::ORVANE_OPUS, "codec is not ORVANE_OPUS");
  expect(speech.audioparams().sampleratehertz() == 16000, "sample rate is not 16000");
  expect(speech.has_geo(), "no geo position");
  expect(speech.deviceowneroauthtoken().rfind("Bearer ", 0) == 0, "no bearer credential");
  expect(!speech.has_wakeup(), "wakeup is set");
  return problems;
}

// Decodes the units of one audio packet: a zero byte, a length byte, then
// that many bytes of one Opus packet.
// Adds the RMS level of the packet's decoded samples to the record.
void DecodeUnits(OpusDecoder* decoder, const std::string& data, CallRecord* record) {
  opus_int16 pcm[5760];
  double squares = 0;
  long samplesInPacket = 0;
  // The level covers all decoded samples of the packet: samples 3 and 4 give sqrt(25/2) ≈ 3.54,
  // and a packet with nothing decoded records 0. Every exit calls addLevel exactly once, so
  // packetRms keeps one entry per packet, in step with packetBytes.
  auto addLevel = [&] {
    record->packetRms.push_back(samplesInPacket > 0 ? std::sqrt(squares / samplesInPacket) : 0.0);
  };
  size_t pos = 0;
  while (pos < data.size()) {
    // A missing header byte, a nonzero first byte or a length running past the end counts as one
    // bad unit and drops the rest of the packet. The level of the units decoded before it is still
    // recorded.
    if (pos + 2 > data.size() || data[pos] != 0) {
      ++record->badUnits;
      addLevel();
      return;
    }
    const size_t n = static_cast<unsigned char>(data[pos + 1]);
    if (pos + 2 + n > data.size()) {
      ++record->badUnits;
      addLevel();
      return;
    }
    const int samples =
        decoder == nullptr
            ? -1
            : opus_decode(decoder, reinterpret_cast<const unsigned char*>(data.data() + pos + 2),
                          static_cast<opus_int32>(n), pcm, 5760, 0);
    // A failed decode, or no decoder, counts as a bad unit but framing goes on, since the length
    // byte still says where the next unit starts.
    if (samples < 0) {
      ++record->badUnits;
    } else {
      ++record->opusUnits;
      record->decodedSamples += samples;
      for (int i = 0; i < samples; ++i) squares += static_cast<double>(pcm[i]) * pcm[i];
      samplesInPacket += samples;
    }
    pos += 2 + n;
  }
  addLevel();
}

}  // namespace

class LoopbackAsrServer::Service : public dict::DictService::Service {
 public:
  explicit Service(LoopbackAsrServer* owner) : owner_(owner) {}

  grpc::Status Asr2Stream(
      grpc::ServerContext* context,
      grpc::ServerReaderWriter<dict::Asr2Response, dict::Asr2Request>* stream) override {
    // BeginCall runs first, so the call is listed before its plan is taken, and plans go to calls
    // in the order their handlers start.
    const int index = owner_->BeginCall();
    const CallPlan plan = owner_->NextPlan();
    CallRecord record;
    record.index = index;
    record.deadlineSeconds =
        std::chrono::duration<double>(context->deadline() - std::chrono::system_clock::now()).count();
    for (const auto& entry : context->client_metadata())
      record.metadataKeys.emplace_back(entry.first.data(), entry.first.size());
    int error = 0;
    // If creation fails, decoder stays null and every unit of the call counts as bad.
    OpusDecoder* decoder = opus_decoder_create(16000, 1, &error);
    size_t next = 0;  // the next plan step
    bool hanging = false;
    bool first = true;
    // Any ReleaseHeld after this point, even one made before a Hold step is reached, lets the
    // first Hold go on, because the wait only compares the count with this value.
    unsigned long heldAt = owner_->Releases();
    grpc::Status result = grpc::Status::OK;
    bool finished = false;

    // Runs the steps whose trigger has come; true when the call must end now.
    auto runSteps = [&](Trigger trigger, int audioCount) {
      // Steps run strictly in list order: the first step that is not yet due ends the run, so a
      // later step with an earlier trigger waits behind it. For example, At(kAudio, 3) followed by
      // At(kInit) leaves the kInit step to the end flag.
      while (!hanging && next < plan.steps().size()) {
        const Step& step = plan.steps()[next];
        const bool due = step.trigger == trigger &&
                         (trigger != Trigger::kAudio || step.audioCount == audioCount);
        // Steps of an earlier trigger that never came (an audio count not
        // reached before the end) run at the end.
        const bool overdue = trigger == Trigger::kEnd;
        if (!due && !overdue) return false;
        ++next;
        // From here on no step runs, so the read loop keeps going until the call is cancelled or
        // the server shuts down.
        if (step.action == Step::Action::kHang) {
          hanging = true;
          return false;
        }
        if (step.action == Step::Action::kStopReading) {
          record.stoppedReading = true;
          owner_->UpdateCall(index, &record);
          // Blocks this handler, so no more requests are read. The call ends CANCELLED whether the
          // wait was ended by the client's cancel or by Shutdown.
          owner_->WaitForCancel(context, nullptr);
          result = grpc::Status(grpc::StatusCode::CANCELLED, "cancelled");
          record.cancelled = true;
          return true;
        }
        if (step.action == Step::Action::kHold) {
          record.held = true;
          owner_->UpdateCall(index, &record);
          const bool released = owner_->WaitForCancel(context, &heldAt);
          record.held = false;
          owner_->UpdateCall(index, &record);
          if (!released) {
            result = grpc::Status(grpc::StatusCode::CANCELLED, "cancelled");
            record.cancelled = true;
            return true;
          }
          // The count is taken again after a release, so each further Hold step needs another
          // ReleaseHeld.
          heldAt = owner_->Releases();
          continue;
        }
        if (step.action == Step::Action::kFinish) {
          for (const auto& entry : step.trailingMetadata)
            context->AddTrailingMetadata(entry.first, entry.second);
          result = grpc::Status(step.code, step.message);
          // Returning true sets finished, so the read loop stops and this status becomes the
          // call's result.
          return true;
        }
        stream->Write(step.response);
      }
      return false;
    };

    dict::Asr2Request request;
    while (!finished && stream->Read(&request)) {
      // Only the very first request decides firstRequestWasInit.
      if (first) record.firstRequestWasInit = request.has_initevent();
      first = false;
      if (record.endReceived) ++record.requestsAfterEnd;
      if (request.has_initevent()) {
        ++record.initCount;
        // Only the first Init is stored and checked; later ones only raise initCount. Every Init,
        // first or not, still runs any kInit steps due at the current place in the plan.
        if (!record.hasInit) {
          record.hasInit = true;
          record.init = request.initevent();
          record.initProblems = CheckInit(record.init);
        }
        owner_->UpdateCall(index, &record);
        finished = runSteps(Trigger::kInit, 0);
      } else if (request.has_audiodataevent()) {
        const auto& audio = request.audiodataevent();
        // An empty audio payload neither counts as a packet nor fires kAudio steps, but its end
        // flag still counts.
        if (!audio.audiodata().empty()) {
          ++record.audioPackets;
          record.packetBytes.push_back(audio.audiodata().size());
          DecodeUnits(decoder, audio.audiodata(), &record);
          owner_->UpdateCall(index, &record);
          // The count of non-empty packets is matched against the steps' audioCount. A packet that
          // also carries the end flag fires its kAudio steps first, then the kEnd ones.
          finished = runSteps(Trigger::kAudio, record.audioPackets);
        }
        // A repeated end flag is ignored apart from the requestsAfterEnd count.
        if (audio.end() && !record.endReceived) {
          record.endReceived = true;
          owner_->UpdateCall(index, &record);
          finished = runSteps(Trigger::kEnd, 0);
          // Unless a Hang step was reached, the end flag ends the call with the status set so far,
          // which is OK unless a Finish ran. While hanging, reading goes on and later requests
          // count in requestsAfterEnd.
          if (!hanging) finished = true;
        }
      }
    }
    if (!finished) {
      // Read failed: the client cancelled, or closed its side without ending.
      record.cancelled = context->IsCancelled();
      // halfClosed means the client closed its writes without ever sending the end flag. A close
      // after the end flag while hanging counts as neither and ends the call with OK.
      record.halfClosed = !record.cancelled && !record.endReceived;
      if (record.cancelled) result = grpc::Status(grpc::StatusCode::CANCELLED, "cancelled");
    }
    if (decoder != nullptr) opus_decoder_destroy(decoder);
    record.ended = true;
    record.finalCode = result.error_code();
    // Only this final update has ended set, so it is the one that lowers activeCalls_.
    owner_->UpdateCall(index, &record);
    return result;
  }

 private:
  LoopbackAsrServer* owner_;
};

// --- the server ------------------------------------------------------------------

LoopbackAsrServer::LoopbackAsrServer(ServerOptions options)
    : options_(std::move(options)), service_(new Service(this)) {}

LoopbackAsrServer::~LoopbackAsrServer() {
  Shutdown();
  if (idleThread_.joinable()) idleThread_.join();
}

bool LoopbackAsrServer::Start(std::string* error) {
  std::string local;
  if (error == nullptr) error = &local;
  grpc::SslServerCredentialsOptions ssl;
  ssl.pem_key_cert_pairs.push_back({ReadFile(options_.keyPath), ReadFile(options_.certPath)});
  // ReadFile returns an empty string when a file cannot be read, and this check catches that.
  if (ssl.pem_key_cert_pairs[0].private_key.empty() || ssl.pem_key_cert_pairs[0].cert_chain.empty()) {
    *error = "cannot read the certificate or key";
    return false;
  }
  grpc::ServerBuilder builder;
  // With port 0, gRPC picks a free port and writes it to port_; if port_ is still 0 after the
  // build, the bind failed.
  builder.AddListeningPort("127.0.0.1:" + std::to_string(options_.port),
                           grpc::SslServerCredentials(ssl), &port_);
  builder.RegisterService(service_.get());
  if (options_.callWindowBytes > 0) {
    builder.AddChannelArgument(GRPC_ARG_HTTP2_STREAM_LOOKAHEAD_BYTES, options_.callWindowBytes);
    // Turning off BDP probing keeps each stream's window at callWindowBytes instead of letting it
    // grow.
    builder.AddChannelArgument(GRPC_ARG_HTTP2_BDP_PROBE, 0);
  }
  server_ = builder.BuildAndStart();
  if (!server_ || port_ == 0) {
    *error = "cannot listen on 127.0.0.1:" + std::to_string(options_.port);
    server_.reset();
    return false;
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    lastActivity_ = std::chrono::steady_clock::now();
  }
  // The idle watch starts only after a successful listen, and the destructor joins it.
  idleThread_ = std::thread(&LoopbackAsrServer::IdleWatch, this);
  return true;
}

void LoopbackAsrServer::AddPlan(const CallPlan& plan) {
  std::lock_guard<std::mutex> lock(mutex_);
  plans_.push_back(plan);
}

void LoopbackAsrServer::SetDefaultPlan(const CallPlan& plan) {
  std::lock_guard<std::mutex> lock(mutex_);
  defaultPlan_ = plan;
}

CallPlan LoopbackAsrServer::NextPlan() {
  std::lock_guard<std::mutex> lock(mutex_);
  // The default plan is copied, not used up, so it serves every call once the queue is empty. A
  // default-constructed plan has no steps and ends the call with OK at the end flag.
  if (plans_.empty()) return defaultPlan_;
  CallPlan plan = plans_.front();
  plans_.pop_front();
  return plan;
}

int LoopbackAsrServer::BeginCall() {
  std::lock_guard<std::mutex> lock(mutex_);
  CallRecord record;
  // Indices are 1-based and equal the position in calls_ plus one; UpdateCall relies on this.
  record.index = static_cast<int>(calls_.size()) + 1;
  calls_.push_back(record);
  ++activeCalls_;
  lastActivity_ = std::chrono::steady_clock::now();
  // Wakes WaitForCalls; the placeholder record is listed before the handler has read anything.
  cond_.notify_all();
  return record.index;
}

void LoopbackAsrServer::UpdateCall(int index, CallRecord* record) {
  std::lock_guard<std::mutex> lock(mutex_);
  CallRecord& kept = calls_[static_cast<size_t>(index - 1)];
  // The list of packet sizes only grows during a call: only its new entries are copied, so
  // a call costs time in proportion to its packets, not to their square.
  std::vector<size_t> sizes = std::move(kept.packetBytes);
  std::vector<size_t> handlerSizes;
  handlerSizes.swap(record->packetBytes);
  // kept takes every field of the handler's record except packetBytes, which is swapped out around
  // this copy so the whole list is not copied.
  kept = *record;
  record->packetBytes.swap(handlerSizes);
  // Appends only the new tail: with 3 sizes kept and 5 in the handler, the 4th and 5th are
  // appended. A kept list longer than the handler's is rebuilt from the start.
  if (sizes.size() > record->packetBytes.size()) sizes.clear();
  sizes.insert(sizes.end(), record->packetBytes.begin() + static_cast<std::ptrdiff_t>(sizes.size()),
               record->packetBytes.end());
  kept.packetBytes = std::move(sizes);
  if (record->ended) --activeCalls_;
  lastActivity_ = std::chrono::steady_clock::now();
  cond_.notify_all();
}

std::vector<CallRecord> LoopbackAsrServer::Calls() {
  std::lock_guard<std::mutex> lock(mutex_);
  return calls_;
}

bool LoopbackAsrServer::WaitForCalls(int count, std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> lock(mutex_);
  // calls_ holds every started call, ended or not.
  return cond_.wait_for(lock, timeout, [&] { return static_cast<int>(calls_.size()) >= count; });
}

bool LoopbackAsrServer::WaitForEndedCalls(int count, std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> lock(mutex_);
  return cond_.wait_for(lock, timeout, [&] {
    int ended = 0;
    for (const CallRecord& call : calls_) ended += call.ended ? 1 : 0;
    return ended >= count;
  });
}

void LoopbackAsrServer::ReleaseHeld() {
  std::lock_guard<std::mutex> lock(mutex_);
  // Releases are counted rather than flagged, so each hold compares against the count it took and
  // sees any release since then.
  ++releases_;
  cond_.notify_all();
}

unsigned long LoopbackAsrServer::Releases() {
  std::lock_guard<std::mutex> lock(mutex_);
  return releases_;
}

bool LoopbackAsrServer::WaitForCancel(grpc::ServerContext* context, const unsigned long* heldAt) {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    // A release is checked before cancellation, so if both have happened the hold counts as
    // released. Nothing notifies cond_ when the client cancels, so the 5 ms timed wait polls
    // IsCancelled.
    if (heldAt != nullptr && releases_ != *heldAt) return true;
    if (context->IsCancelled() || shuttingDown_) return false;
    cond_.wait_for(lock, std::chrono::milliseconds(5));
  }
}

void LoopbackAsrServer::Shutdown() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Only the first caller does the work; later calls, such as the destructor's after an idle
    // stop, return at once.
    if (shuttingDown_) return;
    // Set before notifying, so waiting Hold and StopReading steps give up and their handlers can
    // return while the server shuts down.
    shuttingDown_ = true;
  }
  cond_.notify_all();
  // A deadline of now cancels the calls still running (hanging plans).
  if (server_) server_->Shutdown(std::chrono::system_clock::now());
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Set only after the gRPC server's Shutdown call has returned, so Wait returns only after
    // that.
    stopped_ = true;
  }
  cond_.notify_all();
}

void LoopbackAsrServer::Wait() {
  std::unique_lock<std::mutex> lock(mutex_);
  // With idleTimeout 0 and no Shutdown call, this waits forever.
  cond_.wait(lock, [this] { return stopped_; });
}

void LoopbackAsrServer::IdleWatch() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (!shuttingDown_) {
    // The check runs every 200 ms, so with the default 120 s timeout the stop comes between 120
    // and about 120.2 s after the last call activity.
    cond_.wait_for(lock, std::chrono::milliseconds(200));
    if (shuttingDown_) return;
    // A call still running, even one that is held or hanging, keeps activeCalls_ above 0 and keeps
    // the server up.
    if (options_.idleTimeout.count() > 0 && activeCalls_ == 0 &&
        std::chrono::steady_clock::now() - lastActivity_ >= options_.idleTimeout) {
      // Shutdown takes mutex_ itself, so the lock must be dropped first.
      lock.unlock();
      Shutdown();
      return;
    }
  }
}

}  // namespace loopback_asr
