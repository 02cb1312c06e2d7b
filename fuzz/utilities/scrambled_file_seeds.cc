// Seeds of scrambled_file_fuzz: resource texts scrambled by Encryptor, and one left plain.
#include <memory>
#include <string>

#include "Encryptor.h"
#include "fuzz_support.h"

namespace {

std::string scrambled(const std::string& plain) {
  std::unique_ptr<char[]> out(
      Lumivex::Utilities::Encryptor().encrypt(plain.data(), static_cast<unsigned>(plain.size())));
  return std::string(out.get(), plain.size());
}

}  // namespace

int main(int argc, char** argv) {
  nerova_fuzz::SeedFolder seeds(argc, argv);
  const std::string words = "\xEF\xBB\xBFhello\nthanks a lot  \r\n\nsee you\tlater\ncaf\xC3\xA9\n";
  seeds.add("words.enc", scrambled(words));
  seeds.add("words.txt", words);
  seeds.add("no-final-line-feed.enc", scrambled("one\ntwo"));
  return 0;
}
