// The flat JSON object reader over arbitrary text, then a look-up of a few names in every
// value kind.
#include <cstdint>
#include <string>

#include "forget_log.h"
#include "JsonObjectParser.h"

using Lumivex::Utilities::JsonObjectParser;
using Lumivex::Utilities::JsonReaderException;

namespace {

template <typename Value>
void look_up(const JsonObjectParser& parser, const std::string& name) {
  Value value{};
  try {
    parser.getValue(name, value);
  } catch (const JsonReaderException&) {  // "<name> not found"
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  nerova_fuzz::ForgetLogAtEnd forget_log;
  JsonObjectParser parser;
  try {
    parser.parse(reinterpret_cast<const char*>(data), static_cast<unsigned>(size));
  } catch (const JsonReaderException&) {  // "json parsing error"
  }
  for (const char* name : {"a", "text", "RESPONSE_DATA", "count", ""}) {
    look_up<std::string>(parser, name);
    look_up<int>(parser, name);
    look_up<double>(parser, name);
    look_up<bool>(parser, name);
  }
  return 0;
}
