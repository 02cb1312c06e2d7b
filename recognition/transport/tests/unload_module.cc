// A host module: a shared module that links the transport build of the
// recognition library (libzr9asrdll) as an outside caller does and drives
// recognitions through the voice transport stand-in, whose recognition peer
// (the server) the host program holds (unload_server.cc). The unload test's
// host program loads the module, runs one scenario, and unloads it at once;
// the exit host links this code and ends the process right after it.
//
// Scenarios (the recognizer is destroyed in each, then the module returns):
//   destroy-with-open-stalled    the first session's open stalls in the
//                                transport; a start waits for it; destroy
//                                from the host's thread
//   destroy-with-close-stalled   after a recognition, a create with other
//                                settings closes the sessions and a close
//                                stalls; destroy from the host's thread
//   destroy-in-beginning-of-speech   destroy inside onBeginningOfSpeech (audio thread)
//   destroy-in-results               destroy inside onResults (result thread)
//
// Races of a destroy from inside a callback with a transport call of the
// command thread. Each makes one recognizer after another (one per listener
// the host hands in), destroying each from inside the callback at a moment
// near the one the race turns on; the module never releases a stall:
//   destroy-in-beginning-of-speech-as-open-stalls     the start's own open
//                                (the asynchronous open of the session
//                                failed) begins, stalled
//   destroy-in-beginning-of-speech-as-prepare-stalls  the start's prepare begins, stalled
//   destroy-in-beginning-of-speech-as-send-stalls     the send of the packet
//                                before the speech begins, stalled
//   destroy-in-error-of-a-failed-prepare   destroy inside the onError of a
//                                failed prepare (command thread) while the
//                                audio thread raises onBeginningOfSpeech
//
// Each race steers its moment by one offset, in microseconds, kept from one
// recognizer to the next: a positive offset is how long the destroying
// callback spins before it destroys, a negative one how long the host waits
// after the start before it feeds the speech. After each recognizer the
// offset moves towards the moment the race turns on: later when the destroy
// came before the call (in the error race: before onBeginningOfSpeech),
// earlier when it came after.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <deque>
#include <string>
#include <thread>
#include <vector>

#include "talvix_testing.h"
#include "unload_scenario.h"

namespace {

using talvix_testing::Op;

constexpr unsigned int kPacketBytes = 3200;  // 100 ms of 16-bit PCM at 16000 Hz
constexpr auto kEventTimeout = std::chrono::seconds(10);

Config MakeConfig(const std::string& locale) {
  Config config;
  config.setLocale(locale);
  config.setSamplingRate(16000);
  config.setIsEncodingRequired(true);
  config.setIsNoiseSeparationRequired(false);
  config.setIsSpeechDetectionRequired(true);
  config.setIsSpeechDetectionNotificationRequired(true);
  config.setEPDThresholdDuration(750);
  config.setASRMode("stt.recognition.type.FREE");
  config.setASRrampcode("dash_dict");
  config.setModelName("general");
  config.setUniqueDeviceIdentifier("unload-host");
  config.setServerDetails("127.0.0.1", 5443, true, "/nonexistent/cert.pem", "", 8080, false);
  return config;
}

// Hands the recognizer `lead` packets of zeros, `speech` packets of a loud
// tone, then `silence` of zeros; stops early once the recognizer is being
// destroyed.
void Speak(ScenarioListener* listener, int speech, int silence, int lead = 0) {
  std::vector<short> pcm(kPacketBytes / 2);
  static long tone = 0;
  for (int p = 0; p < lead + speech + silence; ++p) {
    const bool loud = p >= lead && p < lead + speech;
    for (short& sample : pcm) sample = loud ? static_cast<short>(8000 * std::sin(0.07 * tone++)) : 0;
    if (!listener->Feed(reinterpret_cast<unsigned char*>(pcm.data()), kPacketBytes)) return;
  }
}

template <typename Predicate>
bool Eventually(Predicate predicate, std::chrono::milliseconds timeout = kEventTimeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!predicate()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return true;
}

size_t CountOf(Op op) { return talvix_testing::CallsOf(op).size(); }

// True once the `index`-th open of the process (from 0) has returned with a session.
bool OpenAnswered(size_t index) {
  const auto opens = talvix_testing::CallsOf(Op::kOpen);
  return opens.size() > index && !opens[index].out.empty();
}

struct Race {
  const char* name;
  Op op;        // the command thread's call the race turns on (the failed one for an error)
  bool stall;   // the call stalls (else it fails)
  bool ownOpen; // the session's asynchronous open fails: the start opens on the command thread
  int lead;     // silent packets before the speech
};

const Race kRaces[] = {
    {"destroy-in-beginning-of-speech-as-open-stalls", Op::kOpen, true, true, 0},
    {"destroy-in-beginning-of-speech-as-prepare-stalls", Op::kPrepare, true, false, 0},
    {"destroy-in-beginning-of-speech-as-send-stalls", Op::kSend, true, false, 1},
    {"destroy-in-error-of-a-failed-prepare", Op::kPrepare, false, false, 0},
};

// One recognizer per listener, each destroyed from inside a callback as the
// race's call begins (see the top of this file).
int RunRace(const Race& race, ScenarioListener* const* listeners, int count) {
  talvix_testing::Fault stall;
  stall.stall = true;
  talvix_testing::Fault fail;
  fail.fail = true;
  talvix_testing::Fault empty;
  empty.emptyOpen = true;
  const Config config = MakeConfig("en-US");
  const bool destroyInError = ScenarioDestroyOn(race.name) == ScenarioListener::DestroyOn::kError;

  long offset = 0;
  long step = 8;
  int lastMove = 0;
  // The faults scripted for the race's call and not yet taken, in order
  // (true: a stall). Calls of that kind take them one each, also those of a
  // later recognizer when a destroy forestalled the call.
  std::deque<bool> queued;
  size_t taken = CountOf(race.op);
  for (int i = 0; i < count; ++i) {
    ScenarioListener* listener = listeners[i];
    for (const size_t calls = CountOf(race.op); taken < calls; ++taken)
      if (!queued.empty()) queued.pop_front();
    // With a stall left over from the last recognizer, the session's
    // asynchronous open of this one takes it: this recognizer is destroyed
    // with that open stalled instead, and steers nothing.
    bool steer = true;
    if (queued.empty()) {
      if (race.ownOpen) {
        // Both attempts of the session's asynchronous open answer nothing;
        // the start's own open stalls.
        talvix_testing::ScriptFaults(Op::kOpen, {empty, empty, stall});
        queued = {false, false, true};
      } else {
        talvix_testing::ScriptFaults(race.op, {race.stall ? stall : fail});
        queued = {race.stall};
      }
    } else if (race.ownOpen) {
      steer = false;
    }

    const size_t opensBefore = CountOf(Op::kOpen);
    ISpeechRecognizer* recognizer = createSpeechRecognizerObject(config);
    recognizer->setListener(listener);
    listener->Attach(recognizer);
    // The session's asynchronous open has ended: the start goes on at once.
    if (race.ownOpen) {
      if (steer && !Eventually([&] { return CountOf(Op::kOpen) >= opensBefore + 2; })) return kScenarioTimedOut;
    } else if (!Eventually([&] { return OpenAnswered(opensBefore); })) {
      return kScenarioTimedOut;
    }
    const size_t callsAtStart = CountOf(race.op);
    listener->WaitBeforeDestroy(std::max(0L, offset));
    recognizer->startListening();
    if (offset < 0) {
      const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(-offset);
      while (std::chrono::steady_clock::now() < until) {
      }
    }
    Speak(listener, 30, 0, race.lead);
    // An open that fails all the same (the start came before the
    // asynchronous open had ended) reports an error instead: destroyed here
    // (nothing when the callback destroyed it). Either way the module
    // returns only once a destroy has returned.
    if (!listener->WaitForDestroyedOrError(kEventTimeout)) return kScenarioTimedOut;
    if (!destroyInError) listener->Destroy();
    if (!listener->WaitForDestroyed(kEventTimeout)) return kScenarioTimedOut;
    // Once the recognizer has wound down its clients are gone. A call that
    // the destroy did not cut keeps its client: the rest is left to the end
    // of the process (or the unload), which must not wait for it.
    if (!Eventually([] { return talvix_testing::LiveClients() == 0; }, std::chrono::seconds(2))) break;
    if (!steer) continue;
    // Steps grow while the offset keeps moving one way and shrink when it turns.
    const int move = (destroyInError ? listener->begins() > 0 : CountOf(race.op) > callsAtStart) ? -1 : 1;
    step = move == lastMove ? std::min(step * 2, 256L) : std::max(step / 2, 2L);
    lastMove = move;
    offset += move * step;
  }
  return kScenarioPassed;
}

// destroy() from this (the host's) thread: it returns promptly.
int DestroyFromHostThread(ScenarioListener* listener) {
  const auto start = std::chrono::steady_clock::now();
  listener->Destroy();
  const auto took = std::chrono::steady_clock::now() - start;
  if (took >= std::chrono::seconds(1)) {
    std::fprintf(stderr, "destroy took %lld ms\n",
                 static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()));
    return kScenarioSlowDestroy;
  }
  return kScenarioPassed;
}

int Run(const std::string& scenario, ScenarioListener* const* listeners, int count) {
  for (const Race& race : kRaces)
    if (scenario == race.name) return RunRace(race, listeners, count);
  ScenarioListener* listener = listeners[0];
  talvix_testing::Fault stall;
  stall.stall = true;
  const Config config = MakeConfig("en-US");

  if (scenario == "destroy-with-open-stalled") {
    talvix_testing::ScriptFaults(Op::kOpen, {stall});
    ISpeechRecognizer* recognizer = createSpeechRecognizerObject(config);
    recognizer->setListener(listener);
    listener->Attach(recognizer);
    if (!talvix_testing::WaitForStalled(Op::kOpen)) return kScenarioTimedOut;
    recognizer->startListening();  // the start command waits for that open
    Speak(listener, 2, 0);
    return DestroyFromHostThread(listener);
  }
  if (scenario == "destroy-with-close-stalled") {
    ISpeechRecognizer* recognizer = createSpeechRecognizerObject(config);
    recognizer->setListener(listener);
    listener->Attach(recognizer);
    recognizer->startListening();
    Speak(listener, 3, 0);
    recognizer->stopListening();
    if (!listener->WaitForFinal(kEventTimeout)) return kScenarioTimedOut;
    talvix_testing::ScriptFaults(Op::kClose, {stall});
    createSpeechRecognizerObject(MakeConfig("ko-KR"));  // closes every session
    if (!talvix_testing::WaitForStalled(Op::kClose)) return kScenarioTimedOut;
    return DestroyFromHostThread(listener);
  }
  if (scenario == "destroy-in-beginning-of-speech" || scenario == "destroy-in-results") {
    ISpeechRecognizer* recognizer = createSpeechRecognizerObject(config);
    recognizer->setListener(listener);
    listener->Attach(recognizer);
    recognizer->startListening();
    if (scenario == "destroy-in-results") {
      Speak(listener, 3, 0);
      recognizer->stopListening();
    } else {
      Speak(listener, 30, 0);
    }
    // The host unloads the module as soon as this returns.
    return listener->WaitForDestroyed(kEventTimeout) ? kScenarioPassed : kScenarioTimedOut;
  }
  return kScenarioUnknown;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int unload_module_run(
    const char* scenario, ScenarioListener* const* listeners, int count) {
  // Stalls are left as they are: the host lets them go after the unload.
  return Run(scenario, listeners, count);
}
