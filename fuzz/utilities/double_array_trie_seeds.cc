// Seeds of double_array_trie_fuzz: trie files saved by DoubleArrayTrie itself.
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "DoubleArrayTrie.h"
#include "fuzz_support.h"

namespace {

// Inserts every entry, builds the trie, saves it to path and returns the saved bytes; build has to
// come before save. Each call overwrites the shared scratch file.
std::string saved(const std::vector<std::pair<std::string, std::string>>& entries,
                  const std::string& path) {
  Lumivex::DoubleArrayTrie trie;
  for (const auto& entry : entries) trie.insert(entry.first, entry.second);
  trie.build();
  trie.save(path);
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

int main(int argc, char** argv) {
  nerova_fuzz::SeedFolder seeds(argc, argv);
  nerova_fuzz::InputFile scratch;
  // "good" is a prefix of "good morning", so a search can match at two lengths; one key is
  // two-byte UTF-8.
  seeds.add("greetings", saved({{"good morning", "greeting"},
                                {"good", "adjective"},
                                {"/ok/", "agree"},
                                {"~ok", "agree-suffix"},
                                {"see you later", "bye"},
                                {"h\xC3\xA9llo", "hi"}},
                               scratch.path()));
  seeds.add("single", saved({{"a", "1"}}, scratch.path()));
  // A trie built from no entries, saved as it stands.
  seeds.add("empty", saved({}, scratch.path()));
  return 0;
}
