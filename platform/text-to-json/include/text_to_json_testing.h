// Test-only view of the text-to-JSON stand-in: scripted results and captured calls.
#ifndef NEROVA_PLATFORM_TEXT_TO_JSON_TESTING_H
#define NEROVA_PLATFORM_TEXT_TO_JSON_TESTING_H

#include <string>
#include <utility>
#include <vector>

namespace text_to_json_testing {

// What the next init calls return (empty: success).
void SetInitResult(const std::string& result);
// What recgnize returns from now on.
void SetAnswer(const std::string& answer);
// When not empty, recgnize throws std::runtime_error with this text.
void SetRecognizeFailure(const std::string& message);

// Instances alive now, the most alive at once since the last Reset(), and made since then.
int LiveInstances();
int PeakLiveInstances();
int ConstructedInstances();
// Every init text and every (text, context) pair passed since the last Reset(), in call order.
std::vector<std::string> InitTexts();
std::vector<std::pair<std::string, std::string>> RecognizeCalls();

// Forgets scripts and captures (not the count of live instances).
void Reset();

}  // namespace text_to_json_testing

#endif  // NEROVA_PLATFORM_TEXT_TO_JSON_TESTING_H
