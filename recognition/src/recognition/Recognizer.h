// Base of the inner recognizer: the command queue and its thread, the audio
// input of each recognition (sendAudio fills it, that recognition's audio
// thread drains it), the audio threads, the recognition generation and the
// notifications that reach the caller's listener.
//
// Recognitions: every start opens a new generation, a cancel closes it.
// Everything a recognition produces (packets, speech events, results,
// partials, errors) carries its generation, and a notification of any other
// generation than the current one is dropped with one trace line, so nothing
// of an ended recognition reaches the listener once the next one started or
// after a cancel.
//
// Threads: no operation of this class that a caller's operation uses waits
// for an audio thread; only exitAudio (the command thread's shutdown, tests)
// waits for them to end and reaps them. Each recognition's audio thread has
// an input of its own, so a draining audio thread of an ended recognition
// never takes the next one's audio.
//
// Locks: the command queue has one mutex and one condition; each audio input
// has its own; the hand-over mutex guards the list of audio threads and the
// current input. None is held across a listener callback, and commands and
// audio blocks are deleted outside them.
#ifndef ZR9ASR_RECOGNITION_RECOGNIZER_H
#define ZR9ASR_RECOGNITION_RECOGNIZER_H

#include <atomic>
#include <condition_variable>
#include <deque>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "Cmd.h"
#include "WindDown.h"

class AudioProcessor;
class Config;
class ResponseHandler;

// One block of caller audio in an audio input; owns a copy of the bytes.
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

// The audio queue of one recognition. It takes the caller's blocks while it
// accepts them; its audio thread reads them until the input has ended and
// the queue is empty.
class AudioInput {
 public:
  AudioInput() = default;
  ~AudioInput();
  AudioInput(const AudioInput&) = delete;
  AudioInput& operator=(const AudioInput&) = delete;

  // Appends `node` whatever the state.
  void append(AudioBufferNode* node);
  // Appends `node` while the input accepts caller audio; otherwise frees it
  // and returns false.
  bool offer(AudioBufferNode* node);
  // The next block, waiting for one; null once the queue is empty and the
  // input has ended. The caller owns the node.
  AudioBufferNode* read();
  // Ends the input (no more caller audio); with `discard`, frees what is queued.
  void end(bool discard);
  void setAccepting(bool accepting);
  bool accepting();
  bool hasQueued();
  void clear();
  // Moves every block queued in `from` to the back of this input.
  void takeQueued(AudioInput& from);

 private:
  std::mutex mMutex;
  std::condition_variable mCond;
  std::deque<AudioBufferNode*> mQueue;
  bool mEnded = false;
  bool mAccepting = false;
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
  // command with clearQueues first empties the command queue and the current
  // audio input. Any thread.
  void postCommand(Cmd* cmd);
  // Deletes every queued command and frees the current input's audio blocks.
  void clearAllQueues();
  // Appends one block of audio to the current input and wakes its reader.
  void appendAudio(AudioBufferNode* node);
  // Appends one block of the caller's audio while a recognition's audio
  // thread takes input; otherwise frees the block and returns false, so that
  // no audio waits for (and reaches) a later recognition.
  bool acceptCallerAudio(AudioBufferNode* node);
  // The current input's next block (see AudioInput::read).
  AudioBufferNode* readAudioBuffer();
  // Ends the current input (true) or replaces it by a fresh one (false).
  void setAudioEnd(bool ended);
  // Frees every block queued in the current input.
  void clearAudioQueue();
  // Closes the current input and frees its queued blocks (cancel, error,
  // destruction).
  void closeAudioInput();
  // True while audio blocks wait in the current input.
  bool hasQueuedAudio();
  // Executes one command on the command thread.
  void handleMessage(Cmd* cmd);

  // Hands the command thread to the caller, who posts a DestroyCmd and joins
  // it; the command thread deletes this recognizer before it ends (tests).
  std::thread releaseCommandThread();
  bool commandThreadStarted() const { return mCmdThreadStarted; }
  // Winds the recognizer down (a DestroyCmd's work), when no command thread runs it.
  virtual void shutdown() {}
  // Ends the recognizer's work for good, before its DestroyCmd is posted
  // (destroy, or a create that replaces it): no network or transport step
  // begins from now on, the one under way is cut, and the command thread
  // skips every command but the DestroyCmd. Any thread but the command
  // thread; does not wait for the network. The builds add their cuts.
  virtual void halt() { mHalted.store(true); }
  bool halted() const { return mHalted.load(); }
  // Ends this recognizer: posts it a DestroyCmd, after which its command
  // thread deletes it (without a command thread it is shut down and deleted
  // here). Returns the command thread for the caller to join once it holds
  // no lock a callback may need; inside a listener callback, where this
  // thread is one of the recognizer's and must not wait for the command
  // thread, that thread goes to the wind-down owner (WindDown.h) instead and
  // nothing is returned. Nothing of the recognizer may be used afterwards.
  std::thread end();
  // True on the command thread.
  bool onCommandThread() const { return std::this_thread::get_id() == mCmdThreadId; }

  void setResponseHandler(ResponseHandler* handler) { mResponseHandler.store(handler); }
  ResponseHandler* responseHandler() const { return mResponseHandler.load(); }
  Config* config() const { return mConfig; }

  // --- recognitions ------------------------------------------------------------
  // Opens the next recognition and returns its generation (any thread).
  int beginGeneration() { return mGeneration.fetch_add(1) + 1; }
  // Ends the current recognition without opening one (a cancel).
  void endGeneration() { mGeneration.fetch_add(1); }
  int generation() const { return mGeneration.load(); }
  // True (after one trace line naming `what`) when `generation` is not the
  // current one.
  bool isStale(int generation, const char* what) const;

  // --- audio threads ---------------------------------------------------------------
  // Gives `processor` a fresh input (taking the blocks queued in the current
  // one when no audio thread reads it), makes it the current input, ends the
  // input of an earlier recognition that still takes audio (as a cancel
  // does) and starts the processor's thread running `body`. Returns false
  // (the caller keeps the processor) when the thread could not be made.
  bool startAudioThread(AudioProcessor* processor, void (*body)(AudioProcessor*));
  // Called by an audio thread as it ends: forgets `processor`. The thread
  // frees the processor afterwards.
  void audioThreadEnded(AudioProcessor* processor);
  // Input ended by a stop: tells the audio thread of the current input.
  void completeAudio();
  // Input ended by a cancel, an error or destruction: closes the current
  // input, discarding what it holds, and tells every audio thread to end
  // without a stop. Does not wait.
  void endAudio();
  // endAudio, then waits until every audio thread has ended and reaps them
  // (the command thread's shutdown and tests; never an audio thread).
  void exitAudio();
  bool isAudioRunning();

  // --- notifications (any thread; nothing happens without a handler) --------
  void notifyStartOfSpeech(int generation);
  void notifyEndOfSpeech(int generation);
  void notifyReadyForSpeech(void* p);
  void notifyRMSresult(int value);
  void notifyErrorString(std::string text);
  void notifyPartialResult(int generation, std::map<std::string, std::string> result);
  void notifyResult(int generation, std::map<std::string, std::string> result);
  // Ends the recognition's audio (without waiting), then forwards `text`.
  void notifyError(int generation, std::string text);

  int stoppedSessionId() const { return mStoppedSessionId.load(); }

 protected:
  void setCmdHandler(CmdHandler* handler) { mCmdHandler.store(handler); }
  void setStoppedSessionId(int id) { mStoppedSessionId.store(id); }
  // Replaces the settings while audio threads may still read them (the
  // notification gates read them through an atomic copy of the pointer).
  void setConfig(Config* config) {
    mConfig = config;
    mNotifyConfig.store(config);
  }

  Config* mConfig;

 private:
  struct AudioThread {
    AudioProcessor* processor;  // null once its thread has ended
    std::shared_ptr<AudioInput> input;
    std::thread thread;
  };

  static void commandThreadRun(Recognizer* self);
  std::shared_ptr<AudioInput> currentInput();
  // Joins the audio threads that have ended.
  void reapAudioThreads();

  std::atomic<CmdHandler*> mCmdHandler{nullptr};
  std::atomic<Config*> mNotifyConfig;  // mConfig, for the audio threads
  std::atomic<ResponseHandler*> mResponseHandler{nullptr};

  std::deque<Cmd*> mCmdQueue;
  std::mutex mCmdMutex;
  std::condition_variable mCmdCond;

  std::mutex mHandOverMutex;
  std::condition_variable mHandOverCond;
  std::shared_ptr<AudioInput> mInput = std::make_shared<AudioInput>();
  std::list<AudioThread> mAudioThreads;

  std::atomic<bool> mHalted{false};
  std::atomic<int> mGeneration{0};
  std::atomic<int> mStoppedSessionId{-1};
  std::thread mCmdThread;
  std::thread::id mCmdThreadId;
  bool mCmdThreadStarted = false;
  const zr9asr::EndedFlag mCmdThreadEnded = std::make_shared<std::atomic<bool>>(false);
};

#endif  // ZR9ASR_RECOGNITION_RECOGNIZER_H
