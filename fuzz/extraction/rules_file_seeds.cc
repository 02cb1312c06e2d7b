// Seeds of rules_file_fuzz: rules files made by the fixture builder, behind the module byte.
#include <string>

#include "fuzz_support.h"
#include "sample_rules.h"

int main(int argc, char** argv) {
  nerova_fuzz::SeedFolder seeds(argc, argv);
  const std::string sample = nerova_fuzz::sample_rules().serialize();
  seeds.add("sample-all-modules", std::string(1, '\x07') + sample);
  seeds.add("sample-reply-pipeline", std::string(1, '\x06') + sample);
  seeds.add("sample-without-programs", std::string(1, '\x02') + sample);
  krestal_fixtures::RulesFileBuilder bare(1);
  bare.plaintext_pattern("ok", {krestal_fixtures::rule_token("OK", 7, 1)});
  seeds.add("patterns-only", std::string(1, '\x07') + bare.serialize());
  return 0;
}
