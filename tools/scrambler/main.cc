// scrambler: makes and reads the smart-reply engine's scrambled data files.
//
//   scrambler [--key-file PATH] encrypt IN OUT       scramble a file
//   scrambler [--key-file PATH] decrypt IN OUT       unscramble a file
//   scrambler pack OUT [NAME=]FILE...                write a package (an entry is
//                                                    named after its file unless
//                                                    NAME= is given)
//   scrambler list PACKAGE                           print entry names and sizes
//
// Without --key-file the engine's built-in key is used; with it, the key is
// the file's first line. Packages always use the built-in key, as the engine
// reads them with it. The key is never printed. A file (or entry name) that
// holds the byte 0xFF is refused: it would unscramble with 0x00 in its place.
// The exit status is 0 on success, 1 on a failure and 2 on a usage error.
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "Encryptor.h"
#include "LumivexLog.h"
#include "Packer.h"
#include "package_writer.h"

namespace {

using Lumivex::Utilities::Encryptor;
using Lumivex::Utilities::FileContent;

const char kUsage[] =
    "usage: scrambler [--key-file PATH] encrypt IN OUT\n"
    "       scrambler [--key-file PATH] decrypt IN OUT\n"
    "       scrambler pack OUT [NAME=]FILE...\n"
    "       scrambler list PACKAGE\n";

std::optional<std::string> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in.is_open()) return std::nullopt;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return bytes;
}

bool writeFile(const std::string& path, const char* data, size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(data, static_cast<std::streamsize>(size));
  out.close();
  return !out.fail();
}

// The scrambler works modulo 255: a byte 0xFF comes back as 0x00, so a file
// holding one cannot be shipped as it is.
bool restorable(const std::string& bytes, const std::string& path) {
  if (bytes.find('\xFF') == std::string::npos) return true;
  std::cerr << "scrambler: " << path << " holds the byte 0xFF, which unscrambles as 0x00\n";
  return false;
}

int encrypt(const Encryptor& encryptor, const std::string& in, const std::string& out) {
  const std::optional<std::string> plain = readFile(in);
  if (plain && !restorable(*plain, in)) return 1;
  if (!encryptor.encrypt(in, out)) {
    std::cerr << "scrambler: cannot scramble " << in << " into " << out << "\n";
    return 1;
  }
  return 0;
}

int decrypt(const Encryptor& encryptor, const std::string& in, const std::string& out) {
  const FileContent content = encryptor.decryptFile(in);
  if (!content.buffer) {
    std::cerr << "scrambler: cannot read " << in << "\n";
    return 1;
  }
  if (!writeFile(out, content.buffer.get(), content.size)) {
    std::cerr << "scrambler: cannot write " << out << "\n";
    return 1;
  }
  return 0;
}

int pack(const Encryptor& encryptor, const std::string& out,
         const std::vector<std::string>& inputs) {
  scrambler::PackageWriter writer(out, encryptor);
  if (!writer.isOpen()) {
    std::cerr << "scrambler: cannot create " << out << "\n";
    return 1;
  }
  for (const std::string& input : inputs) {
    const size_t equals = input.find('=');
    const std::string path = equals == std::string::npos ? input : input.substr(equals + 1);
    std::string name = equals == std::string::npos ? input : input.substr(0, equals);
    if (equals == std::string::npos) {
      const size_t slash = name.find_last_of('/');
      if (slash != std::string::npos) name = name.substr(slash + 1);
    }
    const std::optional<std::string> content = readFile(path);
    if (!content) {
      std::cerr << "scrambler: cannot read " << path << "\n";
      return 1;
    }
    if (!restorable(name, "the name " + name) || !restorable(*content, path)) return 1;
    if (!writer.add(name, *content)) {
      std::cerr << "scrambler: cannot add " << path << " as '" << name << "'\n";
      return 1;
    }
  }
  if (!writer.close()) {
    std::cerr << "scrambler: cannot write " << out << "\n";
    return 1;
  }
  return 0;
}

int list(const std::string& package) {
  Lumivex::Utilities::Packer packer;
  if (!packer.load(package)) {
    std::cerr << "scrambler: cannot read package " << package << "\n";
    return 1;
  }
  for (const auto& entry : packer.all()) std::cout << entry.first << "\t" << entry.second.size << "\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::optional<std::string> key;
  if (args.size() >= 2 && args[0] == "--key-file") {
    std::ifstream keyFile(args[1]);
    std::string line;
    if (!keyFile.is_open() || !std::getline(keyFile, line) || line.empty()) {
      std::cerr << "scrambler: cannot read a key from " << args[1] << "\n";
      return 2;
    }
    key = line;
    args.erase(args.begin(), args.begin() + 2);
  }
  const Encryptor encryptor = key ? Encryptor(*key) : Encryptor();
  // The engine's error lines go to the log service; the tool reports its own.
  Lumivex::setLogLevel(static_cast<Lumivex::LogType>(Lumivex::LogError + 1));

  const std::string command = args.empty() ? "" : args[0];
  if (command == "encrypt" && args.size() == 3) return encrypt(encryptor, args[1], args[2]);
  if (command == "decrypt" && args.size() == 3) return decrypt(encryptor, args[1], args[2]);
  // The engine reads packages with its built-in key only.
  if (command == "pack" && args.size() >= 3 && !key) {
    return pack(encryptor, args[1], std::vector<std::string>(args.begin() + 2, args.end()));
  }
  if (command == "list" && args.size() == 2 && !key) return list(args[1]);
  std::cerr << kUsage;
  return 2;
}
