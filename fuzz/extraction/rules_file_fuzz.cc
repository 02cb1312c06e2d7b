// A rules file from arbitrary bytes: loaded, converted into the engine's structures, built into
// the reply engine's pipeline and run over a few messages. The first input byte chooses the
// optional modules (bit 0 the shaper, bit 1 emoticons, bit 2 the value programs); the rest is
// the file. Failures the engine reports as std::runtime_error (a file it cannot parse, a broken
// invariant, a value program that fails) are expected; anything else is a fault.
#include <cstdint>
#include <stdexcept>
#include <string>

#include "DataReaders/RulesData.h"
#include "fuzz_support.h"
#include "sample_rules.h"

namespace {

nerova_fuzz::InputFile& input() {
  static nerova_fuzz::InputFile file;
  return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t modules = data[0];
  const std::string& path = input().write(data + 1, size - 1);
  try {
    auto rules = std::make_shared<qzu::vrmal::oxa::RulesData>(path);
    rules->get_plain_mappings();
    rules->get_regexp_mappings();
    rules->get_transducers();
    rules->get_rpn_programs();
    rules->get_debugging_string_representation_mapper();
    auto recognizer =
        nerova_fuzz::build_recognizer(rules, modules & 1, modules & 2, modules & 4);
    for (const std::string& message : nerova_fuzz::sample_messages()) {
      nerova_fuzz::recognize_and_release(*recognizer, message);
    }
  } catch (const std::runtime_error&) {
  }
  return 0;
}
