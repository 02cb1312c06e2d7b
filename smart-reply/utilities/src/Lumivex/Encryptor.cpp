#include "Encryptor.h"

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

#include "LumivexLog.h"

namespace Lumivex {
namespace Utilities {

// 94 printable ASCII characters, each once.
const char Encryptor::kDefaultKey[] =
    R"key(N^]2zvk}$&T:=8?|43dmZeU/a.@[YWV7#BAu<;q(pLM'!0jh*)I96%lJPtRDcnS,iHK~gwXb{FQ`>\O1+"xofr_sy5-EGC)key";

namespace {

// Reads a whole file in binary mode; false when it cannot be opened.
bool readWholeFile(const std::string& path, std::vector<char>& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in.is_open()) return false;
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  in.seekg(0, std::ios::beg);
  bytes.clear();
  if (size > 0) {
    bytes.resize(static_cast<size_t>(size));
    in.read(bytes.data(), size);
    // A read cut short keeps only what was read.
    bytes.resize(static_cast<size_t>(in.gcount()));
  }
  return true;
}

}  // namespace

FileContent::FileContent(char* data, unsigned size)
    : buffer(data, lumivex_array_deleter<char>()), size(size) {}

void FileContent::assign(char* data, unsigned newSize) {
  buffer.reset(data, lumivex_array_deleter<char>());
  size = newSize;
}

Encryptor::Encryptor() : mode(kKeyedMode), shift(0), key(kDefaultKey) {}

Encryptor::Encryptor(std::string key) : mode(kKeyedMode), shift(0), key(std::move(key)) {}

Encryptor::Encryptor(int shiftValue) : mode(kShiftMode), shift(shiftValue & 0xFF) {
  if (shift == 255) shift = 0;
}

int Encryptor::safeAdd(char c, int k) const {
  const unsigned value = static_cast<unsigned char>(c);
  return static_cast<int>((value + static_cast<unsigned>(k) + 255u) % 255u);
}

char* Encryptor::transform(const char* data, unsigned length, int direction) const {
  if (mode == kKeyedMode && key.empty() && length > 0) {
    throw std::out_of_range("Encryptor: empty key");
  }
  char* out = new char[static_cast<size_t>(length) + 1];
  const size_t keyLength = key.size();
  size_t keyPosition = 0;
  for (unsigned i = 0; i < length; ++i) {
    int k = shift;
    if (mode == kKeyedMode) {
      k = static_cast<unsigned char>(key[keyPosition]);
      if (++keyPosition == keyLength) keyPosition = 0;
    }
    // (byte + k) mod 255 for k in -255..255, without a division.
    unsigned sum = static_cast<unsigned char>(data[i]) + static_cast<unsigned>(direction * k) + 255u;
    while (sum >= 255u) sum -= 255u;
    out[i] = static_cast<char>(sum);
  }
  out[length] = '\0';
  return out;
}

char* Encryptor::encrypt(const char* data, unsigned length) const {
  return transform(data, length, +1);
}

char* Encryptor::decrypt(const char* data, unsigned length) const {
  return transform(data, length, -1);
}

std::string Encryptor::encrypt(const std::string& text) const {
  std::unique_ptr<char[]> out(encrypt(text.data(), static_cast<unsigned>(text.size())));
  return std::string(out.get());
}

std::string Encryptor::decrypt(const std::string& text) const {
  std::unique_ptr<char[]> out(decrypt(text.data(), static_cast<unsigned>(text.size())));
  return std::string(out.get());
}

bool Encryptor::encrypt(const std::string& inputPath, const std::string& outputPath) const {
  std::vector<char> bytes;
  if (!readWholeFile(inputPath, bytes)) {
    lumivex_print_log(LogError, __FILE__, "Encryptor::encrypt - Failed to open input file%s",
                      inputPath.c_str());
    return false;
  }
  std::ofstream out(outputPath, std::ios::binary | std::ios::trunc);
  if (!out.is_open()) {
    lumivex_print_log(LogError, __FILE__, "Encryptor::encrypt - Failed to create output file%s",
                      outputPath.c_str());
    return false;
  }
  std::unique_ptr<char[]> scrambled(encrypt(bytes.data(), static_cast<unsigned>(bytes.size())));
  out.write(scrambled.get(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (out.fail()) {
    // A short write (a full disk) must not pass for a finished data file.
    lumivex_print_log(LogError, __FILE__, "Encryptor::encrypt - Failed to write output file%s",
                      outputPath.c_str());
    return false;
  }
  return true;
}

FileContent Encryptor::decryptFile(const std::string& path) const {
  std::vector<char> bytes;
  if (!readWholeFile(path, bytes)) {
    lumivex_print_log(LogError, __FILE__, "Encryptor::encrypt - Failed to open input file%s",
                      path.c_str());
    return FileContent();
  }
  const unsigned size = static_cast<unsigned>(bytes.size());
  return FileContent(decrypt(bytes.data(), size), size);
}

}  // namespace Utilities
}  // namespace Lumivex
