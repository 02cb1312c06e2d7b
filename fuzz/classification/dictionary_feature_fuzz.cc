// Phrase dictionaries and emotion resources from arbitrary bytes: the input is
// split at its first zero byte into a file (loaded as a text dictionary, as a
// binary trie image, as an emotion dictionary and as an emotion regex file) and
// a message that every scan and feature helper then reads.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Lumivex/DictionaryFeature.h"
#include "Lumivex/Internal/EmotionTextFeatures.h"
#include "Lumivex/Internal/EmotionWordFeatures.h"

namespace {

std::string writeTemp(const std::string& bytes) {
  char path[] = "/tmp/dictionary-fuzz-XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) return std::string();
  size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + written, bytes.size() - written);
    if (n <= 0) break;
    written += static_cast<size_t>(n);
  }
  close(fd);
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const size_t cut = input.find('\0');
  const std::string file = input.substr(0, cut);
  const std::string message = cut == std::string::npos ? file : input.substr(cut + 1);
  const std::string path = writeTemp(file);
  if (path.empty()) return 0;

  for (bool binary : {false, true}) {
    Lumivex::DictionaryFeature dictionary(path, binary);
    std::string key, matched, value;
    dictionary.findFirstMatch(message, key, matched, value, true, false);
    dictionary.findLastMatch(message, key, matched, value, false, true);
    std::vector<std::pair<int, int>> spans;
    std::vector<std::pair<std::string, std::string>> pairs;
    dictionary.findAllMatch(message, spans, pairs, true, true);
    std::vector<std::string> features;
    dictionary.getFeature(message, features, false, true);
  }

  Lumivex::Internal::EuropeanEmotionRegexes regexes(path);
  Lumivex::Internal::EuropeanEmotionTokenizer tokenizer(regexes.getTokenizerFullRegexTxt());
  std::vector<std::string> tokens;
  tokenizer.getFeatures(message, tokens);
  Lumivex::Internal::EuropeanDictionaryMatcher matcher(regexes.getPersonRegexTxt(),
                                                       regexes.getNegationRegexTxt(), path);
  matcher.init();
  std::vector<std::string> out;
  matcher.getFeatures(tokens, out);
  Lumivex::Internal::EuropeanBigramExtractor bigrams(
      regexes.getPersonRegexTxt(), regexes.getEmoticonRegexTxt(), regexes.getNegationRegexTxt(),
      regexes.getSimplePunctRegexTxt(), path);
  bigrams.init();
  bigrams.getFeatures(tokens, out);
  Lumivex::Internal::ElongatedExtractor(regexes.getElongatedLettersRegexTxt(),
                                        regexes.getElongatedPunctRegexTxt())
      .getFeatures(message, out);
  std::remove(path.c_str());
  return 0;
}
