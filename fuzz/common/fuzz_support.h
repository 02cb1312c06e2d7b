// Helpers shared by the fuzz targets and their seed writers.
#ifndef NEROVA_FUZZ_FUZZ_SUPPORT_H
#define NEROVA_FUZZ_FUZZ_SUPPORT_H

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string>

namespace nerova_fuzz {

// One file of the process, rewritten with every input, for parsers that read from a path or a
// file stream: under $TMPDIR when set, else in memory (/dev/shm) when there is one, else under
// /tmp. Removed when the object goes.
class InputFile {
 public:
  InputFile() {
    const char* tmp = std::getenv("TMPDIR");
    std::string folder = tmp != nullptr && *tmp != '\0' ? tmp
                         : access("/dev/shm", W_OK) == 0 ? "/dev/shm"
                                                          : "/tmp";
    std::string pattern = folder + "/nerova-fuzz-XXXXXX";
    int fd = mkstemp(&pattern[0]);
    if (fd < 0) throw std::runtime_error("cannot make a temporary file");
    close(fd);
    path_ = pattern;
  }
  ~InputFile() { std::remove(path_.c_str()); }
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // Replaces the file's content; returns its path.
  const std::string& write(const uint8_t* data, size_t size) {
    std::ofstream out(path_, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    out.close();
    if (!out) throw std::runtime_error("cannot write " + path_);
    return path_;
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// A zero-terminated copy of bytes in a malloc'd block of exactly size + 1 bytes, so that an
// address checker reports any read past the terminator. The bytes may hold zeros of their own.
class ExactText {
 public:
  ExactText(const uint8_t* data, size_t size)
      : size_(size), text_(static_cast<char*>(std::malloc(size + 1))) {
    if (text_ == nullptr) throw std::bad_alloc();
    if (size > 0) std::memcpy(text_, data, size);
    text_[size] = '\0';
  }
  ~ExactText() { std::free(text_); }
  ExactText(const ExactText&) = delete;
  ExactText& operator=(const ExactText&) = delete;

  char* get() { return text_; }
  const char* get() const { return text_; }
  size_t size() const { return size_; }
  // Length up to the first zero byte.
  size_t length() const { return std::strlen(text_); }

 private:
  size_t size_;
  char* text_;
};

// Takes an input apart front to back; reads past the end give zeros and empty texts.
class InputReader {
 public:
  InputReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }
  uint16_t u16() { return static_cast<uint16_t>(byte() | byte() << 8); }
  // The bytes up to the next `separator` (which is consumed) or the end.
  std::string until(uint8_t separator) {
    size_t start = pos_;
    while (pos_ < size_ && data_[pos_] != separator) ++pos_;
    std::string part(reinterpret_cast<const char*>(data_) + start, pos_ - start);
    if (pos_ < size_) ++pos_;
    return part;
  }
  const uint8_t* rest() const { return data_ + pos_; }
  size_t remaining() const { return size_ - pos_; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

// Writes the seed files of a seed writer into the folder given on its command line.
class SeedFolder {
 public:
  // Takes the folder from `<program> <output-dir>`; exits with a usage line otherwise.
  SeedFolder(int argc, char** argv) {
    if (argc != 2) {
      std::fprintf(stderr, "usage: %s <output-dir>\n", argc > 0 ? argv[0] : "seeds");
      std::exit(2);
    }
    dir_ = argv[1];
  }

  // Writes one seed; a file that cannot be written stops the program.
  void add(const std::string& name, const std::string& bytes) const {
    std::string path = dir_ + "/" + name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
      std::fprintf(stderr, "cannot write %s\n", path.c_str());
      std::exit(1);
    }
  }
  const std::string& dir() const { return dir_; }

 private:
  std::string dir_;
};

}  // namespace nerova_fuzz

#endif  // NEROVA_FUZZ_FUZZ_SUPPORT_H
