/*
 * Runs one worker thread that turns queued transport results into calls of the recognizer's
 * notifyResult and notifyPartialResult. Session instances call addResponseToqueue, which copies
 * each map onto a heap under mMutex and wakes the worker. The worker waits until a non-empty map
 * is on top, builds that item's deliveries with deliver() while still holding the mutex, removes
 * it together with the same instance's empty markers now on top, and calls the recognizer only
 * after unlocking. mMultiSessionResult carries the joined finals of a recognition's earlier
 * requests from one item to the next, until the stopped request's final clears it.
 * CancelASRResultThread empties both the queue and the joined results, and stopASRResultThread
 * ends and joins the thread before it does the same.
 */
#include "ASRResultThread.h"

#include <algorithm>
#include <system_error>

#include "OrvaneRecognizer.h"
#include "ShlLog.h"

namespace {

constexpr char kTag[] = "ASR::ASRResultThread";
constexpr char kJoinTag[] = "ASRResultThread";

// A missing key reads as an empty string, so an absent "itn" or "framecount" is treated the same
// as an empty one.
std::string valueOf(const ResultMap& map, const char* key) {
  auto it = map.find(key);
  return it == map.end() ? std::string() : it->second;
}

// Only a non-empty map on top counts, so an empty marker on top keeps the worker waiting.
bool topIsFinal(const std::vector<QueueItems*>& queue) {
  return !queue.empty() && !queue.front()->result.empty();
}

}  // namespace

// The thread is joined first, so run() no longer touches mQueue when the remaining items are
// freed.
ASRResultThread::~ASRResultThread() {
  if (mThread.joinable()) stopASRResultThread();
  for (QueueItems* item : mQueue) delete item;
}

void ASRResultThread::start() {
  TLOG(kTag, "Start ASR Result Thread");
  std::lock_guard<std::mutex> lock(mMutex);
  if (mRunning) return;
  mRunning = true;
  // std::thread reports a failed start by throwing std::system_error; mRunning is reset, so
  // addResponseToqueue then drops every item.
  try {
    mThread = std::thread(&ASRResultThread::run, this);
    TLOG(kTag, "pthread_create success for ASR Result");
  } catch (const std::system_error&) {
    mRunning = false;
    TLOGE(kTag, "pthread_create fail for ASR Result");
  }
}

void ASRResultThread::addResponseToqueue(int instanceId, int order, const ResultMap& result,
                                         int generation) {
  TLOG(kTag, " ASRResultThread::addResponseToqueue() begin id-%d, Order-%d", instanceId, order);
  {
    std::lock_guard<std::mutex> lock(mMutex);
    // Checked under the mutex: a start moves to its generation before it
    // empties the queue, so no item of an ended recognition stays queued.
    if (mRunning && (mRecognizer == nullptr ||
                     !mRecognizer->isStale(generation, "queued result"))) {
      // The queue owns its items as raw pointers, which are freed in run(), CancelASRResultThread
      // or the destructor.
      mQueue.push_back(new QueueItems{instanceId, order, result, generation});
      // With CmpASRresultPtrs the front is the lowest instance id and, within it, the highest
      // order: items (2,1), (1,1) and (1,3) put (1,3) on top.
      std::push_heap(mQueue.begin(), mQueue.end(), CmpASRresultPtrs());
      // Every hand-over wakes the thread: a final may come with any order
      // number, and none may wait for an unrelated later hand-over.
      mCond.notify_all();
    }
  }
  TLOG(kTag, " ASRResultThread::addResponseToqueue() exit");
}

ResultMap ASRResultThread::getMultiSessionResult() {
  std::lock_guard<std::mutex> lock(mMutex);
  return mMultiSessionResult;
}

void ASRResultThread::CancelASRResultThread() {
  std::lock_guard<std::mutex> lock(mMutex);
  for (QueueItems* item : mQueue) delete item;
  mQueue.clear();
  mMultiSessionResult.clear();
}

// The flag is set and the wait woken under the mutex, so the wait predicate sees it; the join
// happens after unlocking, because run() has to take the mutex again before it can return.
void ASRResultThread::stopASRResultThread() {
  {
    std::lock_guard<std::mutex> lock(mMutex);
    mRunning = false;
    mCond.notify_all();
  }
  if (mThread.joinable()) mThread.join();
  CancelASRResultThread();
}

// A key that is new to `joined` gets no leading blank: joining {"utterance":"world"} into
// {"utterance":"hello"} gives "hello world".
void ASRResultThread::join(ResultMap& joined, const ResultMap& result) {
  for (const auto& entry : result) {
    std::string& value = joined[entry.first];
    if (!value.empty()) value += ' ';
    value += entry.second;
    TLOG(kJoinTag, "join %s - %s", entry.first.c_str(), value.c_str());
  }
}

std::string ASRResultThread::replaceITNValues(const std::string& itn, int startSeqNum) {
  TLOG(kTag, "replaceITNValues begin %s", itn.c_str());
  std::string shifted = ::replaceITNValues(itn, startSeqNum);
  TLOG(kTag, "replaceITNValues end %s", shifted.c_str());
  return shifted;
}

std::vector<ASRResultThread::Delivery> ASRResultThread::deliver(const QueueItems& item) {
  std::vector<Delivery> out;
  const int g = item.generation;
  const ResultMap& m = item.result;
  std::string itn = valueOf(m, "itn");
  const std::string utterance = valueOf(m, "utterance");
  const std::string frames = valueOf(m, "framecount");
  int startSeqNum = 0;
  // A missing or non-numeric startSeqNum is taken as 0, so the timings are shifted by no earlier
  // packets.
  if (!readLeadingInt(valueOf(m, "startSeqNum").c_str(), &startSeqNum, nullptr)) startSeqNum = 0;
  bool emptyTimed = false;
  // An empty itn with an utterance of two or more characters becomes the single span "0_to_" plus
  // the frame count, so framecount "250" gives "0_to_250".
  if (itn.empty() && utterance.size() >= 2) {
    TLOG(kTag, "emptyITN");
    itn = "0_to_" + frames;
    emptyTimed = true;
  }
  ResultMap n = m;
  n["itn"] = replaceITNValues(itn, startSeqNum);

  const int mode = mRecognizer->getAsrMode();
  // The stopped request's final always produces a final delivery; in mode 2 it goes alone,
  // otherwise the whole join goes and is cleared for the next recognition.
  if (item.instanceId == mRecognizer->stoppedSessionId()) {
    if (mode == 2) {
      TLOG(kTag, "notifyResult ()");
      if (emptyTimed) n["utterance"] = "";
      out.push_back({true, g, n});
    } else {
      join(mMultiSessionResult, n);
      TLOG(kJoinTag, "NON- SENTENCE notifyResult ()");
      out.push_back({true, g, mMultiSessionResult});
      mMultiSessionResult.clear();
    }
    return out;
  }
  // An earlier request's item whose timing was made up above yields nothing and is not joined.
  if (emptyTimed) return out;
  if (mode == 2) {
    out.push_back({false, g, n});
  } else {
    join(mMultiSessionResult, n);
    // Only mode 1 shows the running join as a partial result; any other mode here only accumulates
    // it.
    if (mode == 1) out.push_back({false, g, mMultiSessionResult});
  }
  return out;
}

void ASRResultThread::run() {
  for (;;) {
    TLOG(kTag, " Thread running");
    std::unique_lock<std::mutex> lock(mMutex);
    mCond.wait(lock, [this] { return !mRunning || topIsFinal(mQueue); });
    if (!mRunning) break;
    // deliver() reads the top item before pop_heap moves it to the back, where it is removed.
    QueueItems* top = mQueue.front();
    std::vector<Delivery> deliveries = deliver(*top);
    std::pop_heap(mQueue.begin(), mQueue.end(), CmpASRresultPtrs());
    mQueue.pop_back();
    // The instance's end markers and error items go with its final.
    const int instance = top->instanceId;
    delete top;
    // The same instance's empty markers on top are discarded now, so they do not block the next
    // instance's final.
    while (!mQueue.empty() && mQueue.front()->instanceId == instance &&
           mQueue.front()->result.empty()) {
      std::pop_heap(mQueue.begin(), mQueue.end(), CmpASRresultPtrs());
      delete mQueue.back();
      mQueue.pop_back();
    }
    // The listener runs without the mutex: it may cancel or start anew.
    lock.unlock();
    for (Delivery& d : deliveries) {
      if (d.final) {
        mRecognizer->notifyResult(d.generation, std::move(d.result));
      } else {
        mRecognizer->notifyPartialResult(d.generation, std::move(d.result));
      }
    }
  }
  TLOG(kTag, " ASRResultThread::run()  -> Thread Exit() -->");
}
