// Gives the test process its own XDG_RUNTIME_DIR before the event loop starts.
#ifndef STT_ENGINE_TESTS_RUNTIME_DIR_H
#define STT_ENGINE_TESTS_RUNTIME_DIR_H

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace stt_engine_test {

inline void EnsureRuntimeDir() {
  static const std::string dir = [] {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "stt-engine-test-XXXXXX").string();
    char* made = mkdtemp(pattern.data());
    return made != nullptr ? std::string(made) : std::string();
  }();
  if (!dir.empty()) setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
}

}  // namespace stt_engine_test

#endif  // STT_ENGINE_TESTS_RUNTIME_DIR_H
