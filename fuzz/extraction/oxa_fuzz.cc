// The extraction C interface over arbitrary texts: initialisation text, message and context,
// separated by zero bytes, each in a block of exactly its size.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz_support.h"
#include "OXA/oxa.h"
#include "text_to_json_testing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  nerova_fuzz::InputReader input(data, size);
  const std::string init = input.until(0);
  const std::string text = input.until(0);
  const std::string context(reinterpret_cast<const char*>(input.rest()), input.remaining());
  nerova_fuzz::ExactText init_text(reinterpret_cast<const uint8_t*>(init.data()), init.size());
  nerova_fuzz::ExactText message(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  nerova_fuzz::ExactText context_text(reinterpret_cast<const uint8_t*>(context.data()),
                                      context.size());

  text_to_json_testing::Reset();  // the stand-in keeps every call otherwise
  OXA_free_string(OXA_init(init_text.get()));
  char* answer = OXA_recognize_from_text(message.get(), context_text.get());
  if (answer == nullptr) std::abort();
  OXA_free_string(answer);
  OXA_free_string(OXA_recognize_from_featuredoc());
  OXA_release();
  return 0;
}
