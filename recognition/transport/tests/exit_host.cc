// The exit test's host program: links the transport build of the recognition
// library as an outside caller does, together with the host module's
// scenarios (unload_module.cc) and the server side (unload_server.cc, the
// voice transport stand-in's recognition peer). It runs one scenario, in
// which every recognizer is destroyed from inside a listener callback, and
// ends the process at once: by returning from main or with exit(). Stalled
// transport calls are never released: the process must end all the same,
// without waiting for them. Exit status 0 when all of it went well;
// kLateCallbackExit when a callback entered a listener after destroy()
// had returned.
//
//   transport_exit_host <scenario> exit|return
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "unload_scenario.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: transport_exit_host <scenario> exit|return\n");
    return 2;
  }
  const std::string scenario = argv[1];
  const std::string end = argv[2];
  unload_server_start();
  // Never freed: a library thread may still return from a callback while
  // the process ends.
  auto* listeners = new std::vector<ScenarioListener*>();
  for (int i = 0; i < kScenarioListeners; ++i)
    listeners->push_back(new ScenarioListener(ScenarioDestroyOn(scenario)));
  const int result = unload_module_run(scenario.c_str(), listeners->data(), kScenarioListeners);
  if (result != kScenarioPassed) {
    std::fprintf(stderr, "exit host: scenario %s failed with %d\n", scenario.c_str(), result);
    return 10 + result;
  }
  // At once, while the recognizers may still wind down.
  if (end == "exit") std::exit(0);
  return 0;
}
