// Test-only controls of the service-application framework stand-in.
#ifndef NEROVA_PLATFORM_SERVICE_APP_TESTING_H
#define NEROVA_PLATFORM_SERVICE_APP_TESTING_H

#include <functional>
#include <string>
#include <vector>

#include "service_app.h"

namespace service_app_testing {

// Called once on the main-loop thread as soon as the next service_app_main
// has entered its loop (after create). Tests and demo hosts drive the service
// from there and end it with service_app_exit.
void SetLoopStartHook(std::function<void()> hook);

// Event types of the handlers currently registered, in registration order.
std::vector<app_event_type_e> EventTypes();

// Lifecycle calls seen, in order: "create", "terminate".
std::vector<std::string> LifecycleCalls();

void Reset();

}  // namespace service_app_testing

#endif  // NEROVA_PLATFORM_SERVICE_APP_TESTING_H
