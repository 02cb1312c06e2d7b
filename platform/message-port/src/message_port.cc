/*
 * Answers port checks and records sent messages from one mutex-guarded state that the testing
 * functions configure and read. A check counts itself, then returns the forced result or reports
 * the configured existence. A send records the target and a copy of the bundle's entries before
 * returning the forced send result. Neither call consults the other, so a send goes through
 * whether or not a check came first.
 */
#include "message_port.h"

#include <mutex>

#include "bundle_testing.h"
#include "message_port_testing.h"

namespace {

struct State {
  std::mutex mutex;
  bool exists = false;
  int check_result = MESSAGE_PORT_ERROR_NONE;
  int send_result = MESSAGE_PORT_ERROR_NONE;
  int checks = 0;
  std::vector<message_port_testing::Message> sent;
};

State& TheState() {
  static State* state = new State();
  return *state;
}

}  // namespace

extern "C" int message_port_check_remote_port(const char* remote_app_id, const char* remote_port,
                                              bool* exist) {
  if (remote_app_id == nullptr || remote_port == nullptr || exist == nullptr)
    return MESSAGE_PORT_ERROR_INVALID_PARAMETER;
  State& s = TheState();
  std::lock_guard<std::mutex> lock(s.mutex);
  // The count is taken before the forced result is applied, so failed checks count too; calls
  // refused for NULL arguments do not.
  ++s.checks;
  // On a forced failure, *exist is left as the caller set it.
  if (s.check_result != MESSAGE_PORT_ERROR_NONE) return s.check_result;
  *exist = s.exists;
  return MESSAGE_PORT_ERROR_NONE;
}

extern "C" int message_port_send_message(const char* remote_app_id, const char* remote_port,
                                         bundle* message) {
  if (remote_app_id == nullptr || remote_port == nullptr || message == nullptr)
    return MESSAGE_PORT_ERROR_INVALID_PARAMETER;
  State& s = TheState();
  std::lock_guard<std::mutex> lock(s.mutex);
  // The entries are copied now, so the caller may change or free the bundle afterwards without
  // altering the record.
  s.sent.push_back({remote_app_id, remote_port, bundle_testing::Entries(message)});
  return s.send_result;
}

namespace message_port_testing {

void SetRemotePortExists(bool exists) {
  State& s = TheState();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.exists = exists;
}

void SetCheckResult(int result) {
  State& s = TheState();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.check_result = result;
}

void SetSendResult(int result) {
  State& s = TheState();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.send_result = result;
}

std::vector<Message> Sent() {
  State& s = TheState();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.sent;
}

int CheckCount() {
  State& s = TheState();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.checks;
}

// Every field returns to its default, including the check counter.
void Reset() {
  State& s = TheState();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.exists = false;
  s.check_result = MESSAGE_PORT_ERROR_NONE;
  s.send_result = MESSAGE_PORT_ERROR_NONE;
  s.checks = 0;
  s.sent.clear();
}

}  // namespace message_port_testing
