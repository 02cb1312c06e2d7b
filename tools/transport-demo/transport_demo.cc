// transport-demo: an outside caller of the transport build of the
// recognition client library. It links the library (libzr9asrdll, transport
// build) the way a caller would, plays a 16 kHz mono 16-bit PCM recording
// through it, and prints speech events, partial results, the final result
// and its word timings. The voice transport stand-in's recognition peer
// plays the server: it decodes the Opus packets it is sent and answers with
// the transcript it is given, word by word as partial results, then as the
// final result with word timings spread over the speech.
//
//   transport-demo --audio sample.pcm --transcript "hello world" [--realtime] [--check]
//
// With --check the program exits with 1 unless the final result carries the
// transcript and one timing per word, and the peer decoded Opus audio
// without a bad packet.
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ISpeechRecognizer.h"
#include "talvix_recognition_peer.h"
#include "talvix_testing.h"

namespace {

using Map = std::map<std::string, std::string>;

class PrintingListener : public RecognitionListener {
 public:
  void onBeginningOfSpeech() override { Print("speech start"); }
  void onEndOfSpeech() override {
    Print("speech end");
    std::lock_guard<std::mutex> lock(mutex_);
    speechEnded_ = true;
    changed_.notify_all();
  }
  void onPartialResults(Map result) override {
    Print("partial: \"" + result["utterance"] + "\"");
  }
  void onResults(Map result) override {
    Print("final:   \"" + result["utterance"] + "\"");
    Print("word timings (10-ms units): " + result["itn"]);
    std::lock_guard<std::mutex> lock(mutex_);
    final_ = result;
    done_ = true;
    changed_.notify_all();
  }
  void onError(std::string text) override {
    Print("error: " + text);
    std::lock_guard<std::mutex> lock(mutex_);
    error_ = text;
    done_ = true;
    changed_.notify_all();
  }

  bool speechEnded() {
    std::lock_guard<std::mutex> lock(mutex_);
    return speechEnded_;
  }
  bool WaitDone(std::chrono::seconds timeout) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, timeout, [this] { return done_; });
  }
  Map final() {
    std::lock_guard<std::mutex> lock(mutex_);
    return final_;
  }

 private:
  void Print(const std::string& line) {
    std::lock_guard<std::mutex> lock(printMutex_);
    std::cout << line << std::endl;
  }
  std::mutex mutex_;
  std::mutex printMutex_;
  std::condition_variable changed_;
  bool speechEnded_ = false;
  bool done_ = false;
  Map final_;
  std::string error_;
};

std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  return {std::istream_iterator<std::string>(in), std::istream_iterator<std::string>()};
}

// The server's script: word-by-word partials, then the final with timings
// spread evenly over `speechMs` of speech; a second, silent request follows
// the end of speech.
std::vector<talvix_testing::RecognitionTurn> Script(const std::string& transcript, long speechMs) {
  const std::vector<std::string> words = Words(transcript);
  talvix_testing::RecognitionTurn turn;
  std::string text;
  std::string itn;
  const long units = speechMs / 10;
  for (size_t i = 0; i < words.size(); ++i) {
    const long start = units * static_cast<long>(i) / static_cast<long>(words.size());
    const long end = units * static_cast<long>(i + 1) / static_cast<long>(words.size()) - 1;
    text += (i == 0 ? "" : " ") + words[i];
    itn += (i == 0 ? "" : " ") + std::to_string(start) + "_to_" + std::to_string(end);
    turn.partials.push_back({{"utterance", text}, {"utterancetoken", text}, {"itn", itn}});
  }
  turn.final = {{"utterance", text}, {"utterancetoken", text}, {"itn", itn}};
  talvix_testing::RecognitionTurn silence;
  silence.final = {{"utterance", ""}, {"utterancetoken", ""}, {"itn", ""}};
  return {turn, silence};
}

// Milliseconds of the recording before its trailing silence.
long SpeechMs(const std::vector<short>& pcm) {
  size_t last = 0;
  for (size_t i = 0; i < pcm.size(); ++i)
    if (pcm[i] > 1000 || pcm[i] < -1000) last = i;
  return static_cast<long>(last / 16);
}

int Usage() {
  std::cerr << "usage: transport-demo --audio <pcm> --transcript <text> [--realtime] [--check]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string audioPath;
  std::string transcript;
  bool realtime = false;
  bool check = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--audio" && i + 1 < argc) {
      audioPath = argv[++i];
    } else if (arg == "--transcript" && i + 1 < argc) {
      transcript = argv[++i];
    } else if (arg == "--realtime") {
      realtime = true;
    } else if (arg == "--check") {
      check = true;
    } else {
      return Usage();
    }
  }
  if (audioPath.empty() || transcript.empty()) return Usage();

  std::ifstream file(audioPath, std::ios::binary);
  if (!file) {
    std::cerr << "transport-demo: cannot read " << audioPath << "\n";
    return 1;
  }
  const std::string bytes{std::istreambuf_iterator<char>(file), {}};
  std::vector<short> pcm(bytes.size() / 2);
  std::memcpy(pcm.data(), bytes.data(), pcm.size() * 2);

  auto peer = std::make_shared<talvix_testing::RecognitionPeer>(Script(transcript, SpeechMs(pcm)));
  talvix_testing::SetPeerFactory(1, [peer](const talvix_testing::ClientInfo&) { return peer; });

  Config config;
  config.setLocale("en-US");
  config.setSamplingRate(16000);
  config.setIsEncodingRequired(true);
  config.setIsSpeechDetectionRequired(true);
  config.setIsSpeechDetectionNotificationRequired(true);
  config.setEPDThresholdDuration(750);
  config.setASRMode("stt.recognition.type.FREE.PARTIAL");
  config.setASRrampcode("dash");
  config.setUniqueDeviceIdentifier("transport-demo");
  config.setServerDetails("voice.transport.example", 443, true, "", "", 8080, false);

  std::cout << "transport build of the recognition client; the voice transport stand-in plays the"
               " server\n";
  PrintingListener listener;
  ISpeechRecognizer* recognizer = createSpeechRecognizerObject(config);
  recognizer->setListener(&listener);
  recognizer->startListening();
  // 100-ms blocks, as a recorder hands them over; stops feeding once the
  // library reported the end of speech.
  const size_t block = 1600;
  for (size_t at = 0; at < pcm.size() && !listener.speechEnded(); at += block) {
    const size_t n = std::min(block, pcm.size() - at);
    recognizer->sendAudio(reinterpret_cast<unsigned char*>(&pcm[at]),
                          static_cast<unsigned int>(n * 2), false);
    std::this_thread::sleep_for(std::chrono::milliseconds(realtime ? 100 : 5));
  }
  recognizer->stopListening();
  const bool done = listener.WaitDone(std::chrono::seconds(30));
  const Map final = listener.final();
  recognizer->destroy();

  int units = 0, bad = 0;
  long samples = 0;
  for (const auto& request : peer->Requests()) {
    units += request.opusUnits;
    bad += request.badUnits;
    samples += request.decodedSamples;
  }
  std::cout << "the peer decoded " << units << " Opus packets (" << samples / 16
            << " ms of audio) in " << peer->Requests().size() << " requests, " << bad
            << " bad\n";
  if (!done) {
    std::cout << "no final result\n";
    return 1;
  }
  if (!check) return 0;
  const auto it = final.find("utterance");
  std::string utterance = it == final.end() ? "" : it->second;
  while (!utterance.empty() && utterance.back() == ' ') utterance.pop_back();
  const auto itn = final.find("itn");
  const size_t timings = itn == final.end() ? 0 : Words(itn->second).size();
  if (utterance != transcript || timings != Words(transcript).size() || units == 0 || bad != 0) {
    std::cout << "check failed\n";
    return 1;
  }
  std::cout << "check passed\n";
  return 0;
}
