// The phrase dictionary built from an arbitrary word list (lines "value TAB key"), saved, read
// back (it must load and save the same file again) and searched with the list's own text.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

#include "DoubleArrayTrie.h"
#include "forget_log.h"
#include "fuzz_support.h"
#include "trie_load.h"

namespace {

nerova_fuzz::InputFile& source() {
  static nerova_fuzz::InputFile file;
  return file;
}

nerova_fuzz::InputFile& target() {
  static nerova_fuzz::InputFile file;
  return file;
}

nerova_fuzz::InputFile& again() {
  static nerova_fuzz::InputFile file;
  return file;
}

std::string read_all(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  nerova_fuzz::ForgetLogAtEnd forget_log;
  { std::ofstream truncate(target().path(), std::ios::trunc); }
  try {
    Lumivex::DoubleArrayTrie::buildDic(source().write(data, size), target().path());
  } catch (const std::out_of_range&) {           // a line without a TAB
    return 0;
  } catch (const Darts::Details::Exception&) {  // a key made only of marks
    return 0;
  }
  // Every list that builds gives a file that loads, and the loaded trie saves the same file.
  Lumivex::DoubleArrayTrie trie;
  {
    std::ifstream saved(target().path(), std::ios::binary);
    if (!nerova_fuzz::load_trie(&trie, saved)) std::abort();
  }
  trie.save(again().path());
  if (read_all(target().path()) != read_all(again().path())) std::abort();
  const std::string text(reinterpret_cast<const char*>(data), size < 256 ? size : 256);
  for (int pos = 0; pos < static_cast<int>(text.size()); ++pos) {
    Lumivex::DoubleArrayTrie::Results results;
    int length = 0;
    trie.search(text, pos, results, length, true, false);
  }
  return 0;
}
