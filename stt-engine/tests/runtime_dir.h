// Gives the test process its own XDG_RUNTIME_DIR before the event loop starts.
#ifndef STT_ENGINE_TESTS_RUNTIME_DIR_H
#define STT_ENGINE_TESTS_RUNTIME_DIR_H

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <unistd.h>

namespace stt_engine_test {

// A folder of its own for the process, removed when the process ends.
class RuntimeDir {
 public:
  RuntimeDir() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "stt-engine-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~RuntimeDir() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

inline void EnsureRuntimeDir() {
  static const RuntimeDir dir;
  if (!dir.path().empty()) setenv("XDG_RUNTIME_DIR", dir.path().c_str(), 1);
}

}  // namespace stt_engine_test

#endif  // STT_ENGINE_TESTS_RUNTIME_DIR_H
