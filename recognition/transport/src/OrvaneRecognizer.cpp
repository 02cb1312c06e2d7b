#include "OrvaneRecognizer.h"
#include "RecognitionMode.h"

#include <chrono>
#include <set>
#include <utility>

#include "AudioProcessor.h"
#include "Config.h"
#include "ShlLog.h"
#include "TalvixWrapper.h"
#include "TransportConstants.h"

namespace {

constexpr char kTag[] = "ASR::OrvaneRecognizer";
constexpr char kStateTag[] = "ASR::OrvaneRecognizer::setState";
constexpr char kInstanceTag[] = "ASR::OrvaneRecognizer-TalvixWrapper";
constexpr char kCreateTag[] = "ASR::OrvaneRecognizer-OrvaneSpeechRecognizer";
constexpr char kHandlerTag[] = "ASR::OrvaneCmdHandler";

// Text of the error a failed open reports when the transport reported none.
constexpr char kOpenFailedText[] = "Transport session open failed";

}  // namespace

OrvaneRecognizer::OrvaneRecognizer(Config* config) : Recognizer(config) {
  TLOG(kCreateTag, " : OrvaneRecognizer() %p", static_cast<void*>(this));
  setState(IDLE);
  setAsrMode();
  mNextInstanceId = 1;
  mTotalFrames = 0;
  mCancelled = false;
  mPendingOpen = 0;
  mResultThread = new ASRResultThread();
  mResultThread->setRecognizer(this);
  mResultThread->start();
  newTalvixInstance();
  mHandler = new OrvaneCmdHandler(this);
  setCmdHandler(mHandler);
  talvixOpenAsync();
  setState(OPENED);
}

OrvaneRecognizer::~OrvaneRecognizer() {
  TLOG(kTag, "~OrvaneRecognizer() destruct");
  setCmdHandler(nullptr);
  delete mHandler;
  delete mStartingAudio;
  exitAudio();          // no audio thread reads retired settings any more
  closeAllInstances();  // nothing left after a shutdown
  tidy();
  finishRetiredInstances();
  if (mResultThread != nullptr) {
    mResultThread->stopASRResultThread();
    delete mResultThread;
    mResultThread = nullptr;
  }
}

// ---- instances -------------------------------------------------------------------------

TalvixWrapper* OrvaneRecognizer::makeListedInstance() {
  const int id = mNextInstanceId++;
  TalvixWrapper* instance = new TalvixWrapper(id, this, mConfig, mResultThread);
  instanceList[id] = instance;
  return instance;
}

void OrvaneRecognizer::newTalvixInstance() {
  std::lock_guard<std::mutex> lock(mCancelMutex);
  makeCurrentAndNext();
}

void OrvaneRecognizer::makeCurrentAndNext() {
  TLOG(kInstanceTag, "in newTalvixInstance");
  mCurInstance = makeListedInstance();
  TLOG(kInstanceTag, "in newTalvixInstance-created mCurInstance %p", static_cast<void*>(mCurInstance));
  mNextInstance = makeListedInstance();
  TLOG(kInstanceTag, "in newTalvixInstance-created mNextInstance %p",
       static_cast<void*>(mNextInstance));
}

TalvixWrapper* OrvaneRecognizer::currentInstance() {
  std::lock_guard<std::mutex> lock(mCancelMutex);
  return mCurInstance;
}

TalvixWrapper* OrvaneRecognizer::nextInstance() {
  std::lock_guard<std::mutex> lock(mCancelMutex);
  return mNextInstance;
}

TalvixWrapper* OrvaneRecognizer::availableInstance() {
  std::lock_guard<std::mutex> lock(mCancelMutex);
  return mAvailableInstance;
}

std::map<int, TalvixWrapper*> OrvaneRecognizer::instances() {
  std::lock_guard<std::mutex> lock(mCancelMutex);
  return instanceList;
}

void OrvaneRecognizer::setAvailableInstance(TalvixWrapper* instance) {
  std::lock_guard<std::mutex> lock(mCancelMutex);
  for (const auto& entry : instanceList) {
    if (entry.second == instance) {
      mAvailableInstance = instance;
      return;
    }
  }
}

void OrvaneRecognizer::setAsrMode() {
  mAsrMode.store(zr9asr::RecognitionModeOf(mConfig->getASRMode(), mAsrMode.load()));
}

void OrvaneRecognizer::adopt(Config* config, ResponseHandler* handler) {
  mAdoptedConfig.reset(config);
  mAdoptedHandler.reset(handler);
}

void OrvaneRecognizer::retireConfig(Config* config) {
  std::lock_guard<std::mutex> lock(mCancelMutex);
  mRetiredConfigs.push_back(config);
}

void OrvaneRecognizer::tidy() {
  std::vector<TalvixWrapper*> closing;
  std::vector<Config*> retired;
  // An audio thread of an earlier recognition may still read the settings
  // it began with; they go once no audio thread runs (at the latest at
  // shutdown, after the audio threads were joined).
  const bool audioRuns = isAudioRunning();
  {
    std::lock_guard<std::mutex> lock(mCancelMutex);
    closing.swap(mToClose);
    // Every instance made with retired settings was let go of (and every
    // open works from a copy of its parameters): no request reads them.
    if (!audioRuns) retired.swap(mRetiredConfigs);
  }
  for (TalvixWrapper* instance : closing) {
    instance->closeAsync();
    retire(instance);
  }
  for (Config* config : retired) delete config;
  reapRetiredInstances();
}

void OrvaneRecognizer::retire(TalvixWrapper* instance) {
  std::lock_guard<std::mutex> lock(mCancelMutex);
  mRetired.push_back(instance);
}

void OrvaneRecognizer::instanceThreadEnded() { postCommand(new TidyCmd()); }

TalvixWrapper* OrvaneRecognizer::useCurrent() {
  std::lock_guard<std::mutex> lock(mCancelMutex);
  if (mCurInstance != nullptr) ++mInstanceUses;
  return mCurInstance;
}

void OrvaneRecognizer::releaseUse() {
  std::lock_guard<std::mutex> lock(mCancelMutex);
  if (--mInstanceUses == 0) mUsesReleased.notify_all();
}

// ---- caller's thread -------------------------------------------------------------------

void OrvaneRecognizer::startProcessingAudio(Config* config, int generation) {
  if (mConfig != config) {  // only when a create replaced the settings
    std::lock_guard<std::mutex> lock(mCancelMutex);
    // An audio thread of the earlier recognition may be reading it.
    setConfig(config);
  }
  setAsrMode();
  clearCancelled();
  acceptAudio();

  AudioProcessorConfig audio;
  audio.samplingRate = mConfig->getSamplingRate();
  audio.epdThresholdMs = mConfig->getEPDThresholdDuration();
  audio.speechThresholdMs = 1;
  audio.encoding = mConfig->getIsEncodingRequired();
  audio.speechDetection = mConfig->getIsSpeechDetectionRequired();
  audio.noiseSeparation = mConfig->getIsEnableNoiseSeparation();
  audio.reserved1 = mConfig->getIsRMSrequired();
  audio.reserved2 = false;
  audio.recordedBufferNeeded = mConfig->getIsRecordedBufferNeeded();
  audio.recordingRequired = mConfig->getIsRecordingRequired();
  audio.epdSessionEnd = mConfig->getIsEPDSessionEnd();
  // Its thread starts in beginAudio, once the start command is queued; it
  // takes the speech detector once an earlier recognition's thread let it go.
  delete mStartingAudio;
  mStartingAudio = new AudioProcessor(audio, this, generation);

  mResultThread->CancelASRResultThread();

  bool openCurrent = false;
  {
    std::lock_guard<std::mutex> lock(mCancelMutex);
    if (instanceList.empty()) {
      TLOG(kTag, "startProcessingAudio() instanceList.size() is ZERO");
      mNextInstanceId = 1;
      mTotalFrames = 0;
      makeCurrentAndNext();
      openCurrent = true;
    }
    if (instanceList.size() == 1) {
      if (mNextInstance == nullptr) {
        TLOG(kTag, "startProcessingAudio() instanceList.size() is 1");
        mNextInstance = makeListedInstance();
        TLOG(kTag, "in startProcessingAudio()-created mNextInstance %p",
             static_cast<void*>(mNextInstance));
      }
      if (instanceList.size() == 1 && mCurInstance == nullptr) {
        TLOG(kTag, "startProcessingAudio() instanceList.size() is 1");
        mCurInstance = makeListedInstance();
        TLOG(kTag, "in startProcessingAudio()-created mCurInstance %p",
             static_cast<void*>(mCurInstance));
      }
    }
    // A current or next instance lost by an earlier abort is made anew.
    if (mCurInstance == nullptr) mCurInstance = makeListedInstance();
    if (mNextInstance == nullptr) mNextInstance = makeListedInstance();
    mAvailableInstance = nullptr;
    TLOG(kTag, "startProcessingAudio() Cur %p, Next %p", static_cast<void*>(mCurInstance),
         static_cast<void*>(mNextInstance));
  }
  if (openCurrent) {
    talvixOpenAsync();
    setState(OPENED);
  }
}

void OrvaneRecognizer::beginAudio() {
  AudioProcessor* processor = mStartingAudio;
  mStartingAudio = nullptr;
  if (processor == nullptr) return;
  std::lock_guard<std::mutex> gate(mAudioGateMutex);
  // A start that already failed (its error reached the listener) gets no
  // audio thread: nothing of its audio could be sent.
  if (mDropAudio || !processor->start()) delete processor;
}

void OrvaneRecognizer::reportError(int generation, const std::string& text) {
  if (isStale(generation, "error")) return;
  dropAudio();
  notifyError(generation, text);  // empties the audio queue after the mark
}

void OrvaneRecognizer::dropAudio() {
  std::lock_guard<std::mutex> gate(mAudioGateMutex);
  mDropAudio = true;
}

void OrvaneRecognizer::appendCallerAudio(AudioBufferNode* node) {
  std::unique_lock<std::mutex> gate(mAudioGateMutex);
  if (mDropAudio) {
    gate.unlock();
    delete node;
    return;
  }
  appendAudio(node);
}

void OrvaneRecognizer::acceptAudio() {
  std::lock_guard<std::mutex> gate(mAudioGateMutex);
  mDropAudio = false;
}

void OrvaneRecognizer::stopProcessingAudio() {
  // What was queued before the stop goes out with this recognition; what
  // comes after it, until the next start, belongs to it too and is dropped.
  dropAudio();
  completeAudio();
  TLOG(kTag, "stopProcessingAudio()");
}

void OrvaneRecognizer::cancelProcessingAudio() {
  clearAudioQueue();
  exitAudio();
  TLOG(kTag, "cancelProcessingAudio()");
}

void OrvaneRecognizer::abort() {
  // Nothing of the cancelled recognition reaches the listener from now on.
  endGeneration();
  dropAudio();
  // The audio thread ends by itself: no wait here, this may be the audio
  // thread (a listener callback) or any other.
  clearAudioQueue();
  endAudio();
  TLOG(kTag, "cancelProcessingAudio()");
  if (getState() != IDLE) {
    setCancelled();
    TalvixWrapper* current = nullptr;
    TalvixWrapper* next = nullptr;
    std::vector<TalvixWrapper*> others;
    {
      // Taken out of the recognizer: from here only this thread holds them,
      // until it retires them.
      std::lock_guard<std::mutex> lock(mCancelMutex);
      current = mCurInstance;
      next = mNextInstance;
      mCurInstance = nullptr;
      mNextInstance = nullptr;
      mAvailableInstance = nullptr;
      std::set<TalvixWrapper*> seen{current, next};
      for (const auto& entry : instanceList)
        if (seen.insert(entry.second).second) others.push_back(entry.second);
      instanceList.clear();
    }
    // An instance whose asynchronous open runs is given up to that open;
    // it is freed once the open has returned.
    if (current != nullptr) current->cancel();
    TLOG(kTag, "in abort()");
    if (next != nullptr && next->isOpening()) next->cancel();
    std::lock_guard<std::mutex> lock(mCancelMutex);
    mRetired.insert(mRetired.end(), others.begin(), others.end());
    if (current != nullptr) mRetired.push_back(current);
    if (next != nullptr) mRetired.push_back(next);
  } else if (TalvixWrapper* current = useCurrent()) {
    // A start of the cancelled recognition may be opening the current
    // session on the command thread: that open is cut (the session stays).
    current->interruptOpen();
    releaseUse();
  }
  // Whatever call of the cancelled recognition the command thread makes or
  // is about to make: cut until it has returned.
  cutCommandCall();
  mResultThread->CancelASRResultThread();
}

void OrvaneRecognizer::halt() {
  Recognizer::halt();
  cutCommandCall();
}

bool OrvaneRecognizer::beginCommandCall(TalvixWrapper* instance, bool ofRecognition) {
  std::lock_guard<std::mutex> lock(mCallMutex);
  // A halt or a cancel marks the end before it takes this mutex to cut: a
  // call registered before it is cut, one that comes after it sees the end.
  if (halted()) {
    TLOG(kTag, "transport call refused: the recognizer is ending");
    return false;
  }
  if (ofRecognition && mCommandGeneration != generation()) {
    TLOG(kTag, "transport call refused: recognition %d has ended", mCommandGeneration);
    return false;
  }
  mCallInstance = instance;
  return true;
}

void OrvaneRecognizer::endCommandCall() {
  {
    std::lock_guard<std::mutex> lock(mCallMutex);
    mCallInstance = nullptr;
  }
  mCallEnded.notify_all();
}

void OrvaneRecognizer::cutCommandCall() {
  if (onCommandThread()) return;
  std::unique_lock<std::mutex> lock(mCallMutex);
  while (mCallInstance != nullptr) {
    // Under the call mutex: the command thread frees no instance while its
    // call is registered.
    mCallInstance->cutTransportCall();
    mCallEnded.wait_for(lock, std::chrono::milliseconds(zr9asr_transport::kWorkerCancelRetryMs),
                        [this] { return mCallInstance == nullptr; });
  }
}

void OrvaneRecognizer::DeleteAllInstances() {
  std::vector<TalvixWrapper*> instances;
  {
    std::lock_guard<std::mutex> lock(mCancelMutex);
    TLOG(kTag, "DeleteAllInstances Total Instances :[%zu] ", instanceList.size());
    std::set<TalvixWrapper*> seen;
    for (const auto& entry : instanceList)
      if (seen.insert(entry.second).second) instances.push_back(entry.second);
    instanceList.clear();
    // None of them may be used after this: the next start makes new ones.
    // A running command may still hold one: they are closed between
    // commands, on the command thread.
    mCurInstance = nullptr;
    mNextInstance = nullptr;
    mAvailableInstance = nullptr;
    mToClose.insert(mToClose.end(), instances.begin(), instances.end());
  }
  postCommand(new TidyCmd());
  TLOG(kTag, "DeleteAllInstances Instances :[%zu] ", instances.size());
}

void OrvaneRecognizer::ResetAllInstances() {
  std::vector<TalvixWrapper*> closing;
  {
    std::lock_guard<std::mutex> lock(mCancelMutex);
    TLOG(kTag, "ResetAllInstances list Size :[%zu] ", instanceList.size());
    std::set<TalvixWrapper*> seen;
    for (const auto& entry : instanceList) {
      TalvixWrapper* instance = entry.second;
      if (!seen.insert(instance).second) continue;
      if (instance == mCurInstance) {
        TLOG(kTag, "ResetAllInstances call ResetTalvixWrapper");
        ResetTalvixWrapper(instance, 1, this, mConfig, mResultThread);
      } else if (instance == mNextInstance) {
        TLOG(kTag, "ResetAllInstances call ResetTalvixWrapper");
        ResetTalvixWrapper(instance, 2, this, mConfig, mResultThread);
      } else {
        closing.push_back(instance);
      }
    }
    instanceList.clear();
    mNextInstanceId = 1;
    if (mCurInstance != nullptr) {
      instanceList[1] = mCurInstance;
      mNextInstanceId = 2;
    }
    if (mNextInstance != nullptr) instanceList[mNextInstanceId++] = mNextInstance;
    if (mAvailableInstance != mCurInstance && mAvailableInstance != mNextInstance)
      mAvailableInstance = nullptr;
    TLOG(kTag, "End ResetAllInstances Total :[%zu] ", instanceList.size());
    mToClose.insert(mToClose.end(), closing.begin(), closing.end());
  }
  postCommand(new TidyCmd());
}

// ---- command thread --------------------------------------------------------------------

void OrvaneRecognizer::setState(orvanerecog_state state) {
  TLOG(kStateTag, "State::[%d]:[%d]", static_cast<int>(mState.load()), static_cast<int>(state));
  mState.store(state);
}

bool OrvaneRecognizer::talvixOpen(bool* silentFailure) {
  if (silentFailure != nullptr) *silentFailure = false;
  TalvixWrapper* current = currentInstance();
  if (current == nullptr) return false;
  bool silent = false;
  const bool opened = current->open(&silent);
  if (silentFailure != nullptr) *silentFailure = !opened && silent;
  return opened;
}

bool OrvaneRecognizer::talvixPrepare() {
  TalvixWrapper* current = currentInstance();
  if (current == nullptr) return false;
  current->setGeneration(mCommandGeneration);
  return current->prepare();
}

bool OrvaneRecognizer::talvixSend(int generation, unsigned char* data, int length) {
  // The instance is taken before the check: a cancel or a start moves to the
  // next recognition before it replaces the instances, so an instance taken
  // while the packet's recognition runs is one of its own (at worst one that
  // a cancel has just dropped, which sends nothing).
  TalvixWrapper* current = currentInstance();
  if (current == nullptr || generation != Recognizer::generation()) return false;
  return current->send(reinterpret_cast<char*>(data), length);
}

bool OrvaneRecognizer::talvixProcess() {
  TalvixWrapper* current = currentInstance();
  return current != nullptr && current->process();
}

void OrvaneRecognizer::talvixOpenAsync() {
  // Also on the caller's thread (startProcessingAudio): the instance is
  // held against being freed by the command thread meanwhile.
  if (TalvixWrapper* current = useCurrent()) {
    current->openAsync();
    releaseUse();
  }
}

bool OrvaneRecognizer::speechTimeLimitExceeded() {
  TalvixWrapper* current = currentInstance();
  return current != nullptr && current->isSpeechTimeLimitExceeded();
}

int OrvaneRecognizer::getCurInstanceSessId() {
  TalvixWrapper* current = currentInstance();
  return current != nullptr ? current->instanceId() : 0;
}

void OrvaneRecognizer::setSeqNum(int seqNum) {
  if (TalvixWrapper* current = currentInstance()) current->setSeqNum(seqNum);
}

void OrvaneRecognizer::switchInstance() {
  {
    std::lock_guard<std::mutex> lock(mCancelMutex);
    mCurInstance = mNextInstance;
    if (mAvailableInstance == nullptr || mAvailableInstance == mCurInstance ||
        mAvailableInstance->isSpeechTimeLimitExceeded()) {
      TLOG(kTag, "switchInstance() mAvailableInstance exist and isSpeechTimeLimitExceeded End");
      mNextInstance = makeListedInstance();
    } else {
      mNextInstance = mAvailableInstance;
      ResetTalvixWrapper(mNextInstance, mNextInstanceId++, this, mConfig, mResultThread);
      TLOG(kTag, "switchInstance() mAvailableInstance exist End");
    }
    mAvailableInstance = nullptr;
  }
  TLOG(kTag, "inside switchInstance()");
  openNextInstanceOnSwitch();
}

void OrvaneRecognizer::switchInstanceOnCancel() {
  std::lock_guard<std::mutex> lock(mCancelMutex);
  if (mNextInstance == nullptr) return;
  if (mCurInstance == nullptr) {
    TLOG(kTag, "switchInstanceOnCancel() current is NULL ");
  } else if (!mCurInstance->isOpened()) {
    TLOG(kTag, "switchInstanceOnCancel() current is not open ");
  } else {
    return;
  }
  mCurInstance = mNextInstance;
  mNextInstance = makeListedInstance();
}

void OrvaneRecognizer::openNextInstance() {
  TalvixWrapper* next = nextInstance();
  if (next == nullptr || next->isOpened() || next->isOpening()) return;
  TLOG(kTag, "calling openAsync() from start()->openNextInstance()");
  next->openAsync();
}

void OrvaneRecognizer::openNextInstanceOnSwitch() {
  TalvixWrapper* next = nextInstance();
  if (next == nullptr || next->isOpened() || next->isOpening()) return;
  TLOG(kTag, "calling openAsync() from switchInstance()");
  next->openAsync();
}

void OrvaneRecognizer::closeAllInstances() {
  std::vector<TalvixWrapper*> listed;
  {
    std::lock_guard<std::mutex> lock(mCancelMutex);
    TLOG(kTag, "Start Total Instances :[%zu] ", instanceList.size());
    std::set<TalvixWrapper*> seen;
    for (const auto& entry : instanceList)
      if (seen.insert(entry.second).second) listed.push_back(entry.second);
    instanceList.clear();
    mCurInstance = nullptr;
    mNextInstance = nullptr;
    mAvailableInstance = nullptr;
  }
  for (TalvixWrapper* instance : listed) {
    if (instance->cancel()) {
      delete instance;
    } else {
      TLOG(kTag, "End Total Instances ignoring:[%p] ", static_cast<void*>(instance));
      retire(instance);  // freed once its asynchronous open has returned
    }
  }
  TLOG(kTag, "End Total Instances :[%zu] ", listed.size());
}

void OrvaneRecognizer::RemoveInstance(TalvixWrapper* instance) {
  std::lock_guard<std::mutex> lock(mCancelMutex);
  for (auto it = instanceList.begin(); it != instanceList.end();)
    it = it->second == instance ? instanceList.erase(it) : std::next(it);
}

void OrvaneRecognizer::reapRetiredInstances() {
  std::vector<TalvixWrapper*> idle;
  {
    std::lock_guard<std::mutex> lock(mCancelMutex);
    if (mInstanceUses > 0) return;  // a caller's operation may hold one of them
    for (auto it = mRetired.begin(); it != mRetired.end();) {
      if ((*it)->isOpening()) {
        ++it;
      } else {
        idle.push_back(*it);
        it = mRetired.erase(it);
      }
    }
  }
  // Each worker is idle: deleting joins it at once.
  for (TalvixWrapper* instance : idle) delete instance;
}

void OrvaneRecognizer::finishRetiredInstances() {
  std::vector<TalvixWrapper*> retired;
  {
    std::unique_lock<std::mutex> lock(mCancelMutex);
    mUsesReleased.wait(lock, [this] { return mInstanceUses == 0; });
    retired.swap(mRetired);
  }
  TLOG(kTag, "finishing %zu retired instances", retired.size());
  // Deleting cancels the call under way on the instance's thread and joins it.
  for (TalvixWrapper* instance : retired) delete instance;
}

bool OrvaneRecognizer::takeTransportFailure() { return mTransportFailed.exchange(false); }

void OrvaneRecognizer::retireFailedInstance() {
  TalvixWrapper* failed = nullptr;
  {
    std::lock_guard<std::mutex> lock(mCancelMutex);
    failed = mCurInstance;
    if (failed == nullptr || mNextInstance == nullptr) return;
    for (auto it = instanceList.begin(); it != instanceList.end();)
      it = it->second == failed ? instanceList.erase(it) : std::next(it);
    if (mAvailableInstance == failed) mAvailableInstance = nullptr;
    mCurInstance = mNextInstance;
    mNextInstance = makeListedInstance();
  }
  failed->cancel();
  retire(failed);
}

void OrvaneRecognizer::reset() {
  setState(IDLE);
  clearAllQueues();
  clearCancelled();
}

void OrvaneRecognizer::shutdown() {
  TLOG(kTag, "Shutting down recognizer %lu", mPendingOpen.load());
  cancelProcessingAudio();
  reset();
  {
    // A caller's operation that holds an instance finishes first.
    std::unique_lock<std::mutex> lock(mCancelMutex);
    mUsesReleased.wait(lock, [this] { return mInstanceUses == 0; });
  }
  closeAllInstances();
  tidy();
  finishRetiredInstances();
  if (mResultThread != nullptr) {
    mResultThread->stopASRResultThread();
    delete mResultThread;
    mResultThread = nullptr;
  }
  mTotalFrames = 0;
}

void OrvaneRecognizer::setCancelled() {
  std::lock_guard<std::mutex> lock(mCancelMutex);
  if (!mCancelled) TLOG(kTag, "Cancel flag set");
  mCancelled = true;
}

void OrvaneRecognizer::clearCancelled() {
  std::lock_guard<std::mutex> lock(mCancelMutex);
  if (mCancelled) TLOG(kTag, "Cancel flag cleared");
  mCancelled = false;
}

bool OrvaneRecognizer::checkIfCancelledCalledAlready() {
  std::lock_guard<std::mutex> lock(mCancelMutex);
  if (mCancelled) TLOG(kTag, "checkIfCancelledCalledAlready ()Cancel %d ", 1);
  return mCancelled;
}

// ---- command handler -------------------------------------------------------------------

void OrvaneCmdHandler::start(Cmd* cmd) {
  OrvaneRecognizer* r = mRecognizer;
  TLOG(kHandlerTag, "start() called in state: [%d] ", static_cast<int>(r->getState()));
  r->setCommandGeneration(cmd->generation);
  r->tidy();
  r->clearStopped();
  if (r->takeTransportFailure()) {
    // The previous request ended with a transport error: give it up and
    // start this recognition on a fresh request.
    TLOGE(kHandlerTag, "start() after a transport error: starting over");
    r->retireFailedInstance();
    r->setState(IDLE);
  }
  if (r->getState() == PREPARED || r->getState() == SENDING) {
    // A start without a stop (from a listener callback, say): the request of
    // the earlier recognition is left, and this one prepares its own on the
    // open session.
    TLOG(kHandlerTag, "start() leaves the request of an earlier recognition");
    r->setState(OPENED);
  }
  bool silentFailure = false;
  switch (r->getState()) {
    case IDLE:
      if (!r->talvixOpen(&silentFailure)) {
        TLOGE(kHandlerTag, "start() IDLE open failed ");
        if (silentFailure) r->reportError(r->commandGeneration(), kOpenFailedText);
        break;
      }
      TLOG(kHandlerTag, "start() IDLE open success");
      r->setState(OPENED);
      if (r->talvixPrepare()) {
        r->openNextInstance();
        r->setState(PREPARED);
      } else {
        TLOGE(kHandlerTag, "start() IDLE prepare failed");
        r->setState(OPENED);
      }
      break;
    case OPENED:
      if (!r->talvixOpen(&silentFailure)) {
        if (silentFailure) r->reportError(r->commandGeneration(), kOpenFailedText);
        break;
      }
      if (r->talvixPrepare()) r->setState(PREPARED);
      r->openNextInstance();
      break;
    case PREPARED:
    case SENDING:
      TLOG(kHandlerTag, "Ignoring::start");
      break;
  }
}

void OrvaneCmdHandler::send(Cmd* cmd) {
  OrvaneRecognizer* r = mRecognizer;
  SendCmd* packet = static_cast<SendCmd*>(cmd);
  if (cmd->generation != r->commandGeneration()) {
    TLOG(kHandlerTag, "send() packet %d of an ended recognition dropped", packet->seqNum);
    return;
  }
  const orvanerecog_state state = r->getState();
  TLOG(kHandlerTag, "send() called in state : [%d] ", static_cast<int>(state));
  if (state != PREPARED && state != SENDING) {
    TLOG(kHandlerTag, "Ignoring::send");
    return;
  }
  if (state == PREPARED) {
    r->setSeqNum(packet->seqNum);
    r->setState(SENDING);
  }
  const bool sent = r->talvixSend(cmd->generation, packet->data, packet->len);
  // A cancel on the caller's thread drops the instance this packet went to,
  // and a start that follows may already have made the next recognition's
  // instances (and cleared the cancel flag): once the packet's recognition
  // has ended, this command ends with its packet instead of ending,
  // switching or opening instances of the next one.
  if (r->isStale(cmd->generation, "rest of a send")) return;
  if (!sent) {
    r->setState(IDLE);
    return;
  }
  if (!r->speechTimeLimitExceeded() && packet->status != SPEECH_END) return;
  TLOG(kHandlerTag, "talvixProcess::send");
  r->talvixProcess();
  if (r->checkIfCancelledCalledAlready() || r->isStale(cmd->generation, "end point")) return;
  r->switchInstance();
  if (r->checkIfCancelledCalledAlready() || r->isStale(cmd->generation, "end point")) return;
  if (!r->talvixOpen() || !r->talvixPrepare()) {
    r->setState(IDLE);
    return;
  }
  r->setState(PREPARED);
}

void OrvaneCmdHandler::stop(Cmd* cmd) {
  OrvaneRecognizer* r = mRecognizer;
  if (cmd->generation != r->commandGeneration()) {
    TLOG(kHandlerTag, "Ignoring-stop of an ended recognition");
    return;
  }
  const orvanerecog_state state = r->getState();
  TLOG(kHandlerTag, "stop() called in state:[%d] ", static_cast<int>(state));
  if (state == PREPARED || state == SENDING) {
    r->markStopped();
    r->talvixProcess();
    r->setState(IDLE);
  } else {
    TLOG(kHandlerTag, "Ignoring-stop ");
  }
}

void OrvaneCmdHandler::cancel(Cmd* cmd) {
  OrvaneRecognizer* r = mRecognizer;
  TLOG(kHandlerTag, "cancel() called in state:[%d] ", static_cast<int>(r->getState()));
  r->takeTransportFailure();  // a cancelled request's error is settled by the cancel
  if (cmd->generation != r->generation()) {
    // A start followed the cancel: the instances, the state and the cancel
    // flag are already the next recognition's.
    TLOG(kHandlerTag, "cancel() followed by a start: only housekeeping");
    r->tidy();
    return;
  }
  r->clearCancelled();
  r->switchInstanceOnCancel();
  r->setState(IDLE);
  r->tidy();
}

void OrvaneCmdHandler::tidy(Cmd*) { mRecognizer->tidy(); }

void OrvaneCmdHandler::destroy(Cmd*) {
  OrvaneRecognizer* r = mRecognizer;
  TLOG(kHandlerTag, "destroy() called in state:[%d] ", static_cast<int>(r->getState()));
  r->setState(IDLE);
  r->shutdown();
}
