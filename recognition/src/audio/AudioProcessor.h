// The audio thread of one recognition: gathers the caller's PCM blocks into
// 100-ms packets (3200 bytes, 1600 samples), suppresses noise, detects the
// start and end of speech, encodes each packet as Opus and posts it to the
// command thread as a SendCmd with its speech status and sequence number.
// When the input ends it posts the last, zero-padded packet (or one all-zero
// packet when nothing was posted), releases the encoder and the detector
// and, after a stop, posts a StopCmd behind the last packet.
//
// The recognizer starts one processor per recognition, on an input of its
// own; its thread frees the processor as it ends. The speech detector is one
// per process: an audio thread sets it up only once the previous one has
// released it, so a new recognition's thread may start while an ended one
// still drains its input.
#ifndef ZR9ASR_AUDIO_AUDIOPROCESSOR_H
#define ZR9ASR_AUDIO_AUDIOPROCESSOR_H

#include <atomic>
#include <cstddef>
#include <memory>

struct AudioBufferNode;
class AudioInput;
class Encoder;
class Recognizer;

struct AudioProcessorConfig {
  int samplingRate = 16000;
  int epdThresholdMs = 750;       // silence after speech that makes an end point
  int speechThresholdMs = 1;      // speech after which a packet is no longer the first
  bool encoding = false;
  bool speechDetection = true;
  bool noiseSeparation = false;
  bool reserved1 = false;
  bool reserved2 = false;
  bool recordedBufferNeeded = false;
  bool recordingRequired = false;
  bool epdSessionEnd = false;
};

class AudioProcessor {
 public:
  static constexpr int kPacketBytes = 3200;
  static constexpr int kPacketSamples = 1600;

  // Sets up the encoder (encoding on); its thread sets up the speech
  // detector (noise separation, speech detection on). Packets, stops and
  // speech events carry `generation`, the recognition's.
  AudioProcessor(AudioProcessorConfig config, Recognizer* recognizer, int generation = 0);
  ~AudioProcessor();
  AudioProcessor(const AudioProcessor&) = delete;
  AudioProcessor& operator=(const AudioProcessor&) = delete;

  // Starts the thread. Returns false when it could not be made; the caller
  // then still owns (and frees) the processor.
  bool start();
  // Input ended by a stop: the thread drains the queue and posts a StopCmd.
  // A second call does nothing. Called under the recognizer's hand-over lock.
  void completeaudioprocessing();
  // Input ended by a cancel, an error or destruction: the thread drains the
  // queue and posts no StopCmd. Does not wait (it may run on the audio thread
  // itself, from a listener callback); Recognizer::exitAudio waits. Called
  // under the recognizer's hand-over lock, which keeps the processor alive.
  void exit();
  // The input this processor reads (the recognizer sets it before the thread starts).
  void setInput(std::shared_ptr<AudioInput> input) { mInput = std::move(input); }
  int generation() const { return mGeneration; }

  // True until completeaudioprocessing or exit.
  bool isRunning() const { return mRunning.load(); }

  static void run(AudioProcessor* self);

 private:
  // Fills `packet` from the audio queue, up to one packet; returns the
  // number of bytes filled, less than a packet only once the input ended.
  size_t gather(unsigned char* packet);
  int decideSpeechStatus(short* samples);
  void processPacket(unsigned char* packet);
  void finish();

  // Waits for, then takes, the process's speech detector; gives it back.
  void takeDetector();
  void giveBackDetector();

  const AudioProcessorConfig mConfig;
  Recognizer* const mRecognizer;
  const int mGeneration;
  std::shared_ptr<AudioInput> mInput;
  Encoder* mEncoder = nullptr;
  int mSilenceTotal = 0;
  int mSpeechTotal = 0;
  std::atomic<bool> mRunning{false};
  int mPacketCounter = 0;
  std::atomic<bool> mStopInvoked{false};
  bool mPacketPosted = false;
  // The block being gathered and how much of it went into earlier packets.
  AudioBufferNode* mPending = nullptr;
  size_t mPendingOffset = 0;
};

#endif  // ZR9ASR_AUDIO_AUDIOPROCESSOR_H
