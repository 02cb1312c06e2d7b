// Seeds of message_text_fuzz: the messages the sample rules find things in. Fails when the
// sample rules find nothing in the first message, since the target would then only fuzz the
// tokenizer.
#include <cstdio>
#include <memory>
#include <string>

#include "fuzz_support.h"
#include "sample_rules.h"
#include "TempDir.h"
#include "Token/Token.h"

int main(int argc, char** argv) {
  nerova_fuzz::SeedFolder seeds(argc, argv);
  int n = 0;
  for (const std::string& message : nerova_fuzz::sample_messages()) {
    seeds.add("message-" + std::to_string(n++), message);
  }

  krestal_fixtures::TempDir directory;
  auto recognizer = nerova_fuzz::build_recognizer(
      nerova_fuzz::sample_rules().load(directory), false, true, true);
  auto results = recognizer->recognize(nerova_fuzz::sample_messages()[0], "");
  for (auto& result : results) {
    std::printf("%s\n", result.var ? result.var->jsonize().c_str() : "(no value)");
    delete result.token;
  }
  if (results.empty()) {
    std::fprintf(stderr, "the sample rules find nothing in the first sample message\n");
    return 1;
  }
  return 0;
}
