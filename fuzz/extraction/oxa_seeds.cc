// Seeds of oxa_fuzz: initialisation text, message and context as the C interface gets them.
#include <string>

#include "fuzz_support.h"
#include "sample_rules.h"

int main(int argc, char** argv) {
  nerova_fuzz::SeedFolder seeds(argc, argv);
  const std::string zero(1, '\0');
  int n = 0;
  for (const std::string& message : nerova_fuzz::sample_messages()) {
    seeds.add("call-" + std::to_string(n++), "en_US" + zero + message + zero + "{\"app\":\"chat\"}");
  }
  return 0;
}
