// Fuzz target of the reply corpus and scenario files. The first byte chooses what the rest is:
// bit 0 clear, a corpus file; set, a scenario file (read over a small fixed corpus); bit 1 set,
// the file is scrambled (named ".enc"). Every read list is then handed out once and the scenarios
// are selected for a few keys.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "Lumivex/ReplyCorpusRepository.h"
#include "Lumivex/ReplyScenarioRepository.h"

namespace {

// Two files that live as long as the process: one plain, one named as scrambled.
struct Files {
  Files() {
    char pattern[] = "/tmp/reply-fuzz-XXXXXX";
    const char* dir = mkdtemp(pattern);
    base = dir ? dir : "/tmp";
    plain = base + "/input.txt";
    scrambled = base + "/input.txt.enc";
    corpus = base + "/corpus.txt";
    std::ofstream(corpus) << "K\tone/two\tnormal\thigh\nOK\tOK\n";
  }
  ~Files() {
    std::remove(plain.c_str());
    std::remove(scrambled.c_str());
    std::remove(corpus.c_str());
    rmdir(base.c_str());
  }
  std::string base, plain, scrambled, corpus;
};

Files& files() {
  static Files f;
  return f;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t mode = data[0];
  const std::string& path = (mode & 2) ? files().scrambled : files().plain;
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
  }
  if ((mode & 1) == 0) {
    Lumivex::ReplyCorpusRepository corpus(path);
    std::vector<std::string> out;
    for (int kind = 0; kind < 3; ++kind) corpus.getCorpus("K", out, kind);
    return 0;
  }
  Lumivex::ReplyScenarioRepository repository(path, files().corpus);
  const std::set<Lumivex::ContextType> contexts{Lumivex::MORNING, Lumivex::WEEKDAY};
  for (const char* cls : {"GreetingHello", "DefaultOk", "TRUE"}) {
    Lumivex::Annotation a("message");
    a.addCategory("reply_type_R", cls);
    for (const char* honorific : {"FALSE", "NORMAL", "HIGH"}) {
      std::vector<Lumivex::ReplyScenario> out{Lumivex::ReplyScenario("x")};
      repository.findCorpus(a, contexts, honorific, out);
      for (const auto& scenario : out) scenario.toReply();
    }
  }
  return 0;
}
