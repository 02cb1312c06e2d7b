// Seeds of reply_files_fuzz: the sample corpus and scenario files of data/reply, plain and
// scrambled with the engine's scrambler, each behind its mode byte.
//   reply_files_seeds OUTPUT_DIR
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "Encryptor.h"

namespace {

// Returns false when the file cannot be opened or written, since the stream's state is read after
// the write.
bool write(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: reply_files_seeds OUTPUT_DIR\n";
    return 2;
  }
  // REPLY_SAMPLE_SOURCE_DIR is a macro from the build that names the folder of sample files.
  const std::string out = argv[1], sample = REPLY_SAMPLE_SOURCE_DIR;
  // The modes match reply_files_fuzz: 0 reads the file as a corpus, 1 as a scenario file.
  const struct {
    const char* file;
    char mode;
  } sources[] = {{"reply_corpus_en.txt", 0}, {"reply_scenarios_en.txt", 1}};
  for (const auto& source : sources) {
    std::ifstream in(sample + "/" + source.file, std::ios::binary);
    if (!in) {
      std::cerr << "reply_files_seeds: cannot read " << source.file << "\n";
      return 1;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string name = out + "/" + source.file;
    // Each source gives two seeds: its mode byte before the plain text, and the mode with bit 1
    // set before the scrambled text. Any failed write ends the program with status 1.
    if (!write(name + ".plain", std::string(1, source.mode) + text) ||
        !write(name + ".scrambled",
               std::string(1, static_cast<char>(source.mode | 2)) +
                   Lumivex::Utilities::Encryptor().encrypt(text))) {
      return 1;
    }
  }
  return 0;
}
