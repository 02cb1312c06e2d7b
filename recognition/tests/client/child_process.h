// Runs a host program as a child process with a deadline, so that a crash,
// a sanitizer report or a hang at exit fails a test instead of ending the
// test program.
#ifndef ZR9ASR_TESTS_CLIENT_CHILD_PROCESS_H
#define ZR9ASR_TESTS_CLIENT_CHILD_PROCESS_H

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern char** environ;

struct ChildResult {
  bool finished = false;  // false: killed at the deadline (or never started)
  int status = 0;         // as waitpid reports it
  std::string output;     // what the child wrote to stdout and stderr (its tail)

  bool ExitedCleanly() const { return finished && WIFEXITED(status) && WEXITSTATUS(status) == 0; }
  std::string Describe() const {
    std::string what;
    if (!finished) {
      what = "did not end before the deadline";
    } else if (WIFSIGNALED(status)) {
      what = std::string("killed by signal ") + strsignal(WTERMSIG(status));
    } else {
      what = "exit status " + std::to_string(WEXITSTATUS(status));
    }
    return what + "\n" + output;
  }
};

struct ChildOptions {
  std::chrono::milliseconds deadline = std::chrono::seconds(60);
  // False: LeakSanitizer stays off in the child (a host whose unloaded
  // libraries leave process-lifetime state unreachable).
  bool detectLeaks = true;
};

// The test's environment, with leak detection turned off when asked.
inline std::vector<std::string> ChildEnvironment(const ChildOptions& options) {
  std::vector<std::string> environment;
  bool hasAsanOptions = false;
  for (char** e = environ; *e != nullptr; ++e) {
    std::string entry = *e;
    if (!options.detectLeaks && entry.rfind("ASAN_OPTIONS=", 0) == 0) {
      entry += ":detect_leaks=0";
      hasAsanOptions = true;
    }
    environment.push_back(entry);
  }
  if (!options.detectLeaks && !hasAsanOptions) environment.push_back("ASAN_OPTIONS=detect_leaks=0");
  return environment;
}

// Runs `argv` (argv[0] is the program's path), its stdout and stderr in a
// temporary file; kills it at the deadline.
inline ChildResult RunChild(const std::vector<std::string>& argv, const ChildOptions& options = {}) {
  ChildResult result;
  char logPath[] = "/tmp/zr9asr-child-XXXXXX";
  const int logFd = mkstemp(logPath);
  if (logFd < 0) {
    result.output = "mkstemp failed";
    return result;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, logFd, STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, logFd, STDERR_FILENO);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  std::vector<std::string> environment = ChildEnvironment(options);
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(logFd);
  if (spawned != 0) {
    unlink(logPath);
    result.output = std::string("posix_spawn failed: ") + std::strerror(spawned);
    return result;
  }
  // Waits for the child's end with a deadline.
  result.finished = true;
  const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  if (pidfd >= 0) {
    pollfd ready{pidfd, POLLIN, 0};
    if (poll(&ready, 1, static_cast<int>(options.deadline.count())) == 0) {
      result.finished = false;
      kill(pid, SIGKILL);
    }
    close(pidfd);
  }
  waitpid(pid, &result.status, 0);
  std::ifstream log(logPath);
  std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
  unlink(logPath);
  const size_t keep = 6000;
  result.output = text.size() > keep ? text.substr(text.size() - keep) : text;
  return result;
}

#endif  // ZR9ASR_TESTS_CLIENT_CHILD_PROCESS_H
