// The text helpers of the smart-reply utilities over arbitrary bytes: UTF-8 stepping in both
// directions, the previous-word walk, splitting, tokenizing, syllables and number reading.
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "forget_log.h"
#include "StringUtil.h"

using Lumivex::Utilities::StringUtil;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  nerova_fuzz::ForgetLogAtEnd forget_log;
  const std::string text(reinterpret_cast<const char*>(data), size);
  const int length = static_cast<int>(text.size());

  // Forward and backward walks stay inside the text and always make progress.
  std::string character;
  for (int pos = 0; pos < length;) {
    int start = StringUtil::getNextChar(text, pos, character);
    if (start < pos || start > length) std::abort();
    pos = start + (character.empty() ? 1 : static_cast<int>(character.size()));
  }
  for (int pos = length + 1; pos > 0; --pos) {
    int start = StringUtil::getPreviousChar(text, pos, character);
    if (start < 0 || start > length) std::abort();
  }
  for (int pos = length, steps = 0; pos > 0 && steps <= length; ++steps) {
    std::string token;
    if (!StringUtil::getPreviousToken(text, pos, token, 0)) break;
    if (pos < 0 || pos > length) std::abort();
  }

  if (StringUtil::getLength(text) > length) std::abort();
  std::vector<std::string> parts;
  StringUtil::getCharactors(text, parts);
  StringUtil::split(text, ' ', parts);
  StringUtil::tokenize(text);
  StringUtil::bagWords(text);
  StringUtil::splitSyllable(text, parts);
  std::string copy = text;
  StringUtil::trim(copy);
  StringUtil::removeUtf8Bom(copy);
  StringUtil::replace(copy, "a", "bb");
  StringUtil::isMultibyteChar(text);
  try {
    StringUtil::StringToDouble(text);
  } catch (const std::runtime_error&) {  // no number in the text
  }
  return 0;
}
