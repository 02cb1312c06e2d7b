/*
 * Hands out empty connection handles and answers proxy lookups from a process-wide, mutex-guarded
 * state that the testing functions set: a forced result for connection_create and an optional
 * proxy text. connection_create returns the forced result before allocating, so no handle is
 * counted in that case. connection_get_proxy checks its arguments, then either copies the stored
 * text with strdup or reports no proxy as a NULL pointer with success. The live-handle counter is
 * kept apart from the state, so Reset does not clear it.
 */
#include "connection.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

#include "connection_testing.h"

struct connection_s {
  // The handle carries no data; only its address is used.
  int unused = 0;
};

namespace {

struct State {
  std::mutex mutex;
  int create_result = CONNECTION_ERROR_NONE;
  std::optional<std::string> proxy;
};

State& TheState() {
  static State* state = new State();
  return *state;
}

std::atomic<int> g_live{0};

}  // namespace

extern "C" int connection_create(connection_h* connection) {
  if (connection == nullptr) return CONNECTION_ERROR_INVALID_PARAMETER;
  {
    State& s = TheState();
    std::lock_guard<std::mutex> lock(s.mutex);
    // With a forced non-zero result, *connection is left untouched.
    if (s.create_result != CONNECTION_ERROR_NONE) return s.create_result;
  }
  *connection = new (std::nothrow) connection_s();
  if (*connection == nullptr) return CONNECTION_ERROR_OUT_OF_MEMORY;
  ++g_live;
  return CONNECTION_ERROR_NONE;
}

extern "C" int connection_destroy(connection_h connection) {
  if (connection == nullptr) return CONNECTION_ERROR_INVALID_PARAMETER;
  delete connection;
  --g_live;
  return CONNECTION_ERROR_NONE;
}

extern "C" int connection_get_proxy(connection_h connection,
                                    connection_address_family_e address_family, char** proxy) {
  if (connection == nullptr || proxy == nullptr) return CONNECTION_ERROR_INVALID_PARAMETER;
  // Both families read the same proxy text; any other value is refused.
  if (address_family != CONNECTION_ADDRESS_FAMILY_IPV4 &&
      address_family != CONNECTION_ADDRESS_FAMILY_IPV6)
    return CONNECTION_ERROR_INVALID_PARAMETER;
  State& s = TheState();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (!s.proxy) {
    *proxy = nullptr;
    return CONNECTION_ERROR_NONE;
  }
  *proxy = strdup(s.proxy->c_str());
  return *proxy == nullptr ? CONNECTION_ERROR_OUT_OF_MEMORY : CONNECTION_ERROR_NONE;
}

namespace connection_testing {

void SetCreateResult(int result) {
  State& s = TheState();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.create_result = result;
}

void SetProxy(std::optional<std::string> proxy) {
  State& s = TheState();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.proxy = std::move(proxy);
}

int LiveCount() { return g_live.load(); }

void Reset() {
  State& s = TheState();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.create_result = CONNECTION_ERROR_NONE;
  s.proxy.reset();
}

}  // namespace connection_testing
