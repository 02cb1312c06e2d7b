// Opus encoder of the audio thread: one packet of 16-bit mono PCM becomes a
// run of 20-ms Opus packets, each preceded by a zero byte and a length byte.
#ifndef ZR9ASR_AUDIO_ENCODER_H
#define ZR9ASR_AUDIO_ENCODER_H

#include <opus/opus.h>

#include <string>

class Encoder {
 public:
  static const std::string TAG;

  // Sets up libopus for `sampleRate` (16000 or 8000 Hz) and `channels`;
  // failures are logged and leave an encoder that encodes nothing.
  Encoder(int sampleRate, int channels);
  ~Encoder();
  Encoder(const Encoder&) = delete;
  Encoder& operator=(const Encoder&) = delete;

  // Encodes the whole 20-ms frames of `count` samples. Returns a new array
  // (owned by the caller, freed with delete[]) and stores its length in
  // `*encodedLength`; returns null, leaving `*encodedLength` alone, for no
  // samples, a zero count, no encoder or a failed frame. Fewer samples than
  // one frame give an empty array of length 0. `endOfSpeech` is not used.
  unsigned char* encodeopus(const short* samples, unsigned int count, bool endOfSpeech,
                            unsigned int* encodedLength);

  // Releases the libopus state; a second call does nothing.
  void shutdown();

  int getOpusFrameSize() const { return mFrameSize; }

 private:
  OpusEncoder* mEncoder = nullptr;
  int mFrameSize = 0;
  int mSampleRate = 0;
};

#endif  // ZR9ASR_AUDIO_ENCODER_H
