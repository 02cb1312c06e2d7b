// The phrase dictionary's trie file read from arbitrary bytes, then searched at every
// position of a few texts (and of the input's own first bytes).
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "DoubleArrayTrie.h"
#include "forget_log.h"
#include "fuzz_support.h"
#include "trie_load.h"

namespace {

nerova_fuzz::InputFile& input() {
  static nerova_fuzz::InputFile file;
  return file;
}

void search_everywhere(const Lumivex::DoubleArrayTrie& trie, const std::string& text) {
  for (int pos = 0; pos <= static_cast<int>(text.size()); ++pos) {
    for (int flags = 0; flags < 4; ++flags) {
      Lumivex::DoubleArrayTrie::Results results;
      int length = -1;
      bool found = trie.search(text, pos, results, length, flags & 1, flags & 2);
      if (found && (length <= 0 || pos + length > static_cast<int>(text.size()))) std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  nerova_fuzz::ForgetLogAtEnd forget_log;
  std::ifstream in(input().write(data, size), std::ios::binary);
  Lumivex::DoubleArrayTrie trie;
  nerova_fuzz::load_trie(&trie, in);
  static const char* const kTexts[] = {
      "good morning", "ok then", "h\xC3\xA9llo there", "  see you  later ", "a b c", ""};
  for (const char* text : kTexts) search_everywhere(trie, text);
  search_everywhere(trie, std::string(reinterpret_cast<const char*>(data), size < 48 ? size : 48));
  return 0;
}
