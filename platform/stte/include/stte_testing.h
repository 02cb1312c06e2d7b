// Test-only view of the speech-to-text engine framework stand-in: the engine's
// registered callbacks and everything the engine sent.
#ifndef NEROVA_PLATFORM_STTE_TESTING_H
#define NEROVA_PLATFORM_STTE_TESTING_H

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "stte.h"

namespace stte_testing {

struct WordTiming {
  int index;
  int event;
  std::string word;
  long start;
  long end;
};

struct Result {
  int event;
  std::string type;
  std::vector<std::string> texts;  // the first `count` texts
  int count;
  bool message_is_null;
  bool has_time_info;
  std::string time_info;  // the result-time text as received
  void* user_data;
  // When the time info was handed back to the engine at once (the default):
  // what foreach_result_time returned and the words it reported.
  int time_info_result;
  std::vector<WordTiming> words;
};

struct SpeechStatus {
  int status;
  void* user_data;
};

struct Error {
  int error;
  std::string message;
};

// The table registered by the last successful stte_main, or null.
const stte_request_callback_s* Engine();
stte_private_data_set_cb PrivateDataSetCallback();
stte_private_data_requested_cb PrivateDataRequestedCallback();

// Result of the next stte_main calls (default 0). A failing stte_main
// registers nothing.
void SetMainResult(int result);

// Whether stte_send_result hands a time info back to the engine's
// foreach_result_time at once (default true). When off, or when no engine is
// registered, the texts are kept for TakeKeptTimeInfo (Reset frees them).
void SetHandBackTimeInfo(bool on);
std::vector<void*> TakeKeptTimeInfo();

std::vector<Result> Results();
std::vector<SpeechStatus> SpeechStatuses();
std::vector<Error> Errors();

// Waits until `done` holds, re-checking after every send of the engine;
// false when the timeout passed first.
bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);

// Called after every recorded send, on the sending thread.
void SetObserver(std::function<void()> observer);

// Forgets what was sent and the registrations, back to the defaults.
void Reset();

}  // namespace stte_testing

#endif  // NEROVA_PLATFORM_STTE_TESTING_H
