// tts-demo: a text-to-speech engine host for the synthesis client. It loads nothing by name:
// it links the synthesis library and drives it through its C interface as an engine does
// (voice and settings, start, polling the data call from its event loop thread, stop,
// finalize), with the voice transport stand-in's text-to-speech peer playing the server.
// The samples it receives are written to a WAV file (16-bit mono, 24000 Hz).
//
//   tts-demo --out speech.wav [--text TEXT] [--codec opus|pcm] [--level 0|1|2]
//            [--language NAME --country NAME --voice s|h --number N] [--speed SELECTOR]
#include <Ecore.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "talvix_synthesis_peer.h"
#include "talvix_testing.h"
#include "tvxserver/tvx_server.h"

namespace {

// Defaults used when an option is absent; level and speed go unchanged to TvxServer_SetQOSLevel
// and TvxServer_SetSpeechSpeed.
struct Options {
  std::string text = "Good morning. Your next meeting starts in ten minutes.";
  std::string out;
  std::string codec = "opus";
  int level = 1;
  std::string language = "english";
  std::string country = "united states";
  std::string voice = "s";
  int number = 1;
  int speed = 2;
};

// Every option takes a value, so a flag at the end of argv fails; an unknown option or a codec
// other than opus or pcm fails too, and --out is required. Numbers go through atoi, so "fast"
// gives 0.
bool ParseOptions(int argc, char** argv, Options* options) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (i + 1 >= argc) return false;
    const std::string value = argv[++i];
    if (arg == "--text") options->text = value;
    else if (arg == "--out") options->out = value;
    else if (arg == "--codec" && (value == "opus" || value == "pcm")) options->codec = value;
    else if (arg == "--level") options->level = std::atoi(value.c_str());
    else if (arg == "--language") options->language = value;
    else if (arg == "--country") options->country = value;
    else if (arg == "--voice") options->voice = value;
    else if (arg == "--number") options->number = std::atoi(value.c_str());
    else if (arg == "--speed") options->speed = std::atoi(value.c_str());
    else return false;
  }
  return !options->out.empty();
}

// Writes the low `bytes` bytes of value, least significant first: 0x5DC0 with 2 bytes gives C0
// then 5D.
void PutLittleEndian(std::ofstream& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.put(char((value >> (8 * i)) & 0xff));
}

bool WriteWav(const std::string& path, const std::vector<int16_t>& pcm, int sampleRate) {
  std::ofstream out(path, std::ios::binary);
  const uint32_t dataBytes = uint32_t(pcm.size() * sizeof(int16_t));
  out.write("RIFF", 4);
  // The RIFF size counts everything after its own 8 bytes: "WAVE", the 24-byte format chunk and
  // the 8-byte data header make 36, so 24000 samples (48000 data bytes) give 48036.
  PutLittleEndian(out, 36 + dataBytes, 4);
  out.write("WAVEfmt ", 8);
  PutLittleEndian(out, 16, 4);                      // format block size
  PutLittleEndian(out, 1, 2);                       // PCM
  PutLittleEndian(out, 1, 2);                       // mono
  PutLittleEndian(out, uint32_t(sampleRate), 4);
  PutLittleEndian(out, uint32_t(sampleRate) * 2, 4);  // bytes per second
  PutLittleEndian(out, 2, 2);                       // bytes per frame
  PutLittleEndian(out, 16, 2);                      // bits per sample
  out.write("data", 4);
  PutLittleEndian(out, dataBytes, 4);
  // The uint16_t cast keeps the two's complement bits, so -1 is written as FF FF.
  for (int16_t sample : pcm) PutLittleEndian(out, uint16_t(sample), 2);
  // A file that does not open leaves the stream failed, so this returns false.
  return bool(out);
}

// The event loop's runtime folder, unless the caller has one.
class RuntimeDir {
 public:
  // A runtime folder set by the caller is left alone, and path_ stays empty so the destructor
  // removes nothing; when mkdtemp fails the variable stays unset.
  RuntimeDir() {
    if (std::getenv("XDG_RUNTIME_DIR") != nullptr) return;
    std::string pattern = (std::filesystem::temp_directory_path() / "tts-demo-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, so pattern then holds the created folder's path.
    if (mkdtemp(pattern.data()) == nullptr) return;
    path_ = pattern;
    setenv("XDG_RUNTIME_DIR", path_.c_str(), 1);
  }
  ~RuntimeDir() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }

 private:
  std::string path_;
};

const char* ResultName(int result) {
  switch (result) {
    case TVXSERVER_DATA_LAST: return "finished";
    case TVXSERVER_DATA_FAILED: return "failed (bad reply or no synthesis)";
    case TVXSERVER_DATA_TIMED_OUT: return "failed (session or time-out)";
    // TVXSERVER_DATA_WAIT and TVXSERVER_DATA_MORE land here when the 60-second deadline ends the
    // polling.
    default: return "unfinished";
  }
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, &options)) {
    std::fprintf(stderr,
                 "usage: tts-demo --out FILE.wav [--text TEXT] [--codec opus|pcm] [--level N]\n"
                 "                [--language NAME --country NAME --voice s|h --number N]"
                 " [--speed SELECTOR]\n");
    return 2;
  }
  // Constructed before ecore_init so the event loop sees XDG_RUNTIME_DIR; it is destroyed at
  // main's end, after ecore_shutdown, on the early returns as well.
  RuntimeDir runtimeDir;
  ecore_app_no_system_modules();
  ecore_init();

  // The server: the transport stand-in's text-to-speech peer, speaking with espeak-ng.
  auto peer = std::make_shared<talvix_testing::SynthesisPeer>();
  // The lambda holds the shared peer, so the one instance serves each client and its Requests()
  // stay readable after the session.
  talvix_testing::SetPeerFactory(8, [peer](const talvix_testing::ClientInfo&) {
    return std::static_pointer_cast<talvix_testing::Peer>(peer);
  });
  talvix_testing::SetOpenKind(8);

  TvxServer_Initialize();
  const eTvxServerCodec codec = options.codec == "pcm" ? TVXSERVER_CODEC_PCM
                                                       : TVXSERVER_CODEC_OPUS;
  TvxServer_SetConfig("tts.demo.local", "0000tttt1111vvv2222xxxx", "/etc/ssl/certs/demo.pem",
                      443, codec);
  // A nonzero return means the voice is not available; each early exit still finalizes the library
  // and shuts the event loop down.
  if (TvxServer_SetVoice(options.language.c_str(), options.country.c_str(),
                         options.voice.c_str(), options.number) != 0) {
    std::fprintf(stderr, "tts-demo: no voice %s/%s/%s/%d\n", options.language.c_str(),
                 options.country.c_str(), options.voice.c_str(), options.number);
    TvxServer_Finalize();
    ecore_shutdown();
    return 1;
  }
  TvxServer_SetQOSLevel(options.level);
  TvxServer_SetSpeechSpeed(options.speed);
  std::printf("sampling rate: %d Hz\n", TvxServer_GetSamplingRate());
  std::printf("text: \"%s\"\n", options.text.c_str());

  // Timed before the start call, so the first-audio delay includes starting the session.
  const auto started = std::chrono::steady_clock::now();
  if (TvxServer_SynthesizeStart(options.text.c_str()) != 0) {
    std::fprintf(stderr, "tts-demo: the synthesis did not start\n");
    TvxServer_Finalize();
    ecore_shutdown();
    return 1;
  }
  std::vector<int16_t> pcm;
  int chunks = 0;
  int result = TVXSERVER_DATA_WAIT;
  double firstAudio = -1;
  const auto deadline = started + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < deadline) {
    // With a zero argument the event loop runs one pass without waiting, letting the library's
    // handlers on this thread progress before each poll.
    ecore_main_loop_iterate_may_block(0);
    int16_t* out = nullptr;
    int32_t samples = 0;
    result = TvxServer_GetSynthesizedData(&out, &samples);
    // Each returned buffer is copied into pcm and released with std::free right here.
    if (out != nullptr) {
      if (firstAudio < 0) {
        firstAudio = std::chrono::duration<double>(std::chrono::steady_clock::now() - started)
                         .count();
      }
      pcm.insert(pcm.end(), out, out + samples);
      ++chunks;
      std::free(out);
    }
    // Polling goes on only for MORE or WAIT; any other result ends it, while a deadline expiry
    // leaves result at one of those two.
    if (result != TVXSERVER_DATA_MORE && result != TVXSERVER_DATA_WAIT) break;
  }
  TvxServer_Stop();

  const std::vector<talvix_testing::SynthesisRequest> requests = peer->Requests();
  if (!requests.empty()) {
    // The last request is the one reported; the count() checks keep at() from throwing when a
    // parameter is absent.
    const talvix_testing::SynthesisRequest& request = requests.back();
    std::printf("server: locale %s, profile %s, accept \"%s\"\n",
                request.params.count("locale") ? request.params.at("locale").c_str() : "",
                request.params.count("profile") ? request.params.at("profile").c_str() : "",
                request.params.count("accept") ? request.params.at("accept").c_str() : "");
    std::printf("server: sent %zu replies, %zu bytes of %s\n", request.replies.size(),
                request.wire.size(), request.opus ? "Opus packets" : "PCM");
    if (!request.speakError.empty()) {
      std::fprintf(stderr, "server: speaking failed: %s\n", request.speakError.c_str());
    }
  }
  std::printf("result: %s; %d chunks, %zu samples (%.2f s of audio), first audio after %.2f s\n",
              ResultName(result), chunks, pcm.size(), double(pcm.size()) / 24000.0,
              firstAudio);
  // WriteWav is reached only for a finished synthesis with samples, so no file is written
  // otherwise.
  const bool written = result == TVXSERVER_DATA_LAST && !pcm.empty() &&
                       WriteWav(options.out, pcm, TvxServer_GetSamplingRate());
  // The library is finalized before the event loop shuts down, the reverse of the order of setup.
  TvxServer_Finalize();
  ecore_shutdown();
  if (!written) {
    std::fprintf(stderr, "tts-demo: no speech was written\n");
    return 1;
  }
  std::printf("wrote %s\n", options.out.c_str());
  return 0;
}
