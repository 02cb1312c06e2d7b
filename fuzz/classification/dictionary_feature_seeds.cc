// Writes seed inputs of dictionary_feature_fuzz into the folder given: text
// dictionaries with edge markers, an emotion regex file and a trie image, each
// followed by a zero byte and a message.
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "Lumivex/DictionaryFeature.h"

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const std::string dir = argv[1];
  auto put = [&](const std::string& name, const std::string& bytes) {
    std::ofstream(dir + "/" + name, std::ios::binary) << bytes;
  };
  const std::string message = std::string(1, '\0') + "so good, new york city :) NOT happy!!";
  put("text-dictionary", "POS\t/good/\nCITY\tnew york\nJOINED\tnewyork\nX\t~ab~\n" + message);
  put("emotion-regexes",
      "negation_regex_txt\t\\b(not|no)\\b\ntokenizer_full_regex_txt\t([a-z]+|[:;][()])\n"
      "elongated_punct_regex_txt\t([!?]{2,})\njoy\thappy\n" +
          message);
  Lumivex::DictionaryFeature dictionary(
      std::vector<std::pair<std::string, std::string>>{{"/hi/", "GREETING"}, {"new york", "CITY"}});
  const std::string image = dir + "/trie-image";
  {
    std::ofstream out(image, std::ios::binary);
    dictionary.save(out);
  }
  std::stringstream bytes;
  bytes << std::ifstream(image, std::ios::binary).rdbuf();
  put("trie-image", bytes.str() + message);
  return 0;
}
