// Seeds of package_fuzz: packages whose fields are scrambled by Encryptor (the engine has no
// package writer of its own).
#include <cstdint>
#include <memory>
#include <string>

#include "Encryptor.h"
#include "fuzz_support.h"

namespace {

std::string little_endian(uint64_t value, int width) {
  std::string bytes;
  for (int i = 0; i < width; ++i) bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
  return bytes;
}

std::string scrambled(const std::string& plain) {
  std::unique_ptr<char[]> out(
      Lumivex::Utilities::Encryptor().encrypt(plain.data(), static_cast<unsigned>(plain.size())));
  return std::string(out.get(), plain.size());
}

// One record: name length (4 bytes), name, content length (8 bytes), content.
std::string record(const std::string& name, const std::string& content) {
  return little_endian(name.size(), 4) + scrambled(name) + little_endian(content.size(), 8) +
         scrambled(content);
}

}  // namespace

int main(int argc, char** argv) {
  nerova_fuzz::SeedFolder seeds(argc, argv);
  seeds.add("two-entries", record("greetings.txt", "hello\nhi\n") +
                               record("model.bin", std::string("\x00\x01\x02\xFE", 4)));
  seeds.add("repeated-name", record("a", "first") + record("a", "second") + record("", ""));
  seeds.add("one-entry", record("replies.txt", "ok\nsure\nthanks\n"));
  return 0;
}
