// Seeds of word_list_fuzz: word lists written with StringUtil's text builder.
#include <string>

#include "fuzz_support.h"
#include "StringUtil.h"

using Lumivex::Utilities::StringUtil;

int main(int argc, char** argv) {
  nerova_fuzz::SeedFolder seeds(argc, argv);
  std::string list;
  StringUtil(list) << "greeting\tgood morning\n" << "agree\t/ok/\n" << "\n"
                   << "bye\tsee you ~later\n" << "hi\th\xC3\xA9llo\n";
  seeds.add("phrases", list);
  seeds.add("one", "1\ta");
  return 0;
}
