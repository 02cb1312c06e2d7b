// Seeds of string_util_fuzz: texts built with StringUtil's own text builder.
#include <string>

#include "fuzz_support.h"
#include "StringUtil.h"

using Lumivex::Utilities::StringUtil;

int main(int argc, char** argv) {
  nerova_fuzz::SeedFolder seeds(argc, argv);
  std::string words;
  StringUtil(words) << "Caf\xC3\xA9 at " << "10:30, ok? \xF0\x9F\x98\x80 not now";
  seeds.add("words", words);
  std::string number;
  StringUtil::append(number, 3.25, 0, 2);
  StringUtil(number) << "kg and more";
  seeds.add("number", number);
  seeds.add("cut-character", std::string("hello \xE2\x82", 8));
  return 0;
}
