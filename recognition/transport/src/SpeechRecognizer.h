// The transport build's process-wide recognizer behind ISpeechRecognizer:
// owns its copy of the settings and the response handler, and drives the
// inner recognizer, whose own command thread deletes it after a DestroyCmd.
//
// A later createSpeechRecognizerObject keeps the inner recognizer: with the
// same locale, recognition type and server address it renumbers the open
// transport sessions (current 1, next 2) and closes the others; with any of
// them changed it replaces the kept settings and closes every session, and
// the recognizer takes the new settings at the next startListening. Call it
// between recognitions.
#ifndef ZR9ASR_TRANSPORT_SPEECHRECOGNIZER_H
#define ZR9ASR_TRANSPORT_SPEECHRECOGNIZER_H

#include <vector>

#include "ISpeechRecognizer.h"

class AsrResponseHandler;
class OrvaneRecognizer;

class SpeechRecognizer : public ISpeechRecognizer {
 public:
  // Returns the process-wide instance, making it on the first call.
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
  Config* mConfig;
  OrvaneRecognizer* mRecognizer;
  AsrResponseHandler* mResponseHandler;
  static SpeechRecognizer* mSpRecognizer;
};

#endif  // ZR9ASR_TRANSPORT_SPEECHRECOGNIZER_H
