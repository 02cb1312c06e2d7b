// loopback-asr-server: a local recognition service for demos and tests.
//
//   loopback-asr-server [--port N] (--cert FILE --key FILE | --make-cert)
//                       [--transcript TEXT] [--timing TIMING] [--partials]
//                       [--first-call-only] [--idle-timeout SECONDS]
//
// Answers every call with the transcript: when --partials is given, a
// growing partial transcription after every fifth audio packet, and the
// final transcription with its word timings once the end flag arrives.
// With --first-call-only only the first call does so; every later call is
// answered as the service answers silence: ready, then an empty final
// transcription (no text, no timings) once the end flag arrives. A client
// that ends an utterance at an end point and goes on listening on a new call
// then gets the transcript once. The
// timing text is "start_to_end" pairs in 10-ms units, one per word,
// separated by blanks; without --timing every word gets 500 ms. Prints
// "listening on 127.0.0.1:PORT" (and "certificate FILE" with --make-cert)
// and stops after --idle-timeout seconds without a call (60 by default).
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "loopback_asr_server.h"
#include "test_certificate.h"

namespace {

void Usage() {
  std::cerr << "usage: loopback-asr-server [--port N] (--cert FILE --key FILE | --make-cert)\n"
               "       [--transcript TEXT] [--timing TIMING] [--partials] [--first-call-only]\n"
               "       [--idle-timeout SECONDS]\n";
}

std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  std::string word;
  while (in >> word) words.push_back(word);
  return words;
}

}  // namespace

int main(int argc, char** argv) {
  loopback_asr::ServerOptions options;
  options.idleTimeout = std::chrono::seconds(60);
  std::string transcript = "hello world";
  std::string timing;
  bool partials = false;
  bool firstCallOnly = false;
  bool makeCert = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&](const char* name) -> std::string {
      if (i + 1 >= argc) {
        std::cerr << name << " needs a value\n";
        std::exit(2);
      }
      return argv[++i];
    };
    if (arg == "--port") {
      options.port = std::atoi(value("--port").c_str());
    } else if (arg == "--cert") {
      options.certPath = value("--cert");
    } else if (arg == "--key") {
      options.keyPath = value("--key");
    } else if (arg == "--make-cert") {
      makeCert = true;
    } else if (arg == "--transcript") {
      transcript = value("--transcript");
    } else if (arg == "--timing") {
      timing = value("--timing");
    } else if (arg == "--partials") {
      partials = true;
    } else if (arg == "--first-call-only") {
      firstCallOnly = true;
    } else if (arg == "--idle-timeout") {
      options.idleTimeout = std::chrono::seconds(std::atoi(value("--idle-timeout").c_str()));
    } else {
      Usage();
      return 2;
    }
  }
  std::unique_ptr<loopback_asr::TestCertificate> cert;
  if (makeCert) {
    std::string error;
    cert = loopback_asr::TestCertificate::Create(&error);
    if (!cert) {
      std::cerr << "cannot make a certificate: " << error << "\n";
      return 1;
    }
    options.certPath = cert->certPath();
    options.keyPath = cert->keyPath();
  }
  if (options.certPath.empty() || options.keyPath.empty()) {
    Usage();
    return 2;
  }

  const std::vector<std::string> words = Words(transcript);
  if (timing.empty()) {
    for (size_t w = 0; w < words.size(); ++w) {
      if (w > 0) timing += ' ';
      timing += std::to_string(w * 50) + "_to_" + std::to_string(w * 50 + 50);
    }
  }
  loopback_asr::CallPlan plan;
  plan.At(loopback_asr::Trigger::kInit).Ready();
  if (partials) {
    const std::vector<std::string> pairs = Words(timing);
    std::string text;
    std::string times;
    for (size_t w = 0; w < words.size(); ++w) {
      text += (w > 0 ? " " : "") + words[w];
      if (w < pairs.size()) times += (w > 0 ? " " : "") + pairs[w];
      plan.At(loopback_asr::Trigger::kAudio, static_cast<int>(5 * (w + 1))).Partial(text, times);
    }
  }
  plan.At(loopback_asr::Trigger::kEnd).Final(transcript, timing);

  loopback_asr::LoopbackAsrServer server(options);
  if (firstCallOnly) {
    loopback_asr::CallPlan silence;
    silence.At(loopback_asr::Trigger::kInit).Ready()
        .At(loopback_asr::Trigger::kEnd).Final("", "");
    server.AddPlan(plan);
    server.SetDefaultPlan(silence);
  } else {
    server.SetDefaultPlan(plan);
  }
  std::string error;
  if (!server.Start(&error)) {
    std::cerr << error << "\n";
    return 1;
  }
  std::cout << "listening on " << server.target() << std::endl;
  if (cert) std::cout << "certificate " << cert->certPath() << std::endl;
  server.Wait();
  return 0;
}
