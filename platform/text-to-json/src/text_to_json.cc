#include "text_to_json.h"

#include <mutex>
#include <stdexcept>

#include "text_to_json_testing.h"

namespace {

// answer_set lets a test script an empty answer; without it, an empty answer could not be told
// from no script and would fall back to echoing the text.
struct Script {
  std::mutex mutex;
  std::string init_result;
  bool answer_set = false;
  std::string answer;
  std::string failure;
  int live = 0;
  int peak_live = 0;
  int constructed = 0;
  std::vector<std::string> init_texts;
  std::vector<std::pair<std::string, std::string>> recognize_calls;
};

// Built on first use, so an instance constructed during static initialisation still finds the
// record.
Script& TheScript() {
  static Script* script = new Script();  // never destroyed: instances may die at exit
  return *script;
}

}  // namespace

namespace qzu {
namespace vrmal {
namespace oxa {

TextToJsonOXA::TextToJsonOXA() {
  Script& s = TheScript();
  std::lock_guard<std::mutex> lock(s.mutex);
  ++s.live;
  // Peak only rises here: with peak 2, a third live instance raises it to 3, and destroying one
  // leaves it at 3.
  if (s.live > s.peak_live) s.peak_live = s.live;
  ++s.constructed;
}

TextToJsonOXA::~TextToJsonOXA() {
  Script& s = TheScript();
  std::lock_guard<std::mutex> lock(s.mutex);
  --s.live;
}

std::string TextToJsonOXA::init(std::string init_text) {
  Script& s = TheScript();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.init_texts.push_back(init_text);
  return s.init_result;
}

// The call is recorded before the failure check, so a throwing call still appears in
// RecognizeCalls. A scripted failure wins over a scripted answer; unscripted, the text "hi" yields
// {"text":"hi"}.
std::string TextToJsonOXA::recgnize(const std::string& text, std::string context) {
  Script& s = TheScript();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.recognize_calls.emplace_back(text, context);
  if (!s.failure.empty()) throw std::runtime_error(s.failure);
  if (s.answer_set) return s.answer;
  return "{\"text\":\"" + text + "\"}";
}

}  // namespace oxa
}  // namespace vrmal
}  // namespace qzu

namespace text_to_json_testing {

void SetInitResult(const std::string& result) {
  Script& s = TheScript();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.init_result = result;
}

void SetAnswer(const std::string& answer) {
  Script& s = TheScript();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.answer = answer;
  s.answer_set = true;
}

void SetRecognizeFailure(const std::string& message) {
  Script& s = TheScript();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.failure = message;
}

int LiveInstances() {
  Script& s = TheScript();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.live;
}

int PeakLiveInstances() {
  Script& s = TheScript();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.peak_live;
}

int ConstructedInstances() {
  Script& s = TheScript();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.constructed;
}

std::vector<std::string> InitTexts() {
  Script& s = TheScript();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.init_texts;
}

std::vector<std::pair<std::string, std::string>> RecognizeCalls() {
  Script& s = TheScript();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.recognize_calls;
}

void Reset() {
  Script& s = TheScript();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.init_result.clear();
  s.answer_set = false;
  s.answer.clear();
  s.failure.clear();
  s.constructed = 0;
  // The peak restarts from the current live count, not zero, so instances still alive across Reset
  // stay counted in the new peak.
  s.peak_live = s.live;
  s.init_texts.clear();
  s.recognize_calls.clear();
}

}  // namespace text_to_json_testing
