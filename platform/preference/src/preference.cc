/*
 * Keeps preferences in a mutex-guarded map of current values plus an ordered log of every write,
 * so tests see both the latest value per key and the sequence of writes.
 */
#include "preference.h"

#include <mutex>

#include "preference_testing.h"

namespace {

struct Store {
  std::mutex mutex;
  std::map<std::string, std::string> values;
  std::vector<std::pair<std::string, std::string>> writes;
};

Store& TheStore() {
  static Store* store = new Store();  // never destroyed: threads may write at exit
  return *store;
}

}  // namespace

extern "C" int preference_set_string(const char* key, const char* value) {
  if (key == nullptr || value == nullptr) return PREFERENCE_ERROR_INVALID_PARAMETER;
  Store& store = TheStore();
  std::lock_guard<std::mutex> lock(store.mutex);
  // Writing a key again replaces its value but adds another log entry. For example, setting a=1
  // and then a=2 gives Values {a:2} and Writes [(a,1),(a,2)].
  store.values[key] = value;
  store.writes.emplace_back(key, value);
  return PREFERENCE_ERROR_NONE;
}

namespace preference_testing {

std::map<std::string, std::string> Values() {
  Store& store = TheStore();
  std::lock_guard<std::mutex> lock(store.mutex);
  return store.values;
}

std::vector<std::pair<std::string, std::string>> Writes() {
  Store& store = TheStore();
  std::lock_guard<std::mutex> lock(store.mutex);
  return store.writes;
}

// Values and log are cleared together.
void Clear() {
  Store& store = TheStore();
  std::lock_guard<std::mutex> lock(store.mutex);
  store.values.clear();
  store.writes.clear();
}

}  // namespace preference_testing
