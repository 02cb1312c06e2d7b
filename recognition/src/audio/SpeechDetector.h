// Gateway from the audio thread to the device's voice-activity library:
// end-point detection and noise suppression (dynamic range control is set up
// and released with them but never applied).
//
// VoiceEngine holds the library's handles and makes its calls; the one
// SpeechDetector adds the process-wide instance, logging and the checks for
// a missing engine. Each recognition sets the pair up on the caller's thread
// and its audio thread destroys it as it ends; the recognizer orders the
// two (it waits for the previous audio thread before setting up the next).
#ifndef ZR9ASR_AUDIO_SPEECHDETECTOR_H
#define ZR9ASR_AUDIO_SPEECHDETECTOR_H

#include <mutex>
#include <string>

class VoiceEngine {
 public:
  VoiceEngine();
  VoiceEngine(const VoiceEngine&) = delete;
  VoiceEngine& operator=(const VoiceEngine&) = delete;

  // Each set-up stores and returns its handle (0 when none). A second
  // end-point set-up releases the handle of the first.
  int initializeNS(int mode, int sampleRate);
  int initializeEPD(int mode, int sampleRate);
  int initializeDRC(int sampleRate);
  int processNSFrame(short* samples, int count);   // filters in place
  int processEPDFrame(short* samples, int count);  // non-zero for speech
  int processDRC(short* samples, int count);
  // Releases every non-zero handle (end-point, noise, dynamic range).
  void destroy();

  void setMode(int mode) { mMode = mode; }
  int getMode() const { return mMode; }
  bool processBuffer(short*, int, unsigned char*, short*, short*) { return mMode == 1; }
  void setIsRunningVoiceEngine(bool running);
  bool getIsRunningVoiceEngine();

  int nsHandle() const { return mNsHandle; }
  int epdHandle() const { return mEpdHandle; }
  int drcHandle() const { return mDrcHandle; }

 private:
  int mNsHandle = 0;
  int mEpdHandle = 0;
  int mDrcHandle = 0;
  std::string mModelPath;
  int mMode = 0;
  bool mRunning = false;
  std::string mModelPath2;
};

struct VoiceEngineWrapper {
  static VoiceEngine* uniqueInstance;
};

class SpeechDetector {
 public:
  // The process-wide detector, made on first use.
  static SpeechDetector* getInstance();

  // Sets up noise suppression, dynamic range control and end-point
  // detection; true when any handle is non-zero, or without an engine.
  bool initNSandDRC(int mode, int sampleRate);
  // Sets up end-point detection; true for a non-zero handle or no engine.
  bool initEPD(int mode, int sampleRate);
  // Non-zero when the samples hold speech; 0 without an engine.
  int detect(short* samples, int count);
  // Filters the samples in place; 0 without an engine.
  int processNS(short* samples, int count);
  // Releases the handles, the engine and this instance.
  void destroy();

  static SpeechDetector* SpeechDetectormInstance;

 private:
  SpeechDetector();
  ~SpeechDetector() = default;

  VoiceEngine* mEngine = nullptr;
};

#endif  // ZR9ASR_AUDIO_SPEECHDETECTOR_H
