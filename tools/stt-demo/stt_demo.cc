// stt-demo: a framework host for the speech-to-text engine service.
//
//   stt-demo --engine PROGRAM --audio FILE.pcm [--language en_US]
//            [--type stt.recognition.type.FREE.PARTIAL] [--test-mode]
//            [--silence-detection] [--fast] [--note TEXT]
//
// Starts PROGRAM (the engine service) as a child process connected to this
// host through the framework stand-in's link (a socket pair named in
// NEROVA_STTE_HOST_FD), then plays the part of the speech-to-text framework:
// initialize, optionally switch on the test mode or silence detection, start,
// hand the raw 16-bit mono 16-kHz PCM file to the recording callback in 20-ms
// blocks at real-time pace (or as fast as possible with --fast), stop (with
// silence detection on, once the engine has reported the end of speech), and
// print what comes back: speech start and end, partial results, the final
// result and the word timings the framework gets from the engine.
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "stte_host_link.h"

namespace {

using Clock = std::chrono::steady_clock;
using stte_host_link::Frame;

struct Options {
  std::string engine;
  std::string audio;
  std::string language = "en_US";
  std::string type = "stt.recognition.type.FREE.PARTIAL";
  bool test_mode = false;
  bool silence_detection = false;
  bool fast = false;
  std::string note;
};

void Usage() {
  std::cerr << "usage: stt-demo --engine PROGRAM --audio FILE.pcm [--language L] [--type T]\n"
               "                [--test-mode] [--silence-detection] [--fast] [--note TEXT]\n";
}

bool ParseOptions(int argc, char** argv, Options* o) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    const char* v = nullptr;
    if (arg == "--test-mode") {
      o->test_mode = true;
    } else if (arg == "--silence-detection") {
      o->silence_detection = true;
    } else if (arg == "--fast") {
      o->fast = true;
    } else if ((arg == "--engine" || arg == "--audio" || arg == "--language" || arg == "--type" ||
                arg == "--note") &&
               (v = value()) != nullptr) {
      (arg == "--engine"     ? o->engine
       : arg == "--audio"    ? o->audio
       : arg == "--language" ? o->language
       : arg == "--type"     ? o->type
                             : o->note) = v;
    } else {
      return false;
    }
  }
  return !o->engine.empty() && !o->audio.empty();
}

// Prints one line, prefixed with the seconds since the start request.
class Printer {
 public:
  void Line(const std::string& text) {
    std::lock_guard<std::mutex> lock(mutex_);
    const double t = std::chrono::duration<double>(Clock::now() - origin_).count();
    std::printf("[%6.2f s] %s\n", t, text.c_str());
    std::fflush(stdout);
  }
  void Restart() {
    std::lock_guard<std::mutex> lock(mutex_);
    origin_ = Clock::now();
  }

 private:
  std::mutex mutex_;
  Clock::time_point origin_ = Clock::now();
};

const char* WordPlace(const std::string& event) {
  return event == "0" ? "first" : event == "1" ? "middle" : event == "2" ? "last" : "?";
}

std::string ErrorName(const std::string& code) {
  long v = std::strtol(code.c_str(), nullptr, 10);
  switch (static_cast<unsigned int>(v)) {
    case 0xfd100001u: return "invalid state";
    case 0xfd100002u: return "invalid language";
    case 0xfd100004u: return "operation failed";
    default: return code;
  }
}

// The engine service as a child process and the link to it.
class EngineProcess {
 public:
  ~EngineProcess() {
    if (fd_ >= 0) ::close(fd_);
    if (reader_.joinable()) reader_.join();
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }

  bool Start(const std::string& program, Printer* printer) {
    printer_ = printer;
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) return false;
    pid_ = ::fork();
    if (pid_ < 0) return false;
    if (pid_ == 0) {
      ::close(fds[0]);
      // The child's end must survive exec.
      int child_fd = ::dup(fds[1]);
      ::setenv(stte_host_link::kFdVariable, std::to_string(child_fd).c_str(), 1);
      char* const args[] = {const_cast<char*>(program.c_str()), nullptr};
      ::execv(program.c_str(), args);
      std::perror("stt-demo: cannot start the engine service");
      std::_Exit(127);
    }
    ::close(fds[1]);
    fd_ = fds[0];
    reader_ = std::thread([this] { ReadLoop(); });
    return true;
  }

  int pid() const { return pid_; }
  bool speechEndSeen() {
    std::lock_guard<std::mutex> lock(mutex_);
    return speech_end_seen_;
  }

  // Waits until the engine reported the end of speech; false at the timeout.
  bool WaitForSpeechEnd(std::chrono::seconds timeout) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return speech_end_seen_ || gone_; }) &&
           speech_end_seen_;
  }

  // Sends a request; for all but "audio", waits for its result.
  int Request(const Frame& frame, bool wait = true) {
    if (!stte_host_link::WriteFrame(fd_, frame)) return -1;
    if (!wait) return 0;
    std::unique_lock<std::mutex> lock(mutex_);
    if (!changed_.wait_for(lock, std::chrono::seconds(10), [&] { return !replies_.empty() || gone_; }))
      return -1;
    if (replies_.empty()) return -1;
    int rc = replies_.front();
    replies_.pop_front();
    return rc;
  }

  // Waits until the final result (and its word timings) arrived.
  bool WaitForFinal(std::chrono::seconds timeout) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return final_done_ || gone_; }) && final_done_;
  }

  void Finish() {
    Request({"deinitialize"});
    Request({"quit"});
    ::shutdown(fd_, SHUT_WR);
    if (reader_.joinable()) reader_.join();
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
  }

 private:
  void ReadLoop() {
    Frame f;
    bool expect_words = false;
    while (stte_host_link::ReadFrame(fd_, &f) && !f.empty()) {
      const std::string& kind = f[0];
      if (kind == "reply" && f.size() == 3) {
        const int rc = std::atoi(f[2].c_str());
        if (f[1] == "audio") {
          printer_->Line("recording data refused: " + ErrorName(f[2]));
          continue;
        }
        std::lock_guard<std::mutex> lock(mutex_);
        replies_.push_back(rc);
        changed_.notify_all();
      } else if (kind == "speech" && f.size() == 2) {
        printer_->Line(f[1] == "0" ? "speech start" : "speech end");
        if (f[1] != "0") {
          std::lock_guard<std::mutex> lock(mutex_);
          speech_end_seen_ = true;
          changed_.notify_all();
        }
      } else if (kind == "error" && f.size() == 3) {
        printer_->Line("error: " + ErrorName(f[1]) + ": " + f[2]);
      } else if (kind == "result" && f.size() >= 5) {
        const bool final_result = f[1] == "0";
        const int count = std::atoi(f[3].c_str());
        std::string texts;
        for (int i = 0; i < count && static_cast<size_t>(4 + i) < f.size() - 1; ++i)
          texts += (i > 0 ? ", " : "") + ("\"" + f[4 + i] + "\"");
        printer_->Line(std::string(final_result ? "final:   " : "partial: ") +
                       (count > 0 ? texts : "(no text)"));
        const std::string& time_info = f.back();
        expect_words = final_result && !time_info.empty();
        // Partial results carry word timings too; the final's are the ones that count.
        if (expect_words) printer_->Line("          result-time text \"" + time_info + "\"");
        if (final_result && !expect_words) MarkFinal();
      } else if (kind == "word" && f.size() == 6 && expect_words) {
        char line[512];
        std::snprintf(line, sizeof line, "          word %s (%s): \"%s\" from %s to %s",
                      f[1].c_str(), WordPlace(f[2]), f[3].c_str(), f[4].c_str(), f[5].c_str());
        printer_->Line(line);
      } else if (kind == "words" && f.size() == 2) {
        if (f[1] != "0") printer_->Line("          word timings refused: " + ErrorName(f[1]));
        if (expect_words) MarkFinal();
      }
    }
    std::lock_guard<std::mutex> lock(mutex_);
    gone_ = true;
    changed_.notify_all();
  }

  void MarkFinal() {
    std::lock_guard<std::mutex> lock(mutex_);
    final_done_ = true;
    changed_.notify_all();
  }

  int fd_ = -1;
  pid_t pid_ = -1;
  Printer* printer_ = nullptr;
  std::thread reader_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<int> replies_;
  bool final_done_ = false;
  bool speech_end_seen_ = false;
  bool gone_ = false;
};

class RuntimeFolder {
 public:
  RuntimeFolder() {
    if (std::getenv("XDG_RUNTIME_DIR") != nullptr) return;
    char dir[] = "/tmp/stt-demo-XXXXXX";
    if (::mkdtemp(dir) == nullptr) return;
    path_ = dir;
    ::setenv("XDG_RUNTIME_DIR", dir, 1);
  }
  ~RuntimeFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }

 private:
  std::string path_;
};

std::string Describe(int rc) { return rc == 0 ? "0" : std::to_string(rc) + " (" + ErrorName(std::to_string(rc)) + ")"; }

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, &options)) {
    Usage();
    return 2;
  }
  std::ifstream in(options.audio, std::ios::binary);
  if (!in) {
    std::cerr << "stt-demo: cannot read " << options.audio << "\n";
    return 1;
  }
  const std::vector<char> pcm((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The service's event loop wants a runtime folder; one of our own when none is set.
  RuntimeFolder runtime_folder;
  ::signal(SIGPIPE, SIG_IGN);

  Printer printer;
  EngineProcess engine;
  if (!engine.Start(options.engine, &printer)) {
    std::cerr << "stt-demo: cannot start " << options.engine << "\n";
    return 1;
  }
  std::printf("engine service %s started (pid %d) under the framework stand-in\n",
              options.engine.c_str(), engine.pid());
  if (!options.note.empty()) std::printf("%s\n", options.note.c_str());

  int rc = engine.Request({"initialize"});
  std::printf("initialize -> %s\n", Describe(rc).c_str());
  if (rc != 0) return 1;
  if (options.test_mode) {
    rc = engine.Request({"private", "stt_verification", "true"});
    std::printf("private data stt_verification=true -> %s (test mode: canned results)\n",
                Describe(rc).c_str());
  }
  if (options.silence_detection) {
    rc = engine.Request({"silence", "1"});
    std::printf("silence detection on -> %s\n", Describe(rc).c_str());
  }
  printer.Restart();
  rc = engine.Request({"start", options.language, options.type, "org.nerova.stt-demo", ""});
  printer.Line("start " + options.language + " " + options.type + " -> " + Describe(rc));
  if (rc != 0) {
    engine.Finish();
    return 1;
  }

  constexpr size_t kBlock = 640;  // 20 ms of 16-bit mono 16-kHz PCM
  char seconds_text[32];
  std::snprintf(seconds_text, sizeof seconds_text, "%.2f", pcm.size() / 32000.0);
  printer.Line(std::string("playing ") + options.audio + " (" + seconds_text + " s) " +
               (options.fast ? "as fast as possible" : "at real-time pace"));
  auto next = Clock::now();
  for (size_t offset = 0; offset < pcm.size(); offset += kBlock) {
    const size_t n = std::min(kBlock, pcm.size() - offset);
    engine.Request({"audio", std::string(pcm.data() + offset, n)}, false);
    if (!options.fast) {
      next += std::chrono::microseconds(n * 1000000 / 32000);
      std::this_thread::sleep_until(next);
    }
  }
  // With silence detection on, the framework stops once the engine reports the
  // end of speech; the engine may still be working through the last blocks.
  if (options.silence_detection && !options.test_mode && !engine.speechEndSeen()) {
    printer.Line("recording played; waiting up to 5 s for the end of speech");
    engine.WaitForSpeechEnd(std::chrono::seconds(5));
  }
  rc = engine.Request({"stop"});
  printer.Line("stop -> " + Describe(rc));

  const bool got_final = engine.WaitForFinal(std::chrono::seconds(20));
  if (!got_final) printer.Line("no final result within 20 s");
  engine.Finish();
  if (!engine.speechEndSeen() && !options.test_mode)
    std::printf("(no speech-end event: the engine reports one only with silence detection on and\n"
                " after 750 ms of silence; here the recording ended first and stop closed the audio)\n");
  return got_final ? 0 : 1;
}
