/*
 * Runs the service-app lifecycle on the Ecore main loop and keeps its test-visible state in one
 * process-wide, mutex-guarded State: registered event handlers, a loop-start hook and the
 * lifecycle calls seen. service_app_main checks the callbacks, starts Ecore, records and calls
 * create, and queues a job that runs the hook from inside the loop. It then blocks in the loop
 * until service_app_exit and afterwards records and calls terminate. Handlers are only stored and
 * listed here.
 */
#include "service_app.h"

#include <Ecore.h>

#include <algorithm>
#include <mutex>

#include "service_app_testing.h"

// One is heap-allocated per registration, and its pointer is the opaque handle given back;
// service_app_remove_event_handler or service_app_testing::Reset deletes it.
struct app_event_handler_s {
  app_event_type_e type;
  app_event_cb callback;
  void* user_data;
};

namespace {

struct State {
  std::mutex mutex;
  std::vector<app_event_handler_s*> handlers;
  std::function<void()> loop_start_hook;
  std::vector<std::string> lifecycle;
};

State& TheState() {
  // Allocated once and never deleted, so no destructor runs for it at exit.
  static State* state = new State();
  return *state;
}

void RunLoopStartHook(void*) {
  std::function<void()> hook;
  {
    State& s = TheState();
    std::lock_guard<std::mutex> lock(s.mutex);
    // Swapping takes the hook out, so each SetLoopStartHook fires at most once. The hook runs
    // after the lock is released, so it may call functions here that lock the mutex.
    hook.swap(s.loop_start_hook);
  }
  if (hook) hook();
}

void RecordLifecycle(const char* call) {
  State& s = TheState();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.lifecycle.push_back(call);
}

}  // namespace

extern "C" int service_app_add_event_handler(app_event_handler_h* handler,
                                             app_event_type_e event_type, app_event_cb callback,
                                             void* user_data) {
  if (handler == nullptr || callback == nullptr) return APP_ERROR_INVALID_PARAMETER;
  // Only the six listed event types are accepted; any other value is refused before anything is
  // allocated.
  if (event_type < APP_EVENT_LOW_MEMORY || event_type > APP_EVENT_SUSPENDED_STATE_CHANGED)
    return APP_ERROR_INVALID_PARAMETER;
  State& s = TheState();
  std::lock_guard<std::mutex> lock(s.mutex);
  *handler = new app_event_handler_s{event_type, callback, user_data};
  s.handlers.push_back(*handler);
  return APP_ERROR_NONE;
}

extern "C" int service_app_remove_event_handler(app_event_handler_h handler) {
  State& s = TheState();
  std::lock_guard<std::mutex> lock(s.mutex);
  auto it = std::find(s.handlers.begin(), s.handlers.end(), handler);
  // An unknown or already removed handle is refused, so it is never deleted twice.
  if (it == s.handlers.end()) return APP_ERROR_INVALID_PARAMETER;
  s.handlers.erase(it);
  delete handler;
  return APP_ERROR_NONE;
}

extern "C" int service_app_main(int, char**, service_app_lifecycle_callback_s* callback,
                                void* user_data) {
  if (callback == nullptr || callback->create == nullptr) return APP_ERROR_INVALID_PARAMETER;
  ecore_app_no_system_modules();
  if (ecore_init() <= 0) return APP_ERROR_INVALID_CONTEXT;
  // Recorded before create runs, so a create that answers false still shows as "create", with no
  // "terminate" after it.
  RecordLifecycle("create");
  if (!callback->create(user_data)) {
    ecore_shutdown();
    return APP_ERROR_INVALID_CONTEXT;
  }
  // The job runs once the loop below is running, so the hook can drive the service and end it with
  // service_app_exit.
  ecore_job_add(RunLoopStartHook, nullptr);
  ecore_main_loop_begin();
  // Reached only after the loop has been quit.
  RecordLifecycle("terminate");
  if (callback->terminate != nullptr) callback->terminate(user_data);
  ecore_shutdown();
  return APP_ERROR_NONE;
}

extern "C" void service_app_exit(void) { ecore_main_loop_quit(); }

namespace service_app_testing {

void SetLoopStartHook(std::function<void()> hook) {
  State& s = TheState();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.loop_start_hook = std::move(hook);
}

std::vector<app_event_type_e> EventTypes() {
  State& s = TheState();
  std::lock_guard<std::mutex> lock(s.mutex);
  std::vector<app_event_type_e> types;
  for (auto* h : s.handlers) types.push_back(h->type);
  return types;
}

std::vector<std::string> LifecycleCalls() {
  State& s = TheState();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.lifecycle;
}

void Reset() {
  State& s = TheState();
  std::lock_guard<std::mutex> lock(s.mutex);
  // Handles still held by callers are invalid after this.
  for (auto* h : s.handlers) delete h;
  s.handlers.clear();
  s.loop_start_hook = nullptr;
  s.lifecycle.clear();
}

}  // namespace service_app_testing
