// A host that unloads a module using the transport build right after
// destroying the recognizer, and lives on. Each scenario runs the host
// program (unload_host.cc) as a child process many times: a crash, a
// sanitizer report, a hang or a slow destroy in any run fails the test.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr int kRuns = 20;
constexpr int kRunTimeoutMs = 60000;

struct RunResult {
  bool hung = false;
  int status = 0;
  std::string output;
};

// Runs the host program once for `scenario`; its output goes to a file.
RunResult RunHost(const std::string& scenario, int run) {
  RunResult result;
  const std::string log = ::testing::TempDir() + "transport_unload_" + scenario + "_" + std::to_string(run) + ".log";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  const char* argv[] = {ZR9ASR_UNLOAD_HOST, ZR9ASR_UNLOAD_SERVER, ZR9ASR_UNLOAD_MODULE, scenario.c_str(), nullptr};
  // Leak checking stays off in the host: the platform stand-ins unloaded
  // with the module keep process-lifetime state that the unload makes
  // unreachable (the in-process tests check the library's leaks).
  std::vector<std::string> environment;
  bool hasAsanOptions = false;
  for (char** e = environ; *e != nullptr; ++e) {
    std::string entry = *e;
    if (entry.rfind("ASAN_OPTIONS=", 0) == 0) {
      entry += ":detect_leaks=0";
      hasAsanOptions = true;
    }
    environment.push_back(entry);
  }
  if (!hasAsanOptions) environment.push_back("ASAN_OPTIONS=detect_leaks=0");
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, const_cast<char**>(argv), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    result.status = -1;
    result.output = std::string("spawn failed: ") + std::strerror(spawned);
    return result;
  }
  // Waits for the child's end with a deadline.
  const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  if (pidfd >= 0) {
    pollfd ready{pidfd, POLLIN, 0};
    if (poll(&ready, 1, kRunTimeoutMs) == 0) {
      result.hung = true;
      kill(pid, SIGKILL);
    }
    close(pidfd);
  }
  waitpid(pid, &result.status, 0);
  std::ifstream file(log);
  result.output.assign(std::istreambuf_iterator<char>(file), {});
  std::remove(log.c_str());
  return result;
}

std::string Describe(const RunResult& r) {
  if (r.hung) return "hung";
  if (WIFSIGNALED(r.status)) return std::string("killed by signal ") + strsignal(WTERMSIG(r.status));
  if (WIFEXITED(r.status)) return "exit status " + std::to_string(WEXITSTATUS(r.status));
  return "status " + std::to_string(r.status);
}

class UnloadTest : public ::testing::TestWithParam<const char*> {};

std::string NameOf(const ::testing::TestParamInfo<const char*>& info) {
  std::string name = info.param;
  for (char& c : name)
    if (c == '-') c = '_';
  return name;
}

TEST_P(UnloadTest, HostUnloadsTheModuleRightAfterDestroyAndLivesOn) {
  const std::string scenario = GetParam();
  int failed = 0;
  for (int run = 1; run <= kRuns; ++run) {
    const RunResult r = RunHost(scenario, run);
    if (!r.hung && WIFEXITED(r.status) && WEXITSTATUS(r.status) == 0) continue;
    if (++failed == 1)
      ADD_FAILURE() << "run " << run << ": " << Describe(r) << "\n--- host output ---\n" << r.output;
  }
  EXPECT_EQ(failed, 0) << failed << " of " << kRuns << " runs failed";
}

// destroy() from the host's own thread while a transport call is stalled;
// after the unload the transport answers the stalled call.
INSTANTIATE_TEST_SUITE_P(FromTheHostThread, UnloadTest,
                         ::testing::Values("destroy-with-open-stalled", "destroy-with-close-stalled"), NameOf);

// destroy() from inside a callback, then the unload at once. The recognizer
// winds down by itself after such a destroy; the library finishes that
// before it is unloaded.
INSTANTIATE_TEST_SUITE_P(FromInsideACallback, UnloadTest,
                         ::testing::Values("destroy-in-beginning-of-speech", "destroy-in-results"), NameOf);

}  // namespace
