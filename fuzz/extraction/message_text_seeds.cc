// Seeds of message_text_fuzz: the messages the sample rules find things in.
#include <string>

#include "fuzz_support.h"
#include "sample_rules.h"

int main(int argc, char** argv) {
  nerova_fuzz::SeedFolder seeds(argc, argv);
  int n = 0;
  for (const std::string& message : nerova_fuzz::sample_messages()) {
    seeds.add("message-" + std::to_string(n++), message);
  }
  return 0;
}
