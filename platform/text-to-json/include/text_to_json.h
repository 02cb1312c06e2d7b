// Text-to-JSON extraction class of the platform (stand-in). An instance is created, initialised
// once with an initialisation text, asked to turn texts into JSON answers, and deleted.
// This stand-in answers what a test scripted through text_to_json_testing.h; unscripted, it
// accepts every initialisation and answers {"text":"<first text>"}.
#ifndef NEROVA_PLATFORM_TEXT_TO_JSON_H
#define NEROVA_PLATFORM_TEXT_TO_JSON_H

#include <string>

namespace qzu {
namespace vrmal {
namespace oxa {

class TextToJsonOXA {
 public:
  TextToJsonOXA();
  virtual ~TextToJsonOXA();
  TextToJsonOXA(const TextToJsonOXA&) = delete;
  TextToJsonOXA& operator=(const TextToJsonOXA&) = delete;

  // Empty when initialisation succeeded, otherwise an error text.
  std::string init(std::string init_text);
  // The JSON answer for `text`; `context` is a second, optional text.
  std::string recgnize(const std::string& text, std::string context);
};

}  // namespace oxa
}  // namespace vrmal
}  // namespace qzu

#endif  // NEROVA_PLATFORM_TEXT_TO_JSON_H
