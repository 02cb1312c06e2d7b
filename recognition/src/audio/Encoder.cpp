/*
 * Wraps one libopus encoder: the constructor creates it for the given rate and channel count and
 * tunes it for voice, encodeopus cuts PCM into 20-ms frames and writes each as a two-byte header
 * plus its Opus payload, and shutdown destroys it. After a failed creation or a shutdown the
 * handle is null and encodeopus returns null.
 */
#include "Encoder.h"

#include <new>

#include "AsrLog.h"

const std::string Encoder::TAG = "Encoder";

Encoder::Encoder(int sampleRate, int channels) : mSampleRate(sampleRate) {
  // Only 16 kHz and 8 kHz set a frame size here (320 and 160 samples, 20 ms each); for any other
  // rate encodeopus refuses unless mFrameSize is already positive.
  if (sampleRate == 16000) {
    mFrameSize = 320;
  } else if (sampleRate == 8000) {
    mFrameSize = 160;
  }
  int error = OPUS_OK;
  mEncoder = opus_encoder_create(sampleRate, channels, OPUS_APPLICATION_AUDIO, &error);
  if (error != OPUS_OK || mEncoder == nullptr) {
    ASR_LOGE("Failed to create Opus encoder");
    if (mEncoder != nullptr) opus_encoder_destroy(mEncoder);
    mEncoder = nullptr;
  } else {
    if (opus_encoder_ctl(mEncoder, OPUS_SET_BANDWIDTH(OPUS_AUTO)) != OPUS_OK)
      ASR_LOGE("Failed to set Opus encoder controls Bandwidth");
    // The bitrate in bits per second equals the sample rate, for example 16000 bit/s at 16 kHz.
    if (opus_encoder_ctl(mEncoder, OPUS_SET_BITRATE(sampleRate)) != OPUS_OK)
      ASR_LOGE("Failed to set Opus encoder controls bitrate");
    if (opus_encoder_ctl(mEncoder, OPUS_SET_COMPLEXITY(7)) != OPUS_OK)
      ASR_LOGE("Failed to set Opus encoder controls complexity");
    if (opus_encoder_ctl(mEncoder, OPUS_SET_SIGNAL(OPUS_SIGNAL_VOICE)) != OPUS_OK)
      ASR_LOGE("Failed to set Opus encoder controls signal");
  }
  ASR_LOGW("Opus Encoder frame size is %d - %d ", mSampleRate, mFrameSize);
}

Encoder::~Encoder() { shutdown(); }

unsigned char* Encoder::encodeopus(const short* samples, unsigned int count, bool /*endOfSpeech*/,
                                   unsigned int* encodedLength) {
  if (samples == nullptr) {
    ASR_LOGE("requested buffer is NULL");
    return nullptr;
  }
  if (count == 0) {
    ASR_LOGE("requested size is under Zero");
    return nullptr;
  }
  if (mEncoder == nullptr || mFrameSize <= 0) {
    ASR_LOGE("Encoding failed");
    return nullptr;
  }
  // Two bytes per input sample: 3200 bytes for a 1600-sample packet.
  const size_t capacity = static_cast<size_t>(count) * 2;
  unsigned char* out = new (std::nothrow) unsigned char[capacity];
  if (out == nullptr) {
    ASR_LOGE("Encoding failed");
    return nullptr;
  }
  // Integer division: at 16 kHz, 1600 samples make 5 frames, and samples after the last full frame
  // are not encoded. With limit min(640, 255) = 255, five 40-byte frames would give 5 × 42 = 210
  // bytes.
  const unsigned int frames = count / static_cast<unsigned int>(mFrameSize);
  // One Opus packet per 20-ms frame; its length must fit the one-byte
  // prefix, and the whole run must fit the output buffer.
  const int limit = mFrameSize * 2 < 255 ? mFrameSize * 2 : 255;
  size_t written = 0;
  unsigned char scratch[640];
  for (unsigned int f = 0; f < frames; ++f) {
    const opus_int32 n = opus_encode(mEncoder, samples + static_cast<size_t>(f) * mFrameSize,
                                     mFrameSize, scratch, limit);
    if (n < 0 || written + 2 + static_cast<size_t>(n) > capacity) {
      ASR_LOGE("Encoding failed");
      delete[] out;
      return nullptr;
    }
    out[written++] = 0;
    out[written++] = static_cast<unsigned char>(n);
    for (opus_int32 i = 0; i < n; ++i) out[written++] = scratch[i];
  }
  if (encodedLength != nullptr) *encodedLength = static_cast<unsigned int>(written);
  return out;
}

void Encoder::shutdown() {
  if (mEncoder != nullptr) {
    opus_encoder_destroy(mEncoder);
    mEncoder = nullptr;
  }
}
