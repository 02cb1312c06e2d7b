// A personalisation rule file read from arbitrary bytes (unscrambled as the engine reads it),
// made into the applier's trie, then used to rewrite a few texts and the input's own bytes.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Lumivex/PersonalCorpusApplier.h"
#include "LumivexLog.h"
#include "StringUtil.h"
#include "fuzz_support.h"

namespace {

nerova_fuzz::InputFile& input() {
  static nerova_fuzz::InputFile file;
  return file;
}

const Lumivex::PersonalCorpusApplier& applier() {
  static const Lumivex::PersonalCorpusApplier instance("/nonexistent", "1.0", ":memory:");
  return instance;
}

void rewrite(const std::shared_ptr<Lumivex::DoubleArrayTrie>& trie, const std::string& text) {
  Lumivex::PersonalCorpusApplier::Pairs pairs;
  const std::string result = applier().applyRules(text, trie, pairs);
  // Without a match nothing changes; every match is one pair.
  if (pairs.empty() && !text.empty() && trie && result != text) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Lumivex::setLogLevel(Lumivex::LogError);
  std::vector<std::string> lines;
  Lumivex::Utilities::StringUtil::load(input().write(data, size), lines, true);
  const std::shared_ptr<Lumivex::DoubleArrayTrie> trie = applier().makeTrie(lines);
  if (!lines.empty() && !trie) std::abort();

  static const char* const kTexts[] = {
      "I'm going to call you", "Gonna be late!", "  see  you later ", "h\xC3\xA9llo", "a", ""};
  for (const char* text : kTexts) rewrite(trie, text);
  for (const std::string& line : lines) rewrite(trie, line);
  rewrite(trie, std::string(reinterpret_cast<const char*>(data), size < 64 ? size : 64));
  return 0;
}
