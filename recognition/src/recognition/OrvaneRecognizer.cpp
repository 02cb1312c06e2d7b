#include "OrvaneRecognizer.h"
#include "RecognitionMode.h"

#include <utility>

#include "AsrLog.h"
#include "AudioProcessor.h"
#include "Config.h"
#include "GrpcClientAsr.h"

OrvaneRecognizer::OrvaneRecognizer(Config* config) : Recognizer(config) {
  ASR_LOGW(" : OrvaneRecognizer() %p", static_cast<void*>(config));
  initTransportSecurity();
  setState(IDLE);
  setAsrMode();
  mCancelled = false;
  mNextSessionId = 1;
  mTotalFrames = 0;
  mResultThread = new ASRResultThread();
  mResultThread->setRecognizer(this);
  mResultThread->start();
  newQuilloInstance();
  if (GrpcClientAsr* current = mCurInstance.load()) current->construct();
  mHandler = new OrvaneCmdHandler(this);
  setCmdHandler(mHandler);
}

OrvaneRecognizer::~OrvaneRecognizer() {
  ASR_LOGW("~OrvaneRecognizer() destruct");
  setCmdHandler(nullptr);
  delete mHandler;
  // The shutdown (DestroyCmd) has freed every instance; should any be left,
  // they go before the result thread they hand results to, each joining its
  // reader thread outside the lock.
  std::vector<GrpcClientAsr*> left;
  {
    std::lock_guard<std::mutex> lock(mInstanceMutex);
    for (auto& entry : instanceList) left.push_back(entry.second);
    left.insert(left.end(), mDropped.begin(), mDropped.end());
    instanceList.clear();
    mDropped.clear();
    mCurInstance.store(nullptr);
    mNextInstance.store(nullptr);
  }
  for (GrpcClientAsr* instance : left) delete instance;
  if (mResultThread != nullptr) {
    mResultThread->stopASRResultThread();
    delete mResultThread;
  }
  delete mStartingAudio;
}

void OrvaneRecognizer::adopt(Config* config, ResponseHandler* handler) {
  mAdoptedConfig.reset(config);
  mAdoptedHandler.reset(handler);
}

GrpcClientAsr* OrvaneRecognizer::makeInstance() {
  return new GrpcClientAsr(mNextSessionId.fetch_add(1), this, mConfig, mResultThread);
}

void OrvaneRecognizer::cutIfEndedLocked(GrpcClientAsr* instance) {
  // A halt or a cancel takes this mutex after it has marked the end, so an
  // instance listed before it is cut by it and one listed after it sees it.
  // The command generation is the command thread's (and nothing runs on it
  // yet while the constructor lists the first instances).
  if (halted() || mCommandGeneration != generation()) instance->interrupt();
}

void OrvaneRecognizer::moveOn(GrpcClientAsr* made) {
  std::lock_guard<std::mutex> lock(mInstanceMutex);
  mCurInstance.store(mNextInstance.load());
  mNextInstance.store(made);
  instanceList[made->sessionId()] = made;
  cutIfEndedLocked(made);
}

size_t OrvaneRecognizer::instanceCount() {
  std::lock_guard<std::mutex> lock(mInstanceMutex);
  return instanceList.size();
}

void OrvaneRecognizer::newQuilloInstance() {
  ASR_LOGW("in newQuilloInstance");
  GrpcClientAsr* current = makeInstance();
  GrpcClientAsr* next = makeInstance();
  {
    std::lock_guard<std::mutex> lock(mInstanceMutex);
    mCurInstance.store(current);
    instanceList[current->sessionId()] = current;
    mNextInstance.store(next);
    instanceList[next->sessionId()] = next;
    cutIfEndedLocked(current);
    cutIfEndedLocked(next);
  }
  ASR_LOGW("in newQuilloInstance-created mCurInstance %p", static_cast<void*>(current));
  ASR_LOGW("in newQuilloInstance-created mNextInstance %p", static_cast<void*>(next));
}

void OrvaneRecognizer::setAsrMode() {
  mAsrMode.store(zr9asr::RecognitionModeOf(mConfig->getASRMode(), mAsrMode.load()));
}

void OrvaneRecognizer::startProcessingAudio(Config* config, int generation) {
  if (mConfig != config) setConfig(config);
  setAsrMode();
  {
    std::lock_guard<std::mutex> lock(mCancelMutex);
    mCancelled = false;
  }
  AudioProcessorConfig audio;
  audio.samplingRate = mConfig->getSamplingRate();
  audio.epdThresholdMs = mConfig->getEPDThresholdDuration();
  audio.speechThresholdMs = 1;
  audio.encoding = mConfig->getIsEncodingRequired();
  audio.speechDetection = mConfig->getIsSpeechDetectionRequired();
  audio.noiseSeparation = mConfig->getIsEnableNoiseSeparation();
  audio.reserved1 = false;
  audio.reserved2 = false;
  audio.recordedBufferNeeded = mConfig->getIsRecordedBufferNeeded();
  audio.recordingRequired = mConfig->getIsRecordingRequired();
  audio.epdSessionEnd = mConfig->getIsEPDSessionEnd();
  // Its thread starts in beginAudio, once the start command is queued; it
  // takes the speech detector once an earlier recognition's thread let it go.
  delete mStartingAudio;
  mStartingAudio = new AudioProcessor(audio, this, generation);
  mResultThread->CancelASRResultThread();
  // Calls of an earlier recognition (a stopped one still waiting for its
  // final, or one stuck in a write) end now: their results would be dropped.
  // Under the instance lock, so the command thread frees none of them meanwhile.
  {
    std::lock_guard<std::mutex> lock(mInstanceMutex);
    for (auto& entry : instanceList)
      if (entry.second->isOpened() || entry.second->openUnderWay()) entry.second->interrupt();
  }

  // The recognition's instances are made by its start command, on the
  // command thread: only that thread makes and frees instances.
  ASR_LOGW("startProcessingAudio() Cur %p, Next %p", static_cast<void*>(mCurInstance.load()),
           static_cast<void*>(mNextInstance.load()));
}

void OrvaneRecognizer::beginAudio() {
  AudioProcessor* processor = mStartingAudio;
  mStartingAudio = nullptr;
  if (processor != nullptr && !processor->start()) delete processor;
}

void OrvaneRecognizer::stopProcessingAudio() {
  completeAudio();
  ASR_LOGW("stopProcessingAudio()");
}

void OrvaneRecognizer::cancelProcessingAudio() {
  closeAudioInput();
  exitAudio();
  ASR_LOGW("cancelProcessingAudio()");
}

void OrvaneRecognizer::abort() {
  // Nothing of the cancelled recognition reaches the listener from now on.
  endGeneration();
  // The audio thread ends by itself: no wait here, this may be the audio
  // thread (a listener callback) or any other.
  closeAudioInput();
  endAudio();
  ASR_LOGW("cancelProcessingAudio()");
  setCancelled();
  {
    // Each call is cut under the instance lock: the command thread frees an
    // instance only once it has taken it out of the map under this lock, so
    // none of these is freed while it is cut. Cutting does not wait; the
    // command thread drops the instances when it executes the CancelCmd and
    // frees them, joining their reader threads.
    std::lock_guard<std::mutex> lock(mInstanceMutex);
    GrpcClientAsr* current = mCurInstance.load();
    GrpcClientAsr* next = mNextInstance.load();
    if (current != nullptr) current->cancel();
    ASR_LOGW("in abort()");
    if (next != nullptr) next->cancel();
    // Earlier instances still reading their finals belong to the cancelled
    // recognition too: nothing of theirs may reach the next one.
    for (auto& entry : instanceList)
      if (entry.second != current && entry.second != next) entry.second->cancel();
  }
  mResultThread->CancelASRResultThread();
}

void OrvaneRecognizer::halt() {
  Recognizer::halt();  // before the lock: instances listed after it see it
  std::lock_guard<std::mutex> lock(mInstanceMutex);
  for (auto& entry : instanceList) entry.second->interrupt();
  for (GrpcClientAsr* instance : mDropped) instance->interrupt();
}

bool OrvaneRecognizer::currentInstanceUsed() {
  GrpcClientAsr* current = mCurInstance.load();
  return current == nullptr || current->isOpened() || current->isEnded();
}

void OrvaneRecognizer::freshInstances() {
  std::vector<GrpcClientAsr*> retired = dropAllInstances();
  for (GrpcClientAsr* instance : retired) instance->interrupt();
  if (retired.empty()) {
    ASR_LOGW("startProcessingAudio() instanceList.size() is ZERO");
  } else {
    ASR_LOGW("start() on fresh instances");
  }
  mNextSessionId = 1;
  mTotalFrames = 0;
  newQuilloInstance();
}

std::vector<GrpcClientAsr*> OrvaneRecognizer::dropAllInstances() {
  std::vector<GrpcClientAsr*> dropped;
  std::lock_guard<std::mutex> lock(mInstanceMutex);
  mCurInstance.store(nullptr);
  mNextInstance.store(nullptr);
  for (auto& entry : instanceList) {
    dropped.push_back(entry.second);
    mDropped.push_back(entry.second);
  }
  instanceList.clear();
  return dropped;
}

void OrvaneRecognizer::DeleteAllInstances() {
  // Closed under the instance lock (the command thread frees none of them
  // meanwhile) and left where they are: the next start command finds its
  // current instance ended and replaces them all by fresh ones numbered from
  // 1, on the command thread, which alone makes and frees instances.
  std::lock_guard<std::mutex> lock(mInstanceMutex);
  ASR_LOGW("DeleteAllInstances Total Instances :[%zu] ", instanceList.size());
  for (auto& entry : instanceList) entry.second->close();
  ASR_LOGW("DeleteAllInstances Instances :[%zu] ", instanceList.size());
}

void OrvaneRecognizer::reapDroppedInstances() {
  std::vector<GrpcClientAsr*> reaped;
  {
    std::lock_guard<std::mutex> lock(mInstanceMutex);
    reaped.swap(mDropped);
  }
  // Out of every list: no other thread can reach them any more. Each was
  // cancelled or closed when it was dropped; the destructor joins its reader
  // thread (and cuts a call that is somehow still open).
  for (GrpcClientAsr* instance : reaped) delete instance;
}

void OrvaneRecognizer::shutdown() {
  ASR_LOGW("Shutting down recognizer %lu", 0UL);
  cancelProcessingAudio();
  reset();
  closeAllInstances();
  mResultThread->stopASRResultThread();
  delete mResultThread;
  mResultThread = nullptr;
  mTotalFrames = 0;
}

void OrvaneRecognizer::setState(orvanerecog_state state) {
  ASR_LOGW("State::[%d]:[%d]", static_cast<int>(mState.load()), static_cast<int>(state));
  mState.store(state);
}

void OrvaneRecognizer::setSeqNum(int seqNum) {
  if (GrpcClientAsr* current = mCurInstance.load()) current->setSeqNum(seqNum);
}

int OrvaneRecognizer::getCurInstanceSessId() {
  GrpcClientAsr* current = mCurInstance.load();
  return current != nullptr ? current->sessionId() : 0;
}

bool OrvaneRecognizer::speechTimeLimitExceeded() {
  GrpcClientAsr* current = mCurInstance.load();
  return current != nullptr && current->isSpeechTimeLimitExceeded();
}

bool OrvaneRecognizer::quilloOpen() {
  GrpcClientAsr* current = mCurInstance.load();
  if (current == nullptr) return false;
  if (!current->isOpened()) current->setGeneration(mCommandGeneration);
  return current->open(false);
}

bool OrvaneRecognizer::quilloPrepare() {
  GrpcClientAsr* current = mCurInstance.load();
  return current != nullptr && current->prepare(2);
}

bool OrvaneRecognizer::quilloSend(int generation, unsigned char* data, int len) {
  // The instance is taken before the check: a cancel or a start moves to the
  // next recognition before it replaces the instances, so an instance taken
  // while the packet's recognition runs is one of its own (at worst one that
  // a cancel has just cut, which writes nothing).
  GrpcClientAsr* current = mCurInstance.load();
  if (current == nullptr || generation != Recognizer::generation()) return false;
  return current->send(data, len);
}

bool OrvaneRecognizer::quilloProcess(bool, std::map<std::string, std::string> result) {
  GrpcClientAsr* current = mCurInstance.load();
  return current != nullptr && current->process(std::move(result));
}

void OrvaneRecognizer::openNextInstance() {
  GrpcClientAsr* next = mNextInstance.load();
  if (next == nullptr || next->isOpened() || next->openUnderWay()) return;
  ASR_LOGW("calling openAsync() from start()->openNextInstance()");
  next->setGeneration(mCommandGeneration);
  next->open(false);
}

void OrvaneRecognizer::openNextInstanceOnSwitch() {
  GrpcClientAsr* next = mNextInstance.load();
  if (next == nullptr || next->isOpened() || next->openUnderWay()) return;
  ASR_LOGW("calling openAsync() from switchInstance()");
  next->setGeneration(mCommandGeneration);
  next->open(false);
}

void OrvaneRecognizer::switchInstance() {
  {
    std::lock_guard<std::mutex> cancelLock(mCancelMutex);
    ASR_LOGW("switchInstance() mAvailableInstance exist and isSpeechTimeLimitExceeded End");
    moveOn(makeInstance());
  }
  ASR_LOGW("inside switchInstance()");
}

void OrvaneRecognizer::switchInstanceOnCancel() {
  GrpcClientAsr* current = mCurInstance.load();
  GrpcClientAsr* next = mNextInstance.load();
  if (current != nullptr && next != nullptr) {
    if (current->isOpened()) return;
    ASR_LOGW("switchInstanceOnCancel() current is not open ");
  } else if (current == nullptr && next != nullptr) {
    ASR_LOGW("switchInstanceOnCancel() current is NULL ");
  } else {
    return;
  }
  moveOn(makeInstance());
}

void OrvaneRecognizer::closeAllInstances() {
  std::vector<GrpcClientAsr*> instances;
  size_t listed = 0;
  {
    std::lock_guard<std::mutex> lock(mInstanceMutex);
    listed = instanceList.size();
    ASR_LOGW("Start Total Instances :[%zu] ", listed);
    for (auto& entry : instanceList) instances.push_back(entry.second);
    for (GrpcClientAsr* dropped : mDropped) instances.push_back(dropped);
    instanceList.clear();
    mDropped.clear();
    mCurInstance.store(nullptr);
    mNextInstance.store(nullptr);
  }
  for (GrpcClientAsr* instance : instances) {
    if (instance->cancel()) {
      delete instance;
    } else {
      ASR_LOGW("End Total Instances ignoring:[%p] ", static_cast<void*>(instance));
    }
  }
  ASR_LOGW("End Total Instances :[%zu] ", listed);
}

void OrvaneRecognizer::reset() {
  setState(IDLE);
  clearAllQueues();
  clearCancelled();
}

void OrvaneRecognizer::setCancelled() {
  std::lock_guard<std::mutex> lock(mCancelMutex);
  if (!mCancelled) ASR_LOGW("Cancel flag set");
  mCancelled = true;
}

void OrvaneRecognizer::clearCancelled() {
  std::lock_guard<std::mutex> lock(mCancelMutex);
  if (mCancelled) ASR_LOGW("Cancel flag cleared");
  mCancelled = false;
}

bool OrvaneRecognizer::checkIfCancelledCalledAlready() {
  std::lock_guard<std::mutex> lock(mCancelMutex);
  if (mCancelled) ASR_LOGW("checkIfCancelledCalledAlready ()Cancel %d ", 1);
  return mCancelled;
}

void OrvaneRecognizer::RemoveInstance(GrpcClientAsr* instance) {
  ASR_LOGW("RemoveInstance Instance :[%p] ", static_cast<void*>(instance));
  std::lock_guard<std::mutex> lock(mInstanceMutex);
  for (auto it = instanceList.begin(); it != instanceList.end();) {
    it = it->second == instance ? instanceList.erase(it) : std::next(it);
  }
}

void OrvaneRecognizer::ResetAllInstances() {
  std::vector<GrpcClientAsr*> others;
  {
    std::lock_guard<std::mutex> lock(mInstanceMutex);
    ASR_LOGW("ResetAllInstances list Size :[%zu] ", instanceList.size());
    for (auto& entry : instanceList) {
      if (entry.second != mCurInstance.load() && entry.second != mNextInstance.load())
        others.push_back(entry.second);
    }
  }
  for (GrpcClientAsr* instance : others) instance->close();
  // Fresh instances with session ids 1 and 2 take the place of the current
  // and the next one (a session id is fixed for an instance's life).
  GrpcClientAsr* current = new GrpcClientAsr(1, this, mConfig, mResultThread);
  GrpcClientAsr* next = new GrpcClientAsr(2, this, mConfig, mResultThread);
  std::lock_guard<std::mutex> lock(mInstanceMutex);
  for (auto& entry : instanceList) mDropped.push_back(entry.second);
  instanceList.clear();
  instanceList[1] = current;
  instanceList[2] = next;
  mCurInstance.store(current);
  mNextInstance.store(next);
  mNextSessionId = 3;
  ASR_LOGW("End ResetAllInstances Total :[%zu] ", instanceList.size());
}

void OrvaneRecognizer::streamFailed(int sessionId) {
  ASR_LOGE("stream session %d failed", sessionId);
  mStreamFailed.store(true);
}

bool OrvaneRecognizer::takeStreamFailure() { return mStreamFailed.exchange(false); }

// --- command handler -----------------------------------------------------------

void OrvaneCmdHandler::start(Cmd* cmd) {
  OrvaneRecognizer* r = mRecognizer;
  ASR_LOGW("start() called in state: [%d] ", static_cast<int>(r->getState()));
  r->setCommandGeneration(cmd->generation);
  r->reapDroppedInstances();
  r->clearStopped();
  if (r->takeStreamFailure()) ASR_LOGE("start() after a failed call: starting over");
  if (r->currentInstanceUsed()) {
    // The current instance served an earlier recognition (a stop, a failure,
    // a start without a stop): this one goes on over calls of its own, and
    // nothing of the earlier call can reach it.
    r->freshInstances();
    r->setState(IDLE);
  } else if (r->getState() != IDLE && r->getState() != OPENED) {
    r->setState(IDLE);
  }
  switch (r->getState()) {
    case IDLE:
      if (r->quilloOpen()) {
        ASR_LOGW("start() IDLE open success");
        r->setState(OPENED);
        if (r->quilloPrepare()) {
          r->setState(PREPARED);
        } else {
          ASR_LOGE("start() IDLE prepare failed");
          r->setState(OPENED);
        }
      } else {
        ASR_LOGE("start() IDLE open failed ");
      }
      break;
    case OPENED:
      if (r->quilloOpen() && r->quilloPrepare()) {
        r->setState(PREPARED);
        ASR_LOGE("State changed to quillo Prepare  ");
      }
      break;
    case PREPARED:
    case SENDING:
      ASR_LOGW("Ignoring::start");
      break;
  }
}

void OrvaneCmdHandler::send(Cmd* cmd) {
  OrvaneRecognizer* r = mRecognizer;
  SendCmd* packet = static_cast<SendCmd*>(cmd);
  if (cmd->generation != r->commandGeneration()) {
    ASR_LOGW("send() packet %d of an ended recognition dropped", packet->seqNum);
    return;
  }
  ASR_LOGW("send() called in state : [%d] ", static_cast<int>(r->getState()));
  ASR_LOGW("send() command obj %p ", static_cast<void*>(cmd));
  const orvanerecog_state state = r->getState();
  if (state == PREPARED) {
    r->setSeqNum(packet->seqNum);
    r->setState(SENDING);
  } else if (state != SENDING) {
    ASR_LOGW("Ignoring::send");
    return;
  }
  // A cancel on the caller's thread drops the instance this packet goes to,
  // and a start that follows may already have made the next recognition's
  // instances (and cleared the cancel flag): once the packet's recognition
  // has ended, this command ends with its packet instead of ending,
  // switching or opening instances of the next one.
  bool sent = false;
  bool failed = false;
  if (packet->data == nullptr || packet->len <= 0) {
    // A packet that could not be encoded carries nothing to write; it is
    // skipped, and its speech status still counts.
    ASR_LOGE("send() empty packet %d skipped", packet->seqNum);
  } else if (r->quilloSend(cmd->generation, packet->data, packet->len)) {
    sent = true;
  } else {
    failed = true;
  }
  if (r->isStale(cmd->generation, "rest of a send")) return;
  if (failed) {
    r->setState(IDLE);
    return;
  }
  if ((sent && r->speechTimeLimitExceeded()) || packet->status == SPEECH_END) {
    ASR_LOGW("quilloProcess::send");
    r->quilloProcess(false, std::map<std::string, std::string>());
    if (r->checkIfCancelledCalledAlready() || r->isStale(cmd->generation, "end point")) return;
    r->switchInstance();
    if (r->checkIfCancelledCalledAlready() || r->isStale(cmd->generation, "end point")) return;
    if (r->quilloOpen() && r->quilloPrepare()) {
      r->setState(PREPARED);
    } else {
      r->setState(IDLE);
    }
  }
}

void OrvaneCmdHandler::stop(Cmd* cmd) {
  OrvaneRecognizer* r = mRecognizer;
  ASR_LOGW("stop() called in state:[%d] ", static_cast<int>(r->getState()));
  ASR_LOGW("stop() command obj %p ", static_cast<void*>(cmd));
  if (cmd->generation != r->commandGeneration()) {
    ASR_LOGW("Ignoring-stop of an ended recognition");
    return;
  }
  const orvanerecog_state state = r->getState();
  if (state == PREPARED || state == SENDING) {
    r->markStopped();
    r->quilloProcess(false, std::map<std::string, std::string>());
    r->setState(IDLE);
  } else {
    ASR_LOGW("Ignoring-stop ");
  }
}

void OrvaneCmdHandler::cancel(Cmd* cmd) {
  OrvaneRecognizer* r = mRecognizer;
  ASR_LOGW("cancel() called in state:[%d] ", static_cast<int>(r->getState()));
  ASR_LOGW("cancel() command obj %p ", static_cast<void*>(cmd));
  // The instances listed now served the cancelled recognition (or an
  // earlier one), and abort has cut their calls: all are dropped, so the
  // next start makes instances 1 and 2 anew, and freed. (Had a later start
  // already made instances of its own, a start from another host thread
  // that overtook this cancel, they would stay.)
  if (r->commandGeneration() <= cmd->generation) r->dropAllInstances();
  if (cmd->generation != r->generation()) {
    // A start followed the cancel: the cancel flag is already the next
    // recognition's, and its start command, queued behind this one, sets
    // the state.
    ASR_LOGW("cancel() followed by a start: only housekeeping");
    r->reapDroppedInstances();
    return;
  }
  r->clearCancelled();
  r->switchInstanceOnCancel();
  r->setState(IDLE);
  r->reapDroppedInstances();
}

void OrvaneCmdHandler::destroy(Cmd* cmd) {
  OrvaneRecognizer* r = mRecognizer;
  ASR_LOGW("destroy() called in state:[%d] ", static_cast<int>(r->getState()));
  ASR_LOGW("destroy() command obj %p ", static_cast<void*>(cmd));
  r->setState(IDLE);
  r->shutdown();
}
