// Test-only controls and capture of the message-port stand-in.
#ifndef NEROVA_PLATFORM_MESSAGE_PORT_TESTING_H
#define NEROVA_PLATFORM_MESSAGE_PORT_TESTING_H

#include <map>
#include <string>
#include <vector>

namespace message_port_testing {

struct Message {
  std::string app_id;
  std::string port;
  std::map<std::string, std::string> entries;  // the bundle's string entries at send time
};

// Whether a checked remote port exists (default false) and the results of the
// two calls (default 0).
void SetRemotePortExists(bool exists);
void SetCheckResult(int result);
void SetSendResult(int result);

// Every message sent, also those whose send was given a failing result.
std::vector<Message> Sent();
int CheckCount();

// Back to the defaults, with nothing recorded.
void Reset();

}  // namespace message_port_testing

#endif  // NEROVA_PLATFORM_MESSAGE_PORT_TESTING_H
