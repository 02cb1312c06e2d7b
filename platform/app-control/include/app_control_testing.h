// Test-only controls and capture of the application launch control stand-in.
#ifndef NEROVA_PLATFORM_APP_CONTROL_TESTING_H
#define NEROVA_PLATFORM_APP_CONTROL_TESTING_H

#include <map>
#include <string>
#include <vector>

#include "app_control.h"

namespace app_control_testing {

struct Launch {
  std::string app_id;
  std::map<std::string, std::string> extra_data;
  app_control_reply_cb callback;
  void* user_data;
};

// Result of app_control_send_launch_request (default 0).
void SetLaunchResult(int result);

// Every launch request, also refused ones.
std::vector<Launch> Launches();

// Calls the reply callback of the last launch request with the given result
// (as the launched application would), with the request and reply both set.
void ReplyToLastLaunch(app_control_result_e result);

// Application controls created and not yet destroyed.
int LiveCount();

void Reset();

}  // namespace app_control_testing

#endif  // NEROVA_PLATFORM_APP_CONTROL_TESTING_H
