/*
 * Splits a message at whitespace into tokens, each either a run of word bytes or a single other
 * byte, and gives each token its byte span and a "text" attribute; it also defines the intention
 * names the sample models are built for. For example, "don't, ok!" gives "don't" [0,5), "," [5,6),
 * "ok" [7,9) and "!" [9,10).
 */
#include "word_tokenizer.h"

#include <cctype>
#include <vector>

namespace classifier_samples {

const char* const kSampleIntentions[4] = {"Greeting", "Thanks", "Question", "Apology"};

namespace {

// Bytes of 0x80 and above count as word bytes, so a UTF-8 character is never cut in two. The byte
// is passed as unsigned char so that isalnum gets a valid value.
bool isWordByte(unsigned char c) { return std::isalnum(c) || c == '\'' || c >= 0x80; }

}  // namespace

bool WordTokenizer::process(Lumivex::Annotation& annotation) const {
  const std::string& text = annotation.getText();
  std::vector<Lumivex::Token> tokens;
  size_t i = 0;
  while (i < text.size()) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (std::isspace(c)) {
      ++i;
      continue;
    }
    size_t end = i + 1;
    if (isWordByte(c))
      while (end < text.size() && isWordByte(static_cast<unsigned char>(text[end]))) ++end;
    Lumivex::Token token;
    token.begin = static_cast<int>(i);
    token.end = static_cast<int>(end);
    token.addAttribute("text", text.substr(i, end - i));
    tokens.push_back(token);
    i = end;
  }
  // Always reports success; an empty or all-space message gets an empty token list.
  annotation.setTokens(tokens);
  return true;
}

}  // namespace classifier_samples
