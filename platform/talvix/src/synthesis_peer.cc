// The text-to-speech server of the voice transport stand-in.
#include "talvix_synthesis_peer.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

// posix_spawnp takes the environment block explicitly, so the children inherit this process's
// environment.
extern char** environ;

namespace talvix_testing {

namespace {

// Used both as the Opus encoding rate and as the rate sox resamples to.
constexpr int kSampleRate = 24000;

// A missing key gives an empty string, so absent locale, profile or accept fall back to the
// defaults of VoiceFor and ReadAccept.
std::string ValueOf(const Map& map, const std::string& key) {
  auto it = map.find(key);
  return it == map.end() ? std::string() : it->second;
}

// Runs a program with its arguments (no shell), its output thrown away; true when it ends
// with status 0.
bool Run(const std::vector<std::string>& args, std::string* error) {
  std::vector<char*> argv;
  // posix_spawnp takes non-const pointers; the strings in args must outlive the spawn, which they
  // do because the call returns before args goes away.
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Standard input, output and error all go to /dev/null, so the programs can neither wait on
  // input nor write into the test output.
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawnp returns the error number instead of setting errno, hence the message from
  // `spawned`.
  if (spawned != 0) {
    *error = args[0] + ": " + std::generic_category().message(spawned);
    return false;
  }
  int status = 0;
  // A signal arriving during the wait interrupts waitpid with EINTR; the wait is retried rather
  // than treated as a failure.
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) {
      *error = args[0] + ": wait failed";
      return false;
    }
  }
  // A program killed by a signal counts as failed, just like a nonzero exit status.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    *error = args[0] + " failed";
    return false;
  }
  return true;
}

// A folder of its own for one synthesis, removed afterwards.
class ScratchDir {
 public:
  ScratchDir() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "talvix-tts-XXXXXX").string();
    // mkdtemp fills in the XXXXXX in place; on failure path_ stays empty, which Speak checks.
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~ScratchDir() {
    std::error_code ignored;
    // The error_code form keeps the destructor from throwing when the removal fails.
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// The espeak-ng voice nearest a locale of the voice table, with a variant of the profile's
// gender.
std::string VoiceFor(const std::string& locale, const std::string& profile) {
  // An unknown locale falls back to "en-us". A profile starting with 'M' picks "+m3"; any other
  // profile, empty included, picks "+f3". For example, ("ko-KR", "M02") gives "ko+m3".
  static const std::map<std::string, std::string> kVoices = {
      {"de-DE", "de"},     {"en-US", "en-us"},  {"en-GB", "en-gb"}, {"es-MX", "es-419"},
      {"es-US", "es-419"}, {"ko-KR", "ko"},     {"zh-CN", "cmn"},   {"zh-HK", "yue"},
      {"zh-TW", "cmn"}};
  auto it = kVoices.find(locale);
  const std::string voice = it == kVoices.end() ? "en-us" : it->second;
  return voice + (!profile.empty() && profile[0] == 'M' ? "+m3" : "+f3");
}

// The coding and speed an accept text asks for.
void ReadAccept(const std::string& accept, bool* opus, double* speed) {
  *opus = accept.find("coding=opus") != std::string::npos;
  *speed = 1.0;
  // The 10 skips the "speedRate=" key itself. atof stops at the first non-numeric character, so
  // "speedRate=1.5;..." gives 1.5, while 0, a negative value or no number keeps 1.0.
  const size_t at = accept.find("speedRate=");
  if (at != std::string::npos) {
    const double value = std::atof(accept.c_str() + at + 10);
    if (value > 0) *speed = value;
  }
}

std::string ReplyAccept(bool opus, int bitRate) {
  return opus ? "audio/raw;coding=opus;sampleRate=24000;bitRate=" + std::to_string(bitRate)
              : "audio/raw;coding=pcm;sampleRate=24000;bitRate=none";
}

// Overwrites four bytes already in wire, so at + 4 must not pass its size; used for the sample
// count at the start of a packet header.
void PutLittleEndian(std::string& wire, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) wire[at + size_t(i)] = char((value >> (8 * i)) & 0xff);
}

// Used for the payload length, which sits at byte 4 of a packet header.
void PutBigEndian(std::string& wire, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) wire[at + size_t(i)] = char((value >> (8 * (3 - i))) & 0xff);
}

}  // namespace

SynthesisPeer::SynthesisPeer(SynthesisPlan plan) : plan_(std::move(plan)) {}

// Process copies the plan when it starts, so a new plan affects only requests processed
// afterwards.
void SynthesisPeer::SetPlan(SynthesisPlan plan) {
  std::lock_guard<std::mutex> hold(mutex_);
  plan_ = std::move(plan);
}

// Only counted; nothing is added to `out`.
void SynthesisPeer::Open(Delivery&, const Map&, Map&, bool, bool) {
  std::lock_guard<std::mutex> hold(mutex_);
  ++opens_;
  changed_.notify_all();
}

int SynthesisPeer::Prepare(Delivery& delivery, int kind, const Map&, const Map&, const Map& c,
                           int) {
  if (kind != 8) return 0;
  std::lock_guard<std::mutex> hold(mutex_);
  // A second prepare before process replaces the kept parameters.
  prepared_[delivery.Client().id] = c;
  return 0;
}

void SynthesisPeer::Process(Delivery& delivery, const Map& body) {
  SynthesisPlan plan;
  SynthesisRequest request;
  {
    std::lock_guard<std::mutex> hold(mutex_);
    // The plan and parameters are copied under the lock, and the slow speaking and encoding below
    // run without it.
    plan = plan_;
    request.client = delivery.Client().id;
    request.clientInfo = delivery.Client();
    // Without a prepare, operator[] yields an empty map, so the request falls back to the default
    // accept, locale and profile.
    request.params = prepared_[request.client];
    prepared_.erase(request.client);
  }
  request.text = ValueOf(body, "_ttstext");

  // Every reply carries these fields; only "islast" changes from one reply to the next.
  Map reply{{"resultcode", plan.resultCode}, {"httpcode", plan.httpCode}};
  std::vector<HeldReply> held;
  // A refused request still ends up in requests_, with no audio and no wire bytes.
  if (plan.refuse) {
    reply["resultcode"] = "500";
    reply["httpcode"] = "503";
    reply["islast"] = "true";
    delivery.PostNLU("", 0, Map(), 0, reply, std::string());
  } else {
    double speed = 1.0;
    ReadAccept(ValueOf(request.params, "accept"), &request.opus, &speed);
    if (plan.coding != SynthesisPlan::Coding::kAsAccepted) {
      request.opus = plan.coding == SynthesisPlan::Coding::kOpus;
    }
    // Given samples are sent as they are, so the accept's speed applies only to spoken text.
    request.pcm = !plan.pcm.empty()
                      ? plan.pcm
                      : Speak(request.text, ValueOf(request.params, "locale"),
                              ValueOf(request.params, "profile"), speed, &request.speakError);
    if (request.opus) {
      request.packets = tvx_opus_testing::Encode(request.pcm, kSampleRate, plan.bitRate,
                                                 plan.frameSamples);
      const std::vector<unsigned char> run = tvx_opus_testing::Serialize(request.packets);
      request.wire.assign(run.begin(), run.end());
      // A badPacket past the last packet leaves the wire unchanged.
      if (plan.badLength != SynthesisPlan::BadLength::kNone &&
          plan.badPacket < request.packets.size()) {
        size_t at = 0;
        // Each packet takes a 12-byte header plus its payload, so with payloads of 60 and 70
        // bytes, packet 2 starts at 72 + 82 = 154.
        for (size_t i = 0; i < plan.badPacket; ++i) at += 12 + request.packets[i].payload.size();
        if (plan.badLength == SynthesisPlan::BadLength::kOversized) {
          PutBigEndian(request.wire, at + 4, 10241);
        } else {
          PutLittleEndian(request.wire, at, 20000);
        }
      }
    } else {
      // The samples' bytes are sent as they lie in memory.
      const char* bytes = reinterpret_cast<const char*>(request.pcm.data());
      request.wire.assign(bytes, bytes + request.pcm.size() * sizeof(int16_t));
    }

    reply["accept"] = plan.accept.empty() ? ReplyAccept(request.opus, plan.bitRate) : plan.accept;
    // Where each Opus packet ends: every reply completes at least one packet, as the client
    // needs, wherever else it is cut.
    std::vector<size_t> packetEnds;
    // Cumulative ends: payloads of 60 and 70 bytes give ends 72 and 154.
    for (size_t at = 0, i = 0; i < request.packets.size(); ++i) {
      at += 12 + request.packets[i].payload.size();
      packetEnds.push_back(at);
    }
    // Posts one reply, or holds it back once the plan's share has gone out.
    auto post = [&](const std::string& data) {
      // Held replies count too, so once holdAfterReplies replies have gone out or been held, every
      // later one is held.
      const int sent = int(request.replies.size());
      if (plan.holdAfterReplies >= 0 && sent >= plan.holdAfterReplies) {
        held.push_back(HeldReply{&delivery, reply, data});
      } else {
        delivery.PostNLU("", 0, Map(), 0, reply, data);
      }
      request.replies.push_back(data.size());
    };
    size_t pos = 0;
    size_t turn = 0;
    int posted = 0;
    const bool stalls = plan.stallAfterReplies >= 0;
    // With stallAfterReplies set, the loop stops after that many replies, and none of the sent
    // ones carries "islast" "true".
    while (pos < request.wire.size() && !(stalls && posted >= plan.stallAfterReplies)) {
      // Without reply sizes, the whole wire goes out in one reply.
      size_t take = plan.replySizes.empty() ? request.wire.size()
                                            : plan.replySizes[turn++ % plan.replySizes.size()];
      if (request.opus) {
        // upper_bound finds the first packet end beyond pos, so a reply of size 1 at pos 0 grows
        // to 72, and a 7 at pos 72 grows to 82.
        auto next = std::upper_bound(packetEnds.begin(), packetEnds.end(), pos);
        if (next != packetEnds.end()) take = std::max(take, *next - pos);
      }
      // Limits the reply to the bytes left; the minimum of 1 keeps the loop moving.
      take = std::max<size_t>(1, std::min(take, request.wire.size() - pos));
      const bool lastBytes = pos + take == request.wire.size();
      // "islast" "true" goes only with the last bytes, unless emptyLastReply moves it to an extra
      // reply with no data.
      reply["islast"] = lastBytes && !plan.emptyLastReply ? "true" : "false";
      post(request.wire.substr(pos, take));
      pos += take;
      ++posted;
    }
    // An empty wire (speaking failed or gave no samples) still ends with one empty final reply,
    // unless the stall count has been reached; stallAfterReplies 0 sends nothing at all.
    if ((request.wire.empty() || plan.emptyLastReply) &&
        !(stalls && posted >= plan.stallAfterReplies)) {
      reply["islast"] = "true";
      post(std::string());
    }
  }

  // The request is recorded only after all its replies were posted or held, so WaitForRequests
  // never sees a request whose replies are still going out.
  std::lock_guard<std::mutex> hold(mutex_);
  for (HeldReply& entry : held) held_.push_back(std::move(entry));
  requests_.push_back(std::move(request));
  changed_.notify_all();
}

void SynthesisPeer::Cancel(Delivery& delivery) { DropHeld(delivery); }

void SynthesisPeer::Close(Delivery& delivery) { DropHeld(delivery); }

void SynthesisPeer::DropHeld(Delivery& delivery) {
  std::lock_guard<std::mutex> hold(mutex_);
  // Matches by Delivery address, so only the replies of the object being cancelled or closed are
  // dropped.
  held_.erase(std::remove_if(held_.begin(), held_.end(),
                             [&](const HeldReply& reply) { return reply.delivery == &delivery; }),
              held_.end());
}

int SynthesisPeer::ReleaseHeld() {
  // Posted under the lock, so that a cancel or close cannot come between.
  std::lock_guard<std::mutex> hold(mutex_);
  // Counts held replies of every object together, in the order they were held.
  const int count = int(held_.size());
  for (HeldReply& reply : held_) {
    reply.delivery->PostNLU("", 0, Map(), 0, std::move(reply.fields), std::move(reply.data));
  }
  held_.clear();
  return count;
}

std::vector<SynthesisRequest> SynthesisPeer::Requests() const {
  std::lock_guard<std::mutex> hold(mutex_);
  return requests_;
}

int SynthesisPeer::Opens() const {
  std::lock_guard<std::mutex> hold(mutex_);
  return opens_;
}

bool SynthesisPeer::WaitForRequests(
    const std::function<bool(const std::vector<SynthesisRequest>&)>& predicate,
    std::chrono::milliseconds timeout) const {
  std::unique_lock<std::mutex> hold(mutex_);
  // The predicate runs under the lock and is checked again at each notify.
  return changed_.wait_for(hold, timeout, [&] { return predicate(requests_); });
}

std::vector<int16_t> SynthesisPeer::Speak(const std::string& text, const std::string& locale,
                                          const std::string& profile, double speed,
                                          std::string* error) {
  std::vector<int16_t> pcm;
  // The folder and both files are removed when dir goes out of scope, on the failure returns as
  // well.
  ScratchDir dir;
  if (dir.path().empty()) {
    *error = "no scratch folder";
    return pcm;
  }
  const std::string wav = dir.path() + "/speech.wav";
  const std::string raw = dir.path() + "/speech.raw";
  // 175 words per minute scaled by speed and kept within 80 to 450: speed 1.5 gives 262, 3 gives
  // 450 and 0.2 gives 80.
  const int wordsPerMinute = std::clamp(int(175 * speed), 80, 450);
  // "--" ends the options, so a text that starts with "-" is spoken, not read as an option.
  if (!Run({"espeak-ng", "-v", VoiceFor(locale, profile), "-s", std::to_string(wordsPerMinute),
            "-w", wav, "--", text},
           error) ||
      !Run({"sox", wav, "-r", std::to_string(kSampleRate), "-c", "1", "-b", "16", "-e",
            "signed-integer", "-L", "-t", "raw", raw},
           error)) {
    // `error` carries the message of the first program that failed; after an espeak-ng failure,
    // sox is not run.
    return pcm;
  }
  std::ifstream in(raw, std::ios::binary);
  // A raw file that cannot be opened reads as empty, so the result is empty without `error` being
  // set.
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // An odd trailing byte is dropped; the remaining bytes are copied as they are into the samples.
  pcm.resize(bytes.size() / 2);
  std::copy(bytes.begin(), bytes.begin() + long(pcm.size() * 2),
            reinterpret_cast<char*>(pcm.data()));
  return pcm;
}

}  // namespace talvix_testing

// ThreadSanitizer: when espeak-ng or sox ends, the event loop library's own SIGCHLD handler
// (not instrumented) runs on whichever thread the signal reaches and sets errno; only reports
// whose frames lie in that library are suppressed.
extern "C" const char* __tsan_default_suppressions() { return "signal:libecore.so\n"; }
