// Seeds of personal_rules_fuzz: rule files scrambled by the engine's own Encryptor.
#include <memory>
#include <string>

#include "Encryptor.h"
#include "fuzz_support.h"

namespace {

std::string scrambled(const std::string& plain) {
  // Keeps exactly as many bytes of the encrypted block as the plain text has.
  std::unique_ptr<char[]> out(
      Lumivex::Utilities::Encryptor().encrypt(plain.data(), static_cast<unsigned>(plain.size())));
  return std::string(out.get(), plain.size());
}

}  // namespace

int main(int argc, char** argv) {
  nerova_fuzz::SeedFolder seeds(argc, argv);
  // Each line is key TAB value. The next seeds add a byte-order mark, CRLF ends, and lines with
  // two tabs, no tab or an empty key, and the last is left unscrambled.
  seeds.add("normal", scrambled("/gonna/\tgoing to\nwanna/\twant to\n~in'\ting\n/u/\tyou\n"));
  seeds.add("bom-crlf", scrambled("\xEF\xBB\xBF/gonna be/\twill be  \r\n/gonna/\tgoing to\r\n"));
  seeds.add("malformed", scrambled("a\tb\tc\nno tab\n\tempty key\n//\tmarkers only\nok\tOK\n"));
  seeds.add("empty", "");
  return 0;
}
