// Base of the inner recognizer: the command queue and its thread, the audio
// queue that sendAudio fills and the audio thread drains, the hand-over of
// the running recognition's audio thread, and the notifications that reach
// the caller's listener.
//
// Locks: the command queue and the audio queue each have one mutex and one
// condition; the two are never held together, and commands and audio blocks
// are deleted outside them. The audio hand-over mutex guards the audio
// thread's processor, its running indicator, its thread object and the count
// of exit() calls under way, which keeps the processor alive until they return.
#ifndef ZR9ASR_RECOGNITION_RECOGNIZER_H
#define ZR9ASR_RECOGNITION_RECOGNIZER_H

#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "Cmd.h"

class AudioProcessor;
class Config;
class ResponseHandler;

// One block of caller audio in the audio queue; owns a copy of the bytes.
struct AudioBufferNode {
  AudioBufferNode(unsigned char* data, unsigned int size, bool flag)
      : data(data), size(size), flag(flag) {}
  ~AudioBufferNode() { delete[] data; }
  AudioBufferNode(const AudioBufferNode&) = delete;
  AudioBufferNode& operator=(const AudioBufferNode&) = delete;

  unsigned char* data;
  unsigned int size;
  bool flag;  // the flag given to sendAudio; nothing reads it
  std::mutex mutex;  // kept with the block; nothing locks it
};

class Recognizer {
 public:
  explicit Recognizer(Config* config);
  virtual ~Recognizer();
  Recognizer(const Recognizer&) = delete;
  Recognizer& operator=(const Recognizer&) = delete;

  virtual void abort() {}
  virtual int getTotalFrames() { return 0; }
  virtual void updateTotalFrames(int) {}

  // Appends `cmd` to the command queue and wakes the command thread. A
  // command with clearQueues first empties both queues. Any thread.
  void postCommand(Cmd* cmd);
  // Deletes every queued command and frees every queued audio block.
  void clearAllQueues();
  // Appends one block of audio and wakes the audio thread.
  void appendAudio(AudioBufferNode* node);
  // Appends one block of the caller's audio while a recognition's audio
  // thread takes input; otherwise frees the block and returns false, so that
  // no audio waits for (and reaches) a later recognition.
  bool acceptCallerAudio(AudioBufferNode* node);
  // The next audio block, waiting for one; null once the queue is empty and
  // the end flag is set. The audio thread only; the caller owns the node.
  AudioBufferNode* readAudioBuffer();
  // Sets the audio end flag (or clears it) and wakes the audio thread. Either
  // way the recognition's input is closed; clearing it (the audio thread's
  // end) also frees whatever is still queued.
  void setAudioEnd(bool ended);
  // Frees every queued audio block.
  void clearAudioQueue();
  // Closes the recognition's input and frees every queued audio block
  // (cancel, error, destruction).
  void closeAudioInput();
  // True while audio blocks wait in the queue.
  bool hasQueuedAudio();
  // Executes one command on the command thread.
  void handleMessage(Cmd* cmd);

  // Hands the command thread to the caller, who posts a DestroyCmd and joins
  // it; the command thread deletes this recognizer before it ends.
  std::thread releaseCommandThread();
  bool commandThreadStarted() const { return mCmdThreadStarted; }

  void setResponseHandler(ResponseHandler* handler) { mResponseHandler.store(handler); }
  ResponseHandler* responseHandler() const { return mResponseHandler.load(); }
  Config* config() const { return mConfig; }

  // --- the audio thread of the running recognition -------------------------
  // Starts `processor`'s thread running `body`; returns false (and leaves the
  // indicator clear) when the thread could not be made.
  bool startAudioThread(AudioProcessor* processor, void (*body)(AudioProcessor*));
  // Called by the audio thread as it ends: forgets `processor`, clears the
  // running indicator and returns once no exit() runs on the processor any
  // more. The thread frees the processor afterwards.
  void audioThreadEnded(AudioProcessor* processor);
  // Waits until the running indicator is clear (AudioProcessor::exit).
  void waitForAudioThreadEnd();
  // Input ended by a stop: tells the running audio thread, does not wait.
  void completeAudio();
  // Input ended by a cancel, an error or destruction: tells the running audio
  // thread, waits until it has ended and reaps its thread.
  void exitAudio();
  bool isAudioRunning();
  // Before a new recognition's audio thread: lets a draining audio thread
  // finish (or ends one that still takes input) and reaps it.
  void finishPreviousAudio();

  // --- notifications (any thread; nothing happens without a handler) --------
  void notifyStartOfSpeech();
  void notifyEndOfSpeech();
  void notifyReadyForSpeech(void* p);
  void notifyRMSresult(int value);
  void notifyErrorString(std::string text);
  void notifyPartialResult(std::map<std::string, std::string> result);
  void notifyResult(std::map<std::string, std::string> result);
  // Stops the recognition's audio (queue and thread), then forwards `text`.
  void notifyError(std::string text);

  int stoppedSessionId() const { return mStoppedSessionId.load(); }

 protected:
  void setCmdHandler(CmdHandler* handler) { mCmdHandler.store(handler); }
  void setStoppedSessionId(int id) { mStoppedSessionId.store(id); }

  Config* mConfig;

 private:
  static void commandThreadRun(Recognizer* self);
  // exit() on the running processor (with `onlyWhileTakingInput`, only on one
  // that no stop or exit has ended yet), then waits for its thread and reaps it.
  void exitRunningAudio(bool onlyWhileTakingInput);
  void reapAudioThread();
  // Sets the input indicator; closing also empties the audio queue, in the same step.
  void setAudioInput(bool open);

  std::atomic<CmdHandler*> mCmdHandler{nullptr};
  std::atomic<ResponseHandler*> mResponseHandler{nullptr};

  std::deque<Cmd*> mCmdQueue;
  std::mutex mCmdMutex;
  std::condition_variable mCmdCond;

  std::deque<AudioBufferNode*> mAudioQueue;
  std::mutex mAudioMutex;
  std::condition_variable mAudioCond;
  bool mAudioEnd = false;
  // True while a recognition's audio thread takes the caller's audio: from
  // the start of its thread until its input ends.
  bool mAudioInputOpen = false;

  std::mutex mHandOverMutex;
  std::condition_variable mHandOverCond;
  bool mAudioRunning = false;
  AudioProcessor* mAudioProcessor = nullptr;
  int mExitsRunning = 0;  // exit() calls under way on mAudioProcessor
  std::thread mAudioThread;

  std::atomic<int> mStoppedSessionId{-1};
  std::thread mCmdThread;
  bool mCmdThreadStarted = false;
};

#endif  // ZR9ASR_RECOGNITION_RECOGNIZER_H
