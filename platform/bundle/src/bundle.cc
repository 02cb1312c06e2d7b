/*
 * Keeps each bundle's string entries in a std::map, so keys are unique and come out in sorted
 * order. An atomic counter tracks bundles created minus freed for the testing view.
 */
#include "bundle.h"

#include <atomic>
#include <map>
#include <new>
#include <string>

#include "bundle_testing.h"

struct _bundle_t {
  std::map<std::string, std::string> entries;
};

namespace {
std::atomic<int> g_live{0};
}

extern "C" bundle* bundle_create(void) {
  bundle* b = new (std::nothrow) _bundle_t();
  if (b != nullptr) ++g_live;
  return b;
}

extern "C" int bundle_free(bundle* b) {
  if (b == nullptr) return BUNDLE_ERROR_INVALID_PARAMETER;
  delete b;
  --g_live;
  return BUNDLE_ERROR_NONE;
}

extern "C" int bundle_add_str(bundle* b, const char* key, const char* str) {
  if (b == nullptr || key == nullptr || str == nullptr) return BUNDLE_ERROR_INVALID_PARAMETER;
  // emplace leaves an existing entry untouched, so the first value stored under a key is kept.
  if (!b->entries.emplace(key, str).second) return BUNDLE_ERROR_KEY_EXISTS;
  return BUNDLE_ERROR_NONE;
}

extern "C" int bundle_get_str(bundle* b, const char* key, char** str) {
  if (b == nullptr || key == nullptr || str == nullptr) return BUNDLE_ERROR_INVALID_PARAMETER;
  auto it = b->entries.find(key);
  if (it == b->entries.end()) return BUNDLE_ERROR_KEY_NOT_AVAILABLE;
  *str = const_cast<char*>(it->second.c_str());
  return BUNDLE_ERROR_NONE;
}

extern "C" int bundle_get_count(bundle* b) {
  return b == nullptr ? 0 : static_cast<int>(b->entries.size());
}

namespace bundle_testing {

std::map<std::string, std::string> Entries(bundle* b) {
  // Returns a copy of the entries; a NULL bundle gives an empty map rather than an error.
  return b == nullptr ? std::map<std::string, std::string>() : b->entries;
}

int LiveCount() { return g_live.load(); }

}  // namespace bundle_testing
