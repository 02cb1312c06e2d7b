/*
 * Runs the audio thread's loop: run takes the process-wide detector lease, then gathers one packet
 * at a time from the input, classifies it and posts it, until the processor is stopped and both
 * the carried-over block and the input queue are empty; finish then releases everything and
 * deletes the processor. start and the two stop calls run on other threads and only set the atomic
 * flags and end the input. The speech and silence totals are touched only by the audio thread.
 */
#include "AudioProcessor.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>

#include "AsrLog.h"
#include "Cmd.h"
#include "Encoder.h"
#include "Recognizer.h"
#include "SpeechDetector.h"

namespace {

// The process's speech detector is held by one audio thread at a time. Never
// destroyed: an audio thread of a recognizer that winds down may give the
// detector back while the process exits.
struct DetectorLease {
  std::mutex mutex;
  std::condition_variable free;
  bool taken = false;
};

DetectorLease& detectorLease() {
  // Created on first use, where function-local static initialisation is thread-safe, and never
  // deleted, so the lease outlives static destruction at exit.
  static DetectorLease* lease = new DetectorLease();
  return *lease;
}

}  // namespace

AudioProcessor::AudioProcessor(AudioProcessorConfig config, Recognizer* recognizer, int generation)
    : mConfig(config), mRecognizer(recognizer), mGeneration(generation) {
  if (mConfig.encoding) mEncoder = new Encoder(mConfig.samplingRate, 1);
}

void AudioProcessor::takeDetector() {
  {
    DetectorLease& lease = detectorLease();
    std::unique_lock<std::mutex> lock(lease.mutex);
    // Blocks until the previous audio thread gives the detector back; the predicate form rechecks
    // `taken` after spurious wakeups.
    lease.free.wait(lock, [&lease] { return !lease.taken; });
    lease.taken = true;
  }
  // Setup runs after the lock is dropped but while `taken` is held, so no other audio thread can
  // reinitialise the shared detector meanwhile.
  if (mConfig.noiseSeparation) SpeechDetector::getInstance()->initNSandDRC(1, mConfig.samplingRate);
  if (mConfig.speechDetection) SpeechDetector::getInstance()->initEPD(1, mConfig.samplingRate);
}

void AudioProcessor::giveBackDetector() {
  // The detector is destroyed before `taken` clears, so the next thread's initNSandDRC and initEPD
  // start from no state left by this one.
  SpeechDetector::getInstance()->destroy();
  DetectorLease& lease = detectorLease();
  {
    std::lock_guard<std::mutex> lock(lease.mutex);
    lease.taken = false;
  }
  lease.free.notify_all();
}

AudioProcessor::~AudioProcessor() {
  delete mEncoder;
  delete mPending;
}

bool AudioProcessor::start() {
  SD_LOGW("AudioProcessor thread Started");
  mRunning.store(true);
  mPacketPosted = false;
  if (!mRecognizer->startAudioThread(this, &AudioProcessor::run)) {
    mRunning.store(false);
    SD_LOGE("ERROR:pthread_create fail for AudioProcessor");
    return false;
  }
  SD_LOGW("SUCCESS:pthread_create success Audio AudioProcessor");
  return true;
}

void AudioProcessor::completeaudioprocessing() {
  // mStopInvoked stays true from here, so finish posts a StopCmd and decideSpeechStatus no longer
  // yields SPEECH_END.
  if (mStopInvoked.load()) return;
  mStopInvoked.store(true);
  mRunning.store(false);
  if (mInput) mInput->end(false);
}

void AudioProcessor::exit() {
  // Clearing mStopInvoked, even after an earlier completeaudioprocessing, makes finish post no
  // StopCmd.
  mStopInvoked.store(false);
  mRunning.store(false);
  SD_LOGW("AudioProcessor::exit() signal the thread for kill");
  if (mInput) mInput->end(false);
}

void AudioProcessor::run(AudioProcessor* self) {
  SD_LOGW("AudioProcessor run started");
  self->takeDetector();
  for (;;) {
    // All three must hold to leave: stopped, no partly used block and nothing queued, so audio
    // queued before a stop is still posted.
    if (!self->mRunning.load() && self->mPending == nullptr && !self->mInput->hasQueued())
      break;
    SD_LOGW("AudioProcessor run loop");
    // Value-initialised, so bytes past what gather fills are zero: a short last packet is
    // zero-padded and the no-data case sends an all-zero packet.
    unsigned char* packet = new unsigned char[kPacketBytes]();
    const size_t filled = self->gather(packet);
    // Zero bytes means the input ended with nothing left; if no packet was ever posted, one silent
    // packet is still sent, otherwise the buffer is freed and the loop returns to its exit test.
    if (filled == 0) {
      if (!self->mPacketPosted) {
        SD_LOGE("inside critical case-sending dummy packet");
      } else {
        delete[] packet;
        continue;
      }
    }
    self->processPacket(packet);
  }
  self->finish();
}

size_t AudioProcessor::gather(unsigned char* packet) {
  size_t filled = 0;
  while (filled < static_cast<size_t>(kPacketBytes)) {
    if (mPending == nullptr) {
      AudioBufferNode* node = mInput->read();
      if (node == nullptr) break;  // the input has ended
      // Capping blocks at one packet keeps at most one block pending at a time; a larger block is
      // dropped whole.
      if (node->size > static_cast<unsigned int>(kPacketBytes)) {
        SD_LOGE("ERROR:bufsize is over than MINIMUM_AUDIO_BUFFER_TOSEND");
        delete node;
        continue;
      }
      mPending = node;
      mPendingOffset = 0;
    }
    // A block larger than the room left fills this packet and carries its
    // remaining bytes over to the next one, so the audio stays continuous.
    const size_t left = mPending->size - mPendingOffset;
    // Example: two 2000-byte blocks give a packet of 2000 plus 1200 bytes, leaving mPendingOffset
    // at 1200 and 800 bytes for the next packet.
    const size_t copied = std::min(left, static_cast<size_t>(kPacketBytes) - filled);
    if (copied > 0) std::memcpy(packet + filled, mPending->data + mPendingOffset, copied);
    filled += copied;
    mPendingOffset += copied;
    if (mPendingOffset == mPending->size) {
      delete mPending;
      mPending = nullptr;
    }
  }
  return filled;
}

int AudioProcessor::decideSpeechStatus(short* samples) {
  // Packet length in milliseconds: 1600 * 1000 / 16000 = 100 at 16 kHz, 200 at 8 kHz.
  const int d = kPacketSamples * 1000 / mConfig.samplingRate;
  const int result = SpeechDetector::getInstance()->detect(samples, kPacketSamples);
  SD_LOGW("AudioProcessor detected speech - %d ", result);
  const int speechThreshold = mConfig.speechThresholdMs;
  const int epdThreshold = mConfig.epdThresholdMs;
  int status = SPEECH;
  if (result != 0) {
    // With the default threshold of 1 ms, only the first speech packet after silence (total 0) is
    // SPEECH_START; the next has total 100 and is SPEECH.
    if (mSpeechTotal <= speechThreshold) {
      status = SPEECH_START;
      SD_LOGW("SPEECH_START");
      mRecognizer->notifyStartOfSpeech(mGeneration);
    } else {
      SD_LOGW("SPEECH");
    }
    mSilenceTotal = 0;
    mSpeechTotal += d;
    SD_LOGW(" detection true Audio Speech-Total=%u Speech-Threshold=%u: Silence-Total=%u "
            "EPD-Threshold=%u",
            static_cast<unsigned>(mSpeechTotal), static_cast<unsigned>(speechThreshold), 0u,
            static_cast<unsigned>(epdThreshold));
    return status;
  }
  mSilenceTotal += d;
  SD_LOGW(" detection false Audio Speech-Total=%u Speech-Threshold=%u: Silence-Total=%u "
          "EPD-Threshold=%u",
          static_cast<unsigned>(mSpeechTotal), static_cast<unsigned>(speechThreshold),
          static_cast<unsigned>(mSilenceTotal), static_cast<unsigned>(epdThreshold));
  // With the defaults, after speech the silent packets bring mSilenceTotal to 100 through 700,
  // still SPEECH; the eighth makes 800, at least 750, giving SPEECH_END, and the reset speech
  // total turns later silence into NONE.
  if (mSpeechTotal <= speechThreshold) {
    status = NONE;
    SD_LOGW("NONE");
  } else if (mSilenceTotal < epdThreshold) {
    status = SPEECH;
    SD_LOGW("SPEECH");
  } else if (!mStopInvoked.load()) {
    status = SPEECH_END;
    SD_LOGW(" Speech Detection Result getEPDThresholdDuration():=  SPEECH_END ");
    mRecognizer->notifyEndOfSpeech(mGeneration);
    mSpeechTotal = 0;
  } else {
    status = NONE;
    SD_LOGW("NONE");
  }
  return status;
}

void AudioProcessor::processPacket(unsigned char* packet) {
  ++mPacketCounter;
  // Sequence numbers start at 1 and rise by one per posted packet, the all-zero one included.
  SendCmd* cmd = new SendCmd(SPEECH, mPacketCounter, nullptr, 0);
  cmd->generation = mGeneration;
  mPacketPosted = true;
  // The bytes are worked on as 16-bit samples in a copy of their own (the
  // byte buffer holds no short objects); the command gets what came out.
  short samples[kPacketSamples];
  std::memcpy(samples, packet, kPacketBytes);
  if (mConfig.noiseSeparation) SpeechDetector::getInstance()->processNS(samples, kPacketSamples);
  SD_LOGW(" PCM data len [%d]", kPacketSamples);
  SD_LOGW(" is stop() invoked :[%d]:", mStopInvoked.load() ? 1 : 0);
  if (mConfig.speechDetection) cmd->status = decideSpeechStatus(samples);
  if (mConfig.encoding) {
    unsigned int length = 0;
    // SPEECH_END is passed as the end-of-speech flag; if encoding fails the command is still
    // posted, with no data and length 0.
    unsigned char* encoded =
        mEncoder->encodeopus(samples, kPacketSamples, cmd->status == SPEECH_END, &length);
    if (encoded == nullptr) {
      SD_LOGE("encoding failed");
    } else {
      cmd->data = encoded;
      cmd->len = static_cast<int>(length);
    }
    delete[] packet;
  } else {
    // Without encoding the command carries the PCM packet itself.
    std::memcpy(packet, samples, kPacketBytes);
    cmd->data = packet;
    cmd->len = kPacketBytes;
  }
  // An encoded packet begins with a zero byte, so its text form is empty.
  SD_LOGW(" encodeddata:len  :[%s]:[%d]", "", cmd->len);
  mRecognizer->postCommand(cmd);
}

void AudioProcessor::finish() {
  // shutdown nulls the Opus handle, so the destructor's own shutdown during the delete below does
  // nothing.
  if (mEncoder != nullptr) mEncoder->shutdown();
  giveBackDetector();
  delete mEncoder;
  mEncoder = nullptr;
  mInput->end(true);
  if (mStopInvoked.load()) mRecognizer->postCommand(new StopCmd(mGeneration));
  SD_LOGW("AudioProcessor thread exiting");
  // Nothing may use a member after delete this, and whoever runs run must not touch the processor
  // once it returns.
  Recognizer* recognizer = mRecognizer;
  recognizer->audioThreadEnded(this);
  delete this;
}
