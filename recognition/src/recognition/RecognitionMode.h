// The recognition mode of a recognition type text, shared by the streaming and
// the transport builds: 0 joins finals, 1 also delivers partials, 2 delivers one
// final per instance.
#ifndef ZR9ASR_RECOGNITION_MODE_H
#define ZR9ASR_RECOGNITION_MODE_H

#include <map>
#include <string>

namespace zr9asr {

// The mode of `type` (matched exactly), or `unchanged` for a text that names none.
inline int RecognitionModeOf(const std::string& type, int unchanged) {
  static const std::map<std::string, int> kModes = {
      {"stt.recognition.type.FREE", 0},         {"stt.recognition.type.SEARCH", 0},
      {"stt.recognition.type.WEB_SEARCH", 0},   {"stt.recognition.type.MAP", 0},
      {"stt.recognition.type.FREE.PARTIAL", 1}, {"stt.recognition.type.VOICEMEMO", 2},
  };
  auto it = kModes.find(type);
  return it != kModes.end() ? it->second : unchanged;
}

}  // namespace zr9asr

#endif  // ZR9ASR_RECOGNITION_MODE_H
