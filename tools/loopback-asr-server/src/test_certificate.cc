#include "test_certificate.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern char** environ;

namespace loopback_asr {

// An unopenable file yields an empty string, which a caller cannot tell apart from an empty file.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::string();
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

namespace {

// Runs a program with fixed arguments (no shell); its output is discarded.
bool Run(const std::vector<std::string>& args, std::string* error) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  // posix_spawnp searches PATH for args[0], and the child gets this process's environment and the
  // /dev/null outputs set above.
  int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    *error = "cannot run " + args[0];
    return false;
  }
  int status = 0;
  // Success needs a normal exit with status 0, so a signal or a nonzero status counts as failure.
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    *error = args[0] + " failed";
    return false;
  }
  return true;
}

}  // namespace

std::unique_ptr<TestCertificate> TestCertificate::Create(std::string* error) {
  std::string local;
  if (error == nullptr) error = &local;
  std::string pattern = (std::filesystem::temp_directory_path() / "loopback-asr-XXXXXX").string();
  // mkdtemp rewrites the XXXXXX in place, so it needs a writable, NUL-terminated copy.
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (mkdtemp(buffer.data()) == nullptr) {
    *error = "cannot make a temporary folder";
    return nullptr;
  }
  // folder_ is set before openssl runs, so the early return on failure destroys cert and its
  // destructor removes the folder.
  std::unique_ptr<TestCertificate> cert(new TestCertificate());
  cert->folder_ = buffer.data();
  cert->certPath_ = cert->folder_ + "/server.crt";
  cert->keyPath_ = cert->folder_ + "/server.key";
  if (!Run({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
            "-nodes", "-keyout", cert->keyPath_, "-out", cert->certPath_, "-days", "2", "-subj",
            "/CN=localhost", "-addext", "subjectAltName=IP:127.0.0.1,DNS:localhost"},
           error)) {
    return nullptr;
  }
  return cert;
}

TestCertificate::~TestCertificate() {
  std::error_code ignored;
  // The error_code form keeps the destructor from throwing when removal fails.
  if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
}

}  // namespace loopback_asr
