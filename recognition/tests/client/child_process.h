// Runs a host program as a child process with a deadline, so that a crash,
// a sanitizer report or a hang at exit fails a test instead of ending the
// test program.
#ifndef ZR9ASR_TESTS_CLIENT_CHILD_PROCESS_H
#define ZR9ASR_TESTS_CLIENT_CHILD_PROCESS_H

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

struct ChildResult {
  bool finished = false;  // false: killed at the deadline
  int status = 0;         // as waitpid reports it
  std::string output;     // what the child wrote to stderr (its tail)

  bool ExitedCleanly() const { return finished && WIFEXITED(status) && WEXITSTATUS(status) == 0; }
  std::string Describe() const {
    std::string what;
    if (!finished) {
      what = "did not end before the deadline";
    } else if (WIFSIGNALED(status)) {
      what = "killed by signal " + std::to_string(WTERMSIG(status));
    } else {
      what = "exit status " + std::to_string(WEXITSTATUS(status));
    }
    return what + "\n" + output;
  }
};

// Runs `argv` (argv[0] is the program's path) with the test's environment,
// its stderr in a temporary file; kills it at `deadline`.
inline ChildResult RunChild(const std::vector<std::string>& argv,
                            std::chrono::milliseconds deadline = std::chrono::seconds(60)) {
  ChildResult result;
  char errPath[] = "/tmp/zr9asr-child-XXXXXX";
  const int errFd = mkstemp(errPath);
  if (errFd < 0) {
    result.output = "mkstemp failed";
    return result;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, errFd, 2);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(errFd);
  if (spawned != 0) {
    unlink(errPath);
    result.output = "posix_spawn failed";
    return result;
  }
  const auto end = std::chrono::steady_clock::now() + deadline;
  for (;;) {
    const pid_t done = waitpid(pid, &result.status, WNOHANG);
    if (done == pid) {
      result.finished = true;
      break;
    }
    if (std::chrono::steady_clock::now() >= end) {
      kill(pid, SIGKILL);
      waitpid(pid, &result.status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  std::ifstream err(errPath);
  std::string text((std::istreambuf_iterator<char>(err)), std::istreambuf_iterator<char>());
  unlink(errPath);
  const size_t keep = 6000;
  result.output = text.size() > keep ? text.substr(text.size() - keep) : text;
  return result;
}

#endif  // ZR9ASR_TESTS_CLIENT_CHILD_PROCESS_H
