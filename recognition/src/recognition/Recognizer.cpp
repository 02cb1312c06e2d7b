#include "Recognizer.h"

#include <system_error>
#include <utility>

#include "AsrLog.h"
#include "AudioProcessor.h"
#include "Config.h"
#include "ResponseHandler.h"

Recognizer::Recognizer(Config* config) : mConfig(config) {
  ASR_LOGW("ASR::Recognizer -> Start Thread -->");
  try {
    mCmdThread = std::thread(&Recognizer::commandThreadRun, this);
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
    if (mCmdThread.get_id() == std::this_thread::get_id()) {
      mCmdThread.detach();
    } else {
      mCmdThread.join();
    }
  }
  reapAudioThread();
  for (Cmd* cmd : mCmdQueue) delete cmd;
  for (AudioBufferNode* node : mAudioQueue) delete node;
}

std::thread Recognizer::releaseCommandThread() { return std::move(mCmdThread); }

void Recognizer::postCommand(Cmd* cmd) {
  if (cmd->clearQueues) {
    ASR_LOGW(" Cancel CMD posted %d", cmd->type);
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

void Recognizer::clearAllQueues() {
  ASR_LOGW("clearAllQueues ");
  while (Cmd* cmd = popFront(mCmdQueue, mCmdMutex)) delete cmd;
  clearAudioQueue();
}

void Recognizer::clearAudioQueue() {
  while (AudioBufferNode* node = popFront(mAudioQueue, mAudioMutex)) delete node;
}

void Recognizer::setAudioInput(bool open) {
  std::deque<AudioBufferNode*> left;
  {
    std::lock_guard<std::mutex> lock(mAudioMutex);
    mAudioInputOpen = open;
    // Closing empties the queue: what is left belongs to the recognition that
    // ended. Opening keeps it: every close emptied it, so what is there now
    // was queued for the recognition that starts.
    if (!open) left.swap(mAudioQueue);
  }
  for (AudioBufferNode* node : left) delete node;
}

void Recognizer::closeAudioInput() { setAudioInput(false); }

bool Recognizer::hasQueuedAudio() {
  std::lock_guard<std::mutex> lock(mAudioMutex);
  return !mAudioQueue.empty();
}

void Recognizer::appendAudio(AudioBufferNode* node) {
  {
    std::lock_guard<std::mutex> lock(mAudioMutex);
    mAudioQueue.push_back(node);
  }
  mAudioCond.notify_all();
}

bool Recognizer::acceptCallerAudio(AudioBufferNode* node) {
  {
    std::lock_guard<std::mutex> lock(mAudioMutex);
    if (mAudioInputOpen) {
      mAudioQueue.push_back(node);
      mAudioCond.notify_all();
      return true;
    }
  }
  delete node;
  return false;
}

AudioBufferNode* Recognizer::readAudioBuffer() {
  ASR_LOGE("AudioProcessor reading audio buffer IN");
  AudioBufferNode* node = nullptr;
  {
    std::unique_lock<std::mutex> lock(mAudioMutex);
    mAudioCond.wait(lock, [this] { return !mAudioQueue.empty() || mAudioEnd; });
    if (!mAudioQueue.empty()) {
      node = mAudioQueue.front();
      mAudioQueue.pop_front();
    }
  }
  ASR_LOGE("AudioProcessor reading audio buffer OUT");
  return node;
}

void Recognizer::setAudioEnd(bool ended) {
  std::deque<AudioBufferNode*> left;
  {
    std::lock_guard<std::mutex> lock(mAudioMutex);
    mAudioEnd = ended;
    mAudioInputOpen = false;
    // The audio thread ends with the queue drained; anything still there
    // belongs to the ended recognition.
    if (!ended) left.swap(mAudioQueue);
  }
  mAudioCond.notify_all();
  for (AudioBufferNode* node : left) delete node;
}

void Recognizer::handleMessage(Cmd* cmd) {
  ASR_LOGW("CmdType is %d", cmd->type);
  ASR_LOGW("No Stitching");
  if (CmdHandler* handler = mCmdHandler.load()) cmd->execute(handler);
}

void Recognizer::commandThreadRun(Recognizer* self) {
  if (self == nullptr) return;
  for (;;) {
    Cmd* cmd = nullptr;
    {
      std::unique_lock<std::mutex> lock(self->mCmdMutex);
      self->mCmdCond.wait(lock, [self] { return !self->mCmdQueue.empty(); });
      cmd = self->mCmdQueue.front();
      self->mCmdQueue.pop_front();
    }
    if (cmd == nullptr) {
      ASR_LOGW("Recognizer null command !!!");
      continue;
    }
    self->handleMessage(cmd);
    const int type = cmd->type;
    delete cmd;
    if (type == 7) break;
  }
  ASR_LOGW("_recognizer_threadrun_cb -> Thread Exit() -->");
  delete self;
}

// --- audio thread hand-over --------------------------------------------------

bool Recognizer::startAudioThread(AudioProcessor* processor, void (*body)(AudioProcessor*)) {
  reapAudioThread();
  // The new recognition takes caller audio from now on.
  setAudioInput(true);
  std::lock_guard<std::mutex> lock(mHandOverMutex);
  mAudioProcessor = processor;
  mAudioRunning = true;
  try {
    mAudioThread = std::thread(body, processor);
  } catch (const std::system_error&) {
    mAudioRunning = false;
    mAudioProcessor = nullptr;
    setAudioInput(false);
    return false;
  }
  return true;
}

void Recognizer::audioThreadEnded(AudioProcessor* processor) {
  std::unique_lock<std::mutex> lock(mHandOverMutex);
  if (mAudioProcessor == processor) mAudioProcessor = nullptr;
  mAudioRunning = false;
  mHandOverCond.notify_all();
  // The thread frees its processor next: not while an exit() still runs on it.
  mHandOverCond.wait(lock, [this] { return mExitsRunning == 0; });
}

void Recognizer::waitForAudioThreadEnd() {
  std::unique_lock<std::mutex> lock(mHandOverMutex);
  mHandOverCond.wait(lock, [this] { return !mAudioRunning; });
}

void Recognizer::completeAudio() {
  std::lock_guard<std::mutex> lock(mHandOverMutex);
  if (mAudioRunning && mAudioProcessor != nullptr) mAudioProcessor->completeaudioprocessing();
}

void Recognizer::exitRunningAudio(bool onlyWhileTakingInput) {
  AudioProcessor* processor = nullptr;
  {
    std::lock_guard<std::mutex> lock(mHandOverMutex);
    if (mAudioRunning && mAudioProcessor != nullptr &&
        (!onlyWhileTakingInput || mAudioProcessor->isRunning())) {
      processor = mAudioProcessor;
      ++mExitsRunning;
    }
  }
  if (processor != nullptr) {
    processor->exit();  // returns once the audio thread has ended
    {
      std::lock_guard<std::mutex> lock(mHandOverMutex);
      --mExitsRunning;
    }
    mHandOverCond.notify_all();
  }
  waitForAudioThreadEnd();
  reapAudioThread();
}

void Recognizer::exitAudio() { exitRunningAudio(false); }

void Recognizer::finishPreviousAudio() { exitRunningAudio(true); }

bool Recognizer::isAudioRunning() {
  std::lock_guard<std::mutex> lock(mHandOverMutex);
  return mAudioRunning;
}

void Recognizer::reapAudioThread() {
  std::thread ended;
  {
    std::lock_guard<std::mutex> lock(mHandOverMutex);
    if (!mAudioRunning) ended = std::move(mAudioThread);
  }
  if (ended.joinable()) ended.join();
}

// --- notifications -------------------------------------------------------------

void Recognizer::notifyStartOfSpeech() {
  ResponseHandler* handler = mResponseHandler.load();
  if (handler == nullptr || !mConfig->getIsSpeechDetectionNotificationRequired()) return;
  ASR_LOGW("ASR::Recognizer notifyStartOfSpeech() ");
  handler->onSpeechStarted();
}

void Recognizer::notifyEndOfSpeech() {
  ResponseHandler* handler = mResponseHandler.load();
  if (handler == nullptr || !mConfig->getIsSpeechDetectionNotificationRequired()) return;
  ASR_LOGW("ASR::Recognizer notifyEndOfSpeech() ");
  handler->onSpeechEnded();
}

void Recognizer::notifyReadyForSpeech(void* p) {
  ResponseHandler* handler = mResponseHandler.load();
  if (handler == nullptr || !mConfig->getIsSpeechDetectionNotificationRequired()) return;
  ASR_LOGW("ASR::Recognizer notifyReadyForSpeech() ");
  handler->onReadyForSpeech(p);
}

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

void Recognizer::notifyPartialResult(std::map<std::string, std::string> result) {
  ResponseHandler* handler = mResponseHandler.load();
  if (handler == nullptr) return;
  ASR_LOGW("ASR::Recognizer notifyPartialResult() ");
  handler->onPartialResult(result);
}

void Recognizer::notifyResult(std::map<std::string, std::string> result) {
  ResponseHandler* handler = mResponseHandler.load();
  if (handler == nullptr) return;
  ASR_LOGW("ASR::Recognizer onResult() ");
  handler->onResult(result);
}

void Recognizer::notifyError(std::string text) {
  ResponseHandler* handler = mResponseHandler.load();
  if (handler == nullptr) return;
  closeAudioInput();
  exitAudio();
  ASR_LOGE("ASR::Recognizer notifyError() ");
  handler->onError(text);
}
