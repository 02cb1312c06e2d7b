// The unload test's host program: links nothing of the recognition library,
// its transport or the platform stand-ins. It loads the server library (the
// transport stand-in's recognition peer) and keeps it, then twice: loads the
// host module, runs one scenario in it, unloads it at once, lets the server
// answer the calls it held, and lives on for a moment (allocates, waits for
// anything to crash). Exit status 0 when all of it went well.
//
//   transport_unload_host <server library> <host module> <scenario>
#include <dlfcn.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "unload_scenario.h"

namespace {

// The libraries that the module brings in, as the process maps them.
const char* const kModuleLibraries[] = {"libzr9asrdll.so", "libvoice-activity.so", "libdlog.so"};

bool Mapped(const char* library) {
  std::ifstream maps("/proc/self/maps");
  std::string line;
  const std::string name = std::string("/") + library;
  while (std::getline(maps, line))
    if (line.size() >= name.size() && line.compare(line.size() - name.size(), name.size(), name) == 0)
      return true;
  return false;
}

int Fail(const char* what, const char* detail = "") {
  std::fprintf(stderr, "unload host: %s %s\n", what, detail);
  return 1;
}

// Lives on after an unload: allocates and writes memory (reusing what the
// module freed) and waits a little for anything to crash.
void LiveOn() {
  std::vector<std::unique_ptr<char[]>> blocks;
  for (int i = 0; i < 256; ++i) {
    blocks.emplace_back(new char[4096 + i * 64]);
    std::memset(blocks.back().get(), i, 4096 + i * 64);
  }
  std::mutex mutex;
  std::condition_variable never;
  std::unique_lock<std::mutex> lock(mutex);
  never.wait_for(lock, std::chrono::milliseconds(50), [] { return false; });
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return Fail("usage: transport_unload_host <server library> <host module> <scenario>");
  const char* serverPath = argv[1];
  const char* modulePath = argv[2];
  const std::string scenario = argv[3];

  for (const char* library : kModuleLibraries)
    if (Mapped(library)) return Fail("mapped before the module was loaded:", library);

  void* server = dlopen(serverPath, RTLD_NOW | RTLD_LOCAL);
  if (server == nullptr) return Fail("cannot load the server:", dlerror());
  auto startServer = reinterpret_cast<void (*)()>(dlsym(server, "unload_server_start"));
  auto releaseStalls = reinterpret_cast<void (*)()>(dlsym(server, "unload_server_release_stalls"));
  if (startServer == nullptr || releaseStalls == nullptr) return Fail("server entries missing");

  for (int round = 1; round <= 2; ++round) {
    startServer();
    void* module = dlopen(modulePath, RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) return Fail("cannot load the module:", dlerror());
    for (const char* library : kModuleLibraries)
      if (!Mapped(library)) return Fail("not loaded with the module:", library);
    auto run = reinterpret_cast<int (*)(const char*, ScenarioListener* const*, int)>(
        dlsym(module, "unload_module_run"));
    if (run == nullptr) return Fail("module entry missing");
    int result;
    {
      // The listeners outlive the recognizers: they live until the program
      // moves on to the next round.
      std::vector<std::unique_ptr<ScenarioListener>> listeners;
      std::vector<ScenarioListener*> handed;
      for (int i = 0; i < kScenarioListeners; ++i) {
        listeners.emplace_back(new ScenarioListener(ScenarioDestroyOn(scenario)));
        handed.push_back(listeners.back().get());
      }
      result = run(scenario.c_str(), handed.data(), kScenarioListeners);
      if (result != kScenarioPassed) {
        std::fprintf(stderr, "unload host: scenario %s failed with %d in round %d\n", scenario.c_str(),
                     result, round);
        return 10 + result;
      }
      if (dlclose(module) != 0) return Fail("cannot unload the module:", dlerror());
      // The transport answers what it held: nothing of the library may be
      // waiting for it any more.
      releaseStalls();
      LiveOn();
    }
    std::string kept;
    for (const char* library : kModuleLibraries)
      if (Mapped(library)) kept += std::string(" ") + library;
    std::printf("round %d: %s passed; still mapped after the unload:%s\n", round, scenario.c_str(),
                kept.empty() ? " none" : kept.c_str());
  }
  return 0;
}
