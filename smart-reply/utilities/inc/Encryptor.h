// Data-file scrambler of the smart-reply engine.
//
// The engine ships its text resources scrambled so that they are not readable
// as plain text on the device. This is obfuscation, not encryption: anyone
// with the library can unscramble the files.
//
// Each byte is shifted by a key byte, modulo 255:
//   keyed mode:  out[i] = (in[i] + key[i % key.size()]) mod 255  (minus to unscramble)
//   shift mode:  out[i] = (in[i] + shift) mod 255
// The key position restarts at 0 in every call. Since the arithmetic is modulo
// 255, the bytes 0 and 255 scramble alike and a 255 unscrambles to 0; every
// input made of bytes 0 to 254 comes back unchanged. Scrambled data may hold
// zero bytes, so it is handled by length, never as a C string.
#ifndef LUMIVEX_UTILITIES_ENCRYPTOR_H
#define LUMIVEX_UTILITIES_ENCRYPTOR_H

#include <memory>
#include <string>

namespace Lumivex {
namespace Utilities {

// Releases an array made with new[].
template <typename T>
struct lumivex_array_deleter {
  void operator()(T* p) const { delete[] p; }
};

// An unscrambled file: a shared byte array with its size. The array always
// holds one more byte, a zero, after the content. A default-constructed
// content has no buffer (that is how a failed read is reported); an empty file
// gives a buffer with size 0. Copies share the array.
struct FileContent {
  std::shared_ptr<char> buffer;
  unsigned size = 0;

  FileContent() = default;
  // Takes ownership of a new[] array of at least size + 1 bytes.
  FileContent(char* data, unsigned size);
  // Takes ownership of a new array, dropping this object's share of the old one.
  void assign(char* data, unsigned size);
};

class Encryptor {
 public:
  // The key every scrambled data file of the engine is made and read with:
  // 94 printable ASCII characters. It is never logged. Callers that need other
  // files pass their own key to Encryptor(std::string).
  static const char kDefaultKey[];

  // Keyed mode with kDefaultKey.
  Encryptor();
  // Keyed mode with `key`. An empty key makes every non-empty call throw
  // std::out_of_range.
  explicit Encryptor(std::string key);
  // Shift mode; the shift is the low byte of `shift`, a low byte of 255 meaning 0.
  explicit Encryptor(int shift);

  // (byte value of c + k) mod 255, for k from -255 to 255.
  int safeAdd(char c, int k) const;

  // A new array of length + 1 bytes (the result, then a zero byte) that the
  // caller releases with delete[].
  char* encrypt(const char* data, unsigned length) const;
  char* decrypt(const char* data, unsigned length) const;

  // The buffer forms applied to the text's bytes; the result is cut at its
  // first zero byte.
  std::string encrypt(const std::string& text) const;
  std::string decrypt(const std::string& text) const;

  // Scrambles the file `inputPath` into `outputPath` (created or truncated).
  // False, with an error logged, when either file cannot be opened.
  bool encrypt(const std::string& inputPath, const std::string& outputPath) const;

  // The unscrambled content of a whole file, or a content without buffer (and
  // an error logged) when the file cannot be opened.
  FileContent decryptFile(const std::string& path) const;

 private:
  enum Mode { kShiftMode = 1, kKeyedMode = 2 };

  char* transform(const char* data, unsigned length, int direction) const;

  int mode;
  int shift;
  std::string key;
};

}  // namespace Utilities
}  // namespace Lumivex

#endif  // LUMIVEX_UTILITIES_ENCRYPTOR_H
