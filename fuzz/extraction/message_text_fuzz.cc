// The extraction recognizer over arbitrary message text, with the sample rules and the reply
// engine's pipeline (tokenizer, emoticons, cascades, value programs).
#include <cstdint>
#include <memory>
#include <string>

#include "fuzz_support.h"
#include "sample_rules.h"

namespace {

struct Engine {
  Engine() {
    rules_file = directory.write_file("rules.pb", nerova_fuzz::sample_rules().serialize());
    recognizer = nerova_fuzz::build_recognizer(
        std::make_shared<qzu::vrmal::oxa::RulesData>(rules_file), false, true, true);
  }
  krestal_fixtures::TempDir directory;
  std::string rules_file;
  std::shared_ptr<nerova_fuzz::SampleRecognizer> recognizer;
};

Engine& engine() {
  static Engine* shared = new Engine();  // kept until exit: the fuzzer never returns
  return *shared;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  engine();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  nerova_fuzz::recognize_and_release(*engine().recognizer,
                                     std::string(reinterpret_cast<const char*>(data), size));
  return 0;
}
