#include "Encryptor.h"

#include <algorithm>
#include <cstring>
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

namespace {

// Sixteen bytes handled side by side (the compiler's vector extension: one SIMD register
// where the target has them, plain bytes otherwise).
typedef unsigned char Bytes16 __attribute__((vector_size(16)));

// (x + a) mod 255 for bytes x in 0..255 and a in 0..254: the sum lies in 0..509, so one
// subtraction of 255 at most. In bytes: t = x + a mod 256 carries when the sum is 256 or
// more (then the result is t + 1); a sum of exactly 255 gives t = 255 (then the result is 0).
inline unsigned char addMod255(unsigned char x, unsigned char a) {
  const unsigned sum = static_cast<unsigned>(x) + a;
  return static_cast<unsigned char>(sum >= 255u ? sum - 255u : sum);
}

inline Bytes16 addMod255(Bytes16 x, Bytes16 a) {
  const Bytes16 t = x + a;
  const Bytes16 carry = reinterpret_cast<Bytes16>(t < x);  // 0xFF where the sum passed 255
  const Bytes16 u = t - carry;
  return u - reinterpret_cast<Bytes16>(u == 0xFF);         // 255 wraps to 0
}

// out[i] = (in[i] + addends[i % period]) mod 255 for i < length. `addends` holds
// `stride` bytes, a whole number of periods, so the pattern restarts at every stride.
void addStream(const unsigned char* in, unsigned char* out, size_t length,
               const unsigned char* addends, size_t stride) {
  size_t i = 0;
  while (i < length) {
    const size_t block = std::min(stride, length - i);
    size_t k = 0;
    for (; k + 16 <= block; k += 16) {
      Bytes16 x, a;
      std::memcpy(&x, in + i + k, 16);
      std::memcpy(&a, addends + k, 16);
      const Bytes16 y = addMod255(x, a);
      std::memcpy(out + i + k, &y, 16);
    }
    for (; k < block; ++k) out[i + k] = addMod255(in[i + k], addends[k]);
    i += block;
  }
}

}  // namespace

char* Encryptor::transform(const char* data, unsigned length, int direction) const {
  if (mode == kKeyedMode && key.empty() && length > 0) {
    throw std::out_of_range("Encryptor: empty key");
  }
  char* out = new char[static_cast<size_t>(length) + 1];
  out[length] = '\0';
  if (length == 0) return out;
  // The amount added to each byte, (direction * k) mod 255 in 0..254, laid out over a
  // whole number of key periods (about 1 KB where the data is that long), so the inner loop
  // runs over long stretches without a key position of its own.
  const size_t period = mode == kKeyedMode ? key.size() : 1;
  const size_t periods = std::max<size_t>(1, std::min<size_t>(length, 1024) / period);
  std::vector<unsigned char> addends(period * periods);
  for (size_t p = 0; p < period; ++p) {
    const int k = mode == kKeyedMode ? static_cast<unsigned char>(key[p]) : shift;
    addends[p] = static_cast<unsigned char>((direction * k + 255) % 255);
  }
  for (size_t filled = period; filled < addends.size(); filled *= 2) {
    std::memcpy(addends.data() + filled, addends.data(), std::min(filled, addends.size() - filled));
  }
  addStream(reinterpret_cast<const unsigned char*>(data), reinterpret_cast<unsigned char*>(out),
            length, addends.data(), addends.size());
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
