/*
 * Records launch requests in memory and launches nothing. app_control_create allocates a handle,
 * the setters fill its app id and extra-data map, and app_control_send_launch_request copies both
 * into a shared, mutex-guarded list before returning the configured result. The testing functions
 * set that result, read or clear the list, and replay the reply callback of the latest request on
 * temporary handles. A separate atomic counter tracks handles created and not yet destroyed.
 */
#include "app_control.h"

#include <atomic>
#include <mutex>
#include <new>

#include "app_control_testing.h"

struct app_control_s {
  std::string app_id;
  std::map<std::string, std::string> extra_data;
};

namespace {

struct State {
  std::mutex mutex;
  int launch_result = APP_CONTROL_ERROR_NONE;
  std::vector<app_control_testing::Launch> launches;
};

State& TheState() {
  // The State is never deleted, so calls made during static destruction still find it.
  static State* state = new State();
  return *state;
}

std::atomic<int> g_live{0};

}  // namespace

extern "C" int app_control_create(app_control_h* app_control) {
  if (app_control == nullptr) return APP_CONTROL_ERROR_INVALID_PARAMETER;
  *app_control = new (std::nothrow) app_control_s();
  if (*app_control == nullptr) return APP_CONTROL_ERROR_OUT_OF_MEMORY;
  // Only a successful allocation is counted, so LiveCount matches the handles that destroy must
  // later free.
  ++g_live;
  return APP_CONTROL_ERROR_NONE;
}

extern "C" int app_control_destroy(app_control_h app_control) {
  if (app_control == nullptr) return APP_CONTROL_ERROR_INVALID_PARAMETER;
  delete app_control;
  --g_live;
  return APP_CONTROL_ERROR_NONE;
}

extern "C" int app_control_set_app_id(app_control_h app_control, const char* app_id) {
  if (app_control == nullptr) return APP_CONTROL_ERROR_INVALID_PARAMETER;
  // A NULL id sets the id to empty, which app_control_send_launch_request then refuses.
  app_control->app_id = app_id == nullptr ? "" : app_id;
  return APP_CONTROL_ERROR_NONE;
}

extern "C" int app_control_add_extra_data(app_control_h app_control, const char* key,
                                          const char* value) {
  // An empty key is refused; a key already present has its value overwritten by the map assignment
  // below.
  if (app_control == nullptr || key == nullptr || value == nullptr || *key == '\0')
    return APP_CONTROL_ERROR_INVALID_PARAMETER;
  app_control->extra_data[key] = value;
  return APP_CONTROL_ERROR_NONE;
}

extern "C" int app_control_send_launch_request(app_control_h app_control,
                                               app_control_reply_cb callback, void* user_data) {
  if (app_control == nullptr || app_control->app_id.empty())
    return APP_CONTROL_ERROR_INVALID_PARAMETER;
  State& s = TheState();
  std::lock_guard<std::mutex> lock(s.mutex);
  // The request is recorded before the configured result is returned, so refused launches also
  // appear in Launches. The entry holds copies of the id and extra data, so changing or destroying
  // the handle later leaves it intact.
  s.launches.push_back({app_control->app_id, app_control->extra_data, callback, user_data});
  return s.launch_result;
}

namespace app_control_testing {

void SetLaunchResult(int result) {
  State& s = TheState();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.launch_result = result;
}

std::vector<Launch> Launches() {
  State& s = TheState();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.launches;
}

void ReplyToLastLaunch(app_control_result_e result) {
  Launch launch;
  {
    State& s = TheState();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.launches.empty()) return;
    // The last launch is copied under the lock and the callback runs after the lock is released,
    // so a callback that launches again or calls Launches does not block on this mutex.
    launch = s.launches.back();
  }
  if (launch.callback == nullptr) return;
  // Both handles are locals that end when the callback returns. The reply has no id or extra data.
  app_control_s request{launch.app_id, launch.extra_data};
  app_control_s reply{};
  launch.callback(&request, &reply, result, launch.user_data);
}

int LiveCount() { return g_live.load(); }

// g_live is left alone, so LiveCount still counts handles from before the reset.
void Reset() {
  State& s = TheState();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.launch_result = APP_CONTROL_ERROR_NONE;
  s.launches.clear();
}

}  // namespace app_control_testing
