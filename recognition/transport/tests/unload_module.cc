// A host module: a shared module that links the transport build of the
// recognition library (libzr9asrdll) as an outside caller does and drives
// recognitions through the voice transport stand-in, whose recognition peer
// (the server) the host program holds (unload_server.cc). The unload test's
// host program loads the module, runs one scenario, and unloads it at once.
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
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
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

// Hands the recognizer `speech` packets of a loud tone, then `silence` of
// zeros; stops early once a callback destroyed the recognizer.
void Speak(ScenarioListener* listener, int speech, int silence) {
  std::vector<short> pcm(kPacketBytes / 2);
  static long tone = 0;
  for (int p = 0; p < speech + silence; ++p) {
    for (short& sample : pcm) sample = p < speech ? static_cast<short>(8000 * std::sin(0.07 * tone++)) : 0;
    if (!listener->Feed(reinterpret_cast<unsigned char*>(pcm.data()), kPacketBytes)) return;
  }
}

// destroy() from this (the host's) thread: it returns promptly.
int DestroyFromHostThread(ISpeechRecognizer* recognizer) {
  const auto start = std::chrono::steady_clock::now();
  recognizer->destroy();
  const auto took = std::chrono::steady_clock::now() - start;
  if (took >= std::chrono::seconds(1)) {
    std::fprintf(stderr, "destroy took %lld ms\n",
                 static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()));
    return kScenarioSlowDestroy;
  }
  return kScenarioPassed;
}

int Run(const std::string& scenario, ScenarioListener* listener) {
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
    return DestroyFromHostThread(recognizer);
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
    return DestroyFromHostThread(recognizer);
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
    const char* scenario, ScenarioListener* listener) {
  // Stalls are left as they are: the host lets them go after the unload.
  return Run(scenario, listener);
}
