// What the plug-in's host programs share: checks that count their failures, a text for a list
// of suggestions, a scratch folder, and the plug-in's entry points.
#ifndef LUMIVEX_TESTS_HOST_HOST_CHECKS_H
#define LUMIVEX_TESTS_HOST_HOST_CHECKS_H

#include <stdlib.h>

#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

#include "Lumivex/SmartReplyAPIWrapper.h"

namespace host_checks {

// Failed checks so far; a host exits with 0 only when there are none.
inline int g_failures = 0;

inline void check(bool ok, const std::string& what) {
  if (ok) return;
  ++g_failures;
  std::cerr << "FAIL: " << what << "\n";
}

inline std::string joined(const std::vector<std::string>& texts) {
  std::string out;
  for (const auto& text : texts) out += (out.empty() ? "" : " | ") + text;
  return "[" + out + "]";
}

// A fresh folder under /tmp whose name begins with `prefix`, removed with everything in it.
class ScratchDir {
 public:
  explicit ScratchDir(const std::string& prefix) {
    std::string pattern = "/tmp/" + prefix + "-XXXXXX";
    path_ = mkdtemp(pattern.data()) ? pattern : "";
  }
  ~ScratchDir() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

typedef Lumivex::SmartReplyAPIWrapper Api;
typedef Api* (*CreateFunction)();
typedef void (*DestroyFunction)(Api*);

}  // namespace host_checks

#endif  // LUMIVEX_TESTS_HOST_HOST_CHECKS_H
