// The process-wide recognizer behind ISpeechRecognizer: owns its copy of the
// settings and the response handler, and drives the inner recognizer (whose
// own command thread deletes it after a DestroyCmd).
#ifndef ZR9ASR_QMT_SPEECHRECOGNIZER_H
#define ZR9ASR_QMT_SPEECHRECOGNIZER_H

#include "ISpeechRecognizer.h"

class AsrResponseHandler;
class OrvaneRecognizer;

class SpeechRecognizer : public ISpeechRecognizer {
 public:
  // Returns the process-wide instance, making it or re-targeting it.
  static SpeechRecognizer* createSpeechRecognizer(Config* config);

  explicit SpeechRecognizer(Config* config);
  ~SpeechRecognizer() override;
  SpeechRecognizer(const SpeechRecognizer&) = delete;
  SpeechRecognizer& operator=(const SpeechRecognizer&) = delete;

  void setListener(RecognitionListener* listener) override;
  void startListening() override;
  void stopListening() override;
  void cancelRecognition() override;
  void sendAudio(unsigned char* data, unsigned int length, bool flag) override;
  void destroy() override;

  OrvaneRecognizer* innerRecognizer() const { return mRecognizer; }

 private:
  // Cuts the inner recognizer's calls, posts it a DestroyCmd and waits for
  // its command thread, which deletes it; inside a listener callback it
  // hands the recognizer the settings (and, when `destroying`, the response
  // handler) and lets it end by itself instead.
  void endInnerRecognizer(bool destroying);

  Config* mConfig;
  OrvaneRecognizer* mRecognizer;
  AsrResponseHandler* mResponseHandler;
  static SpeechRecognizer* mSpRecognizer;
};

#endif  // ZR9ASR_QMT_SPEECHRECOGNIZER_H
