/*
 * Implements the recognizer base. A command thread drains a mutex-guarded queue and runs each
 * command through the command handler, until a command of type 7 ends the loop and the thread
 * deletes the recognizer. Caller audio flows into the current AudioInput. startAudioThread
 * replaces it under the hand-over mutex with a fresh input for each recognition, so each audio
 * thread reads its own queue. Audio threads report their end through audioThreadEnded, which lets
 * exitAudio stop waiting and lets the ended threads be joined. Notifications load the response
 * handler atomically and drop anything whose generation is no longer current.
 */
#include "Recognizer.h"

#include <system_error>
#include <utility>

#include "AsrLog.h"
#include "ListenerCall.h"
#include "AudioProcessor.h"
#include "Config.h"
#include "ResponseHandler.h"

// mNotifyConfig starts as the same pointer as mConfig. If the thread cannot be made, the
// system_error is only logged and mCmdThreadStarted stays false; end() then shuts the recognizer
// down and deletes it itself.
Recognizer::Recognizer(Config* config) : mConfig(config), mNotifyConfig(config) {
  ASR_LOGW("ASR::Recognizer -> Start Thread -->");
  try {
    mCmdThread = std::thread(&Recognizer::commandThreadRun, this);
    mCmdThreadId = mCmdThread.get_id();
    mCmdThreadStarted = true;
    ASR_LOGW("ASR::Recognizer -> Thread created -->");
  } catch (const std::system_error& e) {
    ASR_LOGE("ASR::Recognizer -> Thread creation failed %s", e.what());
  }
}

Recognizer::~Recognizer() {
  // Runs on the command thread itself after a DestroyCmd: its handle was
  // handed to the destroyer, who joins it.
  if (mCmdThread.joinable()) {
    // When commandThreadRun deletes the recognizer and the handle was never released, this code
    // runs on the thread the handle names; joining would then throw, so the handle is detached.
    if (mCmdThread.get_id() == std::this_thread::get_id()) {
      mCmdThread.detach();
    } else {
      mCmdThread.join();
    }
  }
  // exitAudio waits for and joins every audio thread other than the caller before the members they
  // use are destroyed. Commands that were never executed are freed last.
  exitAudio();
  for (Cmd* cmd : mCmdQueue) delete cmd;
}

std::thread Recognizer::releaseCommandThread() { return std::move(mCmdThread); }

std::thread Recognizer::end() {
  // Moving the handle out leaves mCmdThread non-joinable, so the destructor that later runs on the
  // command thread neither joins nor detaches it.
  std::thread commandThread = releaseCommandThread();
  if (!mCmdThreadStarted) {
    // Without a command thread nothing would execute a DestroyCmd.
    shutdown();
    delete this;
    return std::thread();
  }
  // Taken before the DestroyCmd, after which this recognizer may be gone.
  const zr9asr::EndedFlag ended = mCmdThreadEnded;
  postCommand(new DestroyCmd());
  // A callback thread must not block on the command thread, so the handle goes to the wind-down
  // owner together with the flag copied above.
  if (zr9asr::insideListenerCall()) {
    zr9asr::windDownInBackground(std::move(commandThread), ended);
    return std::thread();
  }
  return commandThread;
}

void Recognizer::postCommand(Cmd* cmd) {
  if (cmd->clearQueues) {
    ASR_LOGW(" Cancel CMD posted %d", cmd->type);
    // clearAllQueues takes the command mutex itself, so it runs before the lock below. Example:
    // with three commands queued, a clearing command deletes all three and the current input's
    // blocks, then becomes the only entry unless another thread posts between the two steps.
    clearAllQueues();
  } else {
    ASR_LOGW(" other thanCancel CMD posted %d", cmd->type);
  }
  // Signalled under the lock: a DestroyCmd lets the command thread delete
  // this recognizer as soon as it can take the command.
  std::lock_guard<std::mutex> lock(mCmdMutex);
  mCmdQueue.push_back(cmd);
  mCmdCond.notify_one();
}

namespace {

// Takes the front entry of `queue` under `mutex`; null once it is empty. The
// caller deletes what it gets outside the lock.
template <typename T>
T* popFront(std::deque<T*>& queue, std::mutex& mutex) {
  std::lock_guard<std::mutex> lock(mutex);
  if (queue.empty()) return nullptr;
  T* front = queue.front();
  queue.pop_front();
  return front;
}

}  // namespace

// Commands are popped one at a time so that each delete runs outside the command mutex.
void Recognizer::clearAllQueues() {
  ASR_LOGW("clearAllQueues ");
  while (Cmd* cmd = popFront(mCmdQueue, mCmdMutex)) delete cmd;
  clearAudioQueue();
}

// --- audio inputs -----------------------------------------------------------------

AudioInput::~AudioInput() {
  for (AudioBufferNode* node : mQueue) delete node;
}

// Unlike offer, this appends even after end() or while the input does not accept, and it notifies
// after releasing the lock.
void AudioInput::append(AudioBufferNode* node) {
  {
    std::lock_guard<std::mutex> lock(mMutex);
    mQueue.push_back(node);
  }
  mCond.notify_all();
}

// A refused node is deleted after the lock is released; the caller never owns the node after the
// call.
bool AudioInput::offer(AudioBufferNode* node) {
  {
    std::lock_guard<std::mutex> lock(mMutex);
    if (mAccepting) {
      mQueue.push_back(node);
      mCond.notify_all();
      return true;
    }
  }
  delete node;
  return false;
}

// Blocks still queued after end() are returned one by one. Null comes only once the queue is empty
// and the input has ended, which is the reader's signal to stop.
AudioBufferNode* AudioInput::read() {
  ASR_LOGE("AudioProcessor reading audio buffer IN");
  AudioBufferNode* node = nullptr;
  {
    std::unique_lock<std::mutex> lock(mMutex);
    mCond.wait(lock, [this] { return !mQueue.empty() || mEnded; });
    if (!mQueue.empty()) {
      node = mQueue.front();
      mQueue.pop_front();
    }
  }
  ASR_LOGE("AudioProcessor reading audio buffer OUT");
  return node;
}

// Without discard, queued blocks stay readable so a reader can drain them; with discard they are
// swapped out and freed outside the lock. Either way accepting turns off, and notify_all wakes a
// reader blocked in read.
void AudioInput::end(bool discard) {
  std::deque<AudioBufferNode*> left;
  {
    std::lock_guard<std::mutex> lock(mMutex);
    mEnded = true;
    mAccepting = false;
    if (discard) left.swap(mQueue);
  }
  mCond.notify_all();
  for (AudioBufferNode* node : left) delete node;
}

void AudioInput::setAccepting(bool accepting) {
  std::lock_guard<std::mutex> lock(mMutex);
  // Once ended, an input can never accept again.
  mAccepting = accepting && !mEnded;
}

bool AudioInput::accepting() {
  std::lock_guard<std::mutex> lock(mMutex);
  return mAccepting;
}

bool AudioInput::hasQueued() {
  std::lock_guard<std::mutex> lock(mMutex);
  return !mQueue.empty();
}

// Only the queued blocks go; the ended and accepting states are left unchanged.
void AudioInput::clear() {
  std::deque<AudioBufferNode*> left;
  {
    std::lock_guard<std::mutex> lock(mMutex);
    left.swap(mQueue);
  }
  for (AudioBufferNode* node : left) delete node;
}

// The two mutexes are taken one after the other, never together, and the blocks keep their order
// behind those already queued here. When `from` is empty, nothing is notified.
void AudioInput::takeQueued(AudioInput& from) {
  std::deque<AudioBufferNode*> moved;
  {
    std::lock_guard<std::mutex> lock(from.mMutex);
    moved.swap(from.mQueue);
  }
  if (moved.empty()) return;
  {
    std::lock_guard<std::mutex> lock(mMutex);
    mQueue.insert(mQueue.end(), moved.begin(), moved.end());
  }
  mCond.notify_all();
}

// Returns a shared copy, so the input stays alive for the whole forwarded call even if
// startAudioThread or setAudioEnd swaps mInput meanwhile.
std::shared_ptr<AudioInput> Recognizer::currentInput() {
  std::lock_guard<std::mutex> lock(mHandOverMutex);
  return mInput;
}

void Recognizer::clearAudioQueue() { currentInput()->clear(); }

void Recognizer::closeAudioInput() { currentInput()->end(true); }

bool Recognizer::hasQueuedAudio() { return currentInput()->hasQueued(); }

void Recognizer::appendAudio(AudioBufferNode* node) { currentInput()->append(node); }

bool Recognizer::acceptCallerAudio(AudioBufferNode* node) { return currentInput()->offer(node); }

AudioBufferNode* Recognizer::readAudioBuffer() { return currentInput()->read(); }

// With true, the current input ends and keeps its blocks for its reader. With false, it is
// replaced by a fresh, empty input; that input refuses offered caller audio (mAccepting starts
// false), though appendAudio still adds to it.
void Recognizer::setAudioEnd(bool ended) {
  if (ended) {
    currentInput()->end(false);
    return;
  }
  std::lock_guard<std::mutex> lock(mHandOverMutex);
  mInput = std::make_shared<AudioInput>();
}

void Recognizer::handleMessage(Cmd* cmd) {
  ASR_LOGW("CmdType is %d", cmd->type);
  // After halt, every command except type 7 is dropped without being executed. A command is also
  // dropped when no handler is set; in both cases the caller still deletes it.
  if (mHalted.load() && cmd->type != 7) {
    // Nothing begins after a destroy: only the DestroyCmd's shutdown runs.
    ASR_LOGW("command %d skipped: the recognizer is ending", cmd->type);
    return;
  }
  ASR_LOGW("No Stitching");
  if (CmdHandler* handler = mCmdHandler.load()) cmd->execute(handler);
}

void Recognizer::commandThreadRun(Recognizer* self) {
  if (self == nullptr) return;
  // The shared flag is copied first because the recognizer is deleted below; the copy outlives it
  // and tells the wind-down owner that this thread finished.
  const zr9asr::EndedFlag ended = self->mCmdThreadEnded;
  for (;;) {
    Cmd* cmd = nullptr;
    {
      std::unique_lock<std::mutex> lock(self->mCmdMutex);
      self->mCmdCond.wait(lock, [self] { return !self->mCmdQueue.empty(); });
      cmd = self->mCmdQueue.front();
      self->mCmdQueue.pop_front();
    }
    // A null pointer that was posted is logged and skipped.
    if (cmd == nullptr) {
      ASR_LOGW("Recognizer null command !!!");
      continue;
    }
    self->handleMessage(cmd);
    // The type is read before the delete. Type 7 ends the loop; the flag is set only after the
    // recognizer's destructor has run.
    const int type = cmd->type;
    delete cmd;
    if (type == 7) break;
  }
  ASR_LOGW("_recognizer_threadrun_cb -> Thread Exit() -->");
  delete self;
  ended->store(true);
}

// Example: a result of generation 3 that arrives after a cancel raised the counter to 4 is logged
// and dropped.
bool Recognizer::isStale(int generation, const char* what) const {
  const int current = mGeneration.load();
  if (generation == current) return false;
  ASR_LOGW("dropped %s of ended recognition %d (current %d)", what, generation, current);
  return true;
}

// --- audio threads ------------------------------------------------------------------

bool Recognizer::startAudioThread(AudioProcessor* processor, void (*body)(AudioProcessor*)) {
  // Audio threads that have already ended are joined first, outside the hand-over lock.
  reapAudioThreads();
  auto input = std::make_shared<AudioInput>();
  std::lock_guard<std::mutex> lock(mHandOverMutex);
  bool currentIsRead = false;
  for (AudioThread& running : mAudioThreads) {
    if (running.processor == nullptr) continue;
    // If some audio thread reads the current input, its blocks stay with that thread; only an
    // unread current input hands its queue to the new one.
    if (running.input == mInput) currentIsRead = true;
    // An earlier recognition that still takes input ends as a cancel ends it.
    if (running.processor->isRunning()) running.processor->exit();
  }
  // Blocks queued while no audio thread read them belong to this recognition.
  if (!currentIsRead) input->takeQueued(*mInput);
  // The new input accepts caller audio before its thread starts, so blocks sent right after the
  // start are kept.
  input->setAccepting(true);
  processor->setInput(input);
  // The entry is listed before the thread runs so that the thread's call to audioThreadEnded finds
  // it.
  mAudioThreads.push_back(AudioThread{processor, input, std::thread()});
  try {
    mAudioThreads.back().thread = std::thread(body, processor);
  } catch (const std::system_error&) {
    // On failure everything is undone: the taken blocks go back to the current input, which stays
    // current.
    mAudioThreads.pop_back();
    input->end(false);
    if (!currentIsRead) mInput->takeQueued(*input);
    return false;
  }
  mInput = input;
  return true;
}

// Only the processor pointer is cleared; the entry and its thread handle remain until exitAudio or
// reapAudioThreads joins them. The notify wakes exitAudio's wait.
void Recognizer::audioThreadEnded(AudioProcessor* processor) {
  {
    std::lock_guard<std::mutex> lock(mHandOverMutex);
    for (AudioThread& running : mAudioThreads)
      if (running.processor == processor) running.processor = nullptr;
  }
  mHandOverCond.notify_all();
}

// Only the thread that reads the current input is told to complete; threads of earlier
// recognitions are left as they are.
void Recognizer::completeAudio() {
  std::lock_guard<std::mutex> lock(mHandOverMutex);
  for (AudioThread& running : mAudioThreads)
    if (running.processor != nullptr && running.input == mInput)
      running.processor->completeaudioprocessing();
}

// Every listed processor still alive is told to exit, whichever input it reads, while the
// hand-over lock is held.
void Recognizer::endAudio() {
  std::lock_guard<std::mutex> lock(mHandOverMutex);
  for (AudioThread& running : mAudioThreads)
    if (running.processor != nullptr) running.processor->exit();
}

void Recognizer::exitAudio() {
  endAudio();
  std::list<AudioThread> ended;
  {
    std::unique_lock<std::mutex> lock(mHandOverMutex);
    const std::thread::id self = std::this_thread::get_id();
    // An audio thread never waits for itself; its own entry stays listed.
    mHandOverCond.wait(lock, [this, self] {
      for (const AudioThread& running : mAudioThreads)
        if (running.processor != nullptr && running.thread.get_id() != self) return false;
      return true;
    });
    for (auto it = mAudioThreads.begin(); it != mAudioThreads.end();) {
      if (it->thread.get_id() != self) {
        ended.splice(ended.end(), mAudioThreads, it++);
      } else {
        ++it;
      }
    }
  }
  for (AudioThread& thread : ended)
    if (thread.thread.joinable()) thread.thread.join();
}

// True while any listed thread, including one of an earlier recognition, has not reported its end.
bool Recognizer::isAudioRunning() {
  std::lock_guard<std::mutex> lock(mHandOverMutex);
  for (const AudioThread& running : mAudioThreads)
    if (running.processor != nullptr) return true;
  return false;
}

void Recognizer::reapAudioThreads() {
  std::list<AudioThread> ended;
  {
    std::lock_guard<std::mutex> lock(mHandOverMutex);
    const std::thread::id self = std::this_thread::get_id();
    for (auto it = mAudioThreads.begin(); it != mAudioThreads.end();) {
      if (it->processor == nullptr && it->thread.get_id() != self) {
        ended.splice(ended.end(), mAudioThreads, it++);
      } else {
        ++it;
      }
    }
  }
  // Each of them has ended its work: the join only collects the thread.
  for (AudioThread& thread : ended)
    if (thread.thread.joinable()) thread.thread.join();
}

// --- notifications -------------------------------------------------------------

void Recognizer::notifyStartOfSpeech(int generation) {
  ResponseHandler* handler = mResponseHandler.load();
  // Speech events pass only when the current settings ask for speech detection notifications, read
  // through mNotifyConfig. The handler is loaded once, so a concurrent setResponseHandler cannot
  // change it mid-call.
  if (handler == nullptr || !mNotifyConfig.load()->getIsSpeechDetectionNotificationRequired()) return;
  if (isStale(generation, "beginning of speech")) return;
  ASR_LOGW("ASR::Recognizer notifyStartOfSpeech() ");
  handler->onSpeechStarted();
}

void Recognizer::notifyEndOfSpeech(int generation) {
  ResponseHandler* handler = mResponseHandler.load();
  if (handler == nullptr || !mNotifyConfig.load()->getIsSpeechDetectionNotificationRequired()) return;
  if (isStale(generation, "end of speech")) return;
  ASR_LOGW("ASR::Recognizer notifyEndOfSpeech() ");
  handler->onSpeechEnded();
}

// This notification carries no generation, so it is never dropped as stale.
void Recognizer::notifyReadyForSpeech(void* p) {
  ResponseHandler* handler = mResponseHandler.load();
  if (handler == nullptr || !mNotifyConfig.load()->getIsSpeechDetectionNotificationRequired()) return;
  ASR_LOGW("ASR::Recognizer notifyReadyForSpeech() ");
  handler->onReadyForSpeech(p);
}

// RMS values and error strings skip both the settings gate and the generation check.
void Recognizer::notifyRMSresult(int value) {
  ResponseHandler* handler = mResponseHandler.load();
  if (handler == nullptr) return;
  ASR_LOGW("ASR::Recognizer notifyRMSresult() ");
  handler->onRMSresult(value);
}

void Recognizer::notifyErrorString(std::string text) {
  ResponseHandler* handler = mResponseHandler.load();
  if (handler == nullptr) return;
  ASR_LOGE("ASR::Recognizer notifyErrorString() ");
  handler->onErrorString(text);
}

void Recognizer::notifyPartialResult(int generation, std::map<std::string, std::string> result) {
  ResponseHandler* handler = mResponseHandler.load();
  if (handler == nullptr || isStale(generation, "partial result")) return;
  ASR_LOGW("ASR::Recognizer notifyPartialResult() ");
  handler->onPartialResult(result);
}

void Recognizer::notifyResult(int generation, std::map<std::string, std::string> result) {
  ResponseHandler* handler = mResponseHandler.load();
  if (handler == nullptr || isStale(generation, "result")) return;
  ASR_LOGW("ASR::Recognizer onResult() ");
  handler->onResult(result);
}

void Recognizer::notifyError(int generation, std::string text) {
  ResponseHandler* handler = mResponseHandler.load();
  // Only an error of the current generation closes the audio; a stale one leaves the running
  // recognition's input alone.
  if (handler == nullptr || isStale(generation, "error")) return;
  // The failed recognition takes no more audio; its audio thread ends by
  // itself (no wait here: this may run on any library thread).
  closeAudioInput();
  endAudio();
  ASR_LOGE("ASR::Recognizer notifyError() ");
  handler->onError(text);
}
