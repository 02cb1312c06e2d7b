/*
 * Runs one worker thread that pulls results from a heap-ordered queue and hands them to the
 * ResultDelivery recognizer. addResponseToqueue drops items while the thread is not running or
 * when the recognizer calls their generation stale; otherwise it records end markers in
 * mEndedSessions and wakes the worker. The worker picks the lowest-order final of the lowest
 * queued session once that session has ended. Under mMutex it shifts the itn timings and joins
 * finals across sessions in mMultiSessionResult according to the mode, then removes the item and
 * calls notifyResult or notifyPartialResult with the mutex released. start must come before
 * queueing, and stopASRResultThread joins the worker and empties the queue.
 */
#include "ASRResultThread.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <system_error>

#include "AsrLog.h"

namespace {

const std::string& valueOf(const ResultMap& map, const char* key) {
  static const std::string* const empty = new std::string();  // never freed: read at exit too
  auto it = map.find(key);
  // A missing key yields a reference to the shared empty string, never a new entry in the map.
  return it == map.end() ? *empty : it->second;
}

}  // namespace

ASRResultThread::~ASRResultThread() {
  // The queue is emptied by stopASRResultThread, so the loop below frees only items queued without
  // the thread ever running.
  if (mThread.joinable()) stopASRResultThread();
  for (QueueItems* item : mQueue) delete item;
}

void ASRResultThread::start() {
  ASR_LOGW("Start ASR Result Thread");
  std::lock_guard<std::mutex> lock(mMutex);
  // A second start while running does nothing, so only one worker thread ever exists.
  if (mRunning) return;
  mRunning = true;
  try {
    mThread = std::thread(&ASRResultThread::run, this);
    ASR_LOGW("pthread_create success for ASR Result");
  } catch (const std::system_error&) {
    // If the thread fails to start, mRunning goes back to false, so later hand-overs are dropped
    // instead of piling up with no reader.
    mRunning = false;
    ASR_LOGE("pthread_create fail for ASR Result");
  }
}

void ASRResultThread::addResponseToqueue(int sessionId, int order, ResultMap result,
                                         int generation) {
  ASR_LOGW(" ASRResultThread::addResponseToqueue() begin id-%d, Order-%d", sessionId, order);
  {
    std::lock_guard<std::mutex> lock(mMutex);
    // Checked under the mutex: a start moves to its generation before it
    // empties the queue, so no item of an ended recognition stays queued.
    if (mRunning && (mRecognizer == nullptr ||
                     !mRecognizer->isStaleRecognition(generation, "queued result"))) {
      const bool endMarker = result.empty();
      // An empty map is the only sign of a session's end; a final with no keys would be taken for
      // an end marker.
      if (endMarker) mEndedSessions.insert(sessionId);
      mQueue.push_back(new QueueItems{sessionId, order, std::move(result), generation});
      // After push_heap the front holds the lowest session id, which deliverableIndex reads
      // without a scan.
      std::push_heap(mQueue.begin(), mQueue.end(), CmpASRresultPtrs());
      // Every hand-over wakes the thread: a final can arrive before or after
      // its instance's end marker, and in any order number, and none may wait
      // for an unrelated later hand-over to be delivered.
      mCond.notify_all();
    }
  }
  ASR_LOGW(" ASRResultThread::addResponseToqueue() exit");
}

ResultMap ASRResultThread::getMultiSessionResult() {
  std::lock_guard<std::mutex> lock(mMutex);
  return mMultiSessionResult;
}

void ASRResultThread::CancelASRResultThread() {
  ASR_LOGW(" ASRResultThread::CancelASRResultThread() begin");
  {
    std::lock_guard<std::mutex> lock(mMutex);
    for (QueueItems* item : mQueue) delete item;
    mQueue.clear();
    mEndedSessions.clear();
    mMultiSessionResult.clear();
  }
  ASR_LOGW(" ASRResultThread::CancelASRResultThread() end");
}

void ASRResultThread::stopASRResultThread() {
  ASR_LOGW(" ASRResultThread::stopASRResultThread() begin");
  {
    std::lock_guard<std::mutex> lock(mMutex);
    mRunning = false;
  }
  mCond.notify_all();
  if (mThread.joinable()) mThread.join();
  CancelASRResultThread();
  ASR_LOGW(" ASRResultThread::stopASRResultThread() exit");
}

int ASRResultThread::deliverableIndex() const {
  if (mQueue.empty()) return -1;
  const int session = mQueue.front()->sessionId;  // the lowest session queued
  // Delivery waits until the lowest session has ended, even when a later session has already
  // ended. For example, with sessions 1 and 2 queued and only session 2 having an end marker, this
  // returns -1.
  if (mEndedSessions.count(session) == 0) return -1;
  int best = -1;
  // Within a session the heap places the highest order on top, so finding the lowest order needs a
  // scan. For example, with orders 3, 1 and 2 of session 1 plus its marker, the item with order 1
  // is chosen first.
  for (size_t i = 0; i < mQueue.size(); ++i) {
    const QueueItems* item = mQueue[i];
    if (item->sessionId != session || item->result.empty()) continue;
    if (best < 0 || item->order < mQueue[static_cast<size_t>(best)]->order) best = static_cast<int>(i);
  }
  return best;
}

void ASRResultThread::removeAt(size_t index) {
  delete mQueue[index];
  mQueue.erase(mQueue.begin() + static_cast<std::ptrdiff_t>(index));
  // Erasing from the middle breaks the heap property, so the heap is rebuilt before the front is
  // trusted again.
  std::make_heap(mQueue.begin(), mQueue.end(), CmpASRresultPtrs());
}

std::vector<ASRResultThread::Delivery> ASRResultThread::deliver(const QueueItems& item) {
  std::vector<Delivery> out;
  const int g = item.generation;
  ASR_LOGW(" Thread running Queue not empty ");
  ASR_LOGW("ASR result is not empty");
  ResultMap r = item.result;
  ASR_LOGW("ITN value->[%s]", valueOf(r, "itn").c_str());
  int startSeqNum = 0;
  // A missing or unreadable startSeqNum counts as 0, which leaves the itn timings unshifted.
  if (!readLeadingInt(valueOf(r, "startSeqNum").c_str(), &startSeqNum, nullptr)) startSeqNum = 0;
  ASR_LOGW("start Seq Num->[%d]", startSeqNum);
  r["itn"] = replaceITNValues(valueOf(r, "itn"), startSeqNum);

  const int mode = mRecognizer->getAsrMode();
  // Only the stopped session produces a final. In modes other than 2, every key of it is appended
  // to the joined earlier sessions; for example, "hello " from an earlier session plus "world"
  // gives "hello world". The joined map is then cleared for the next recognition.
  if (item.sessionId == mRecognizer->stoppedSessionId()) {
    if (mode == 2) {
      ASR_LOGW("notifyResult ()");
      out.push_back({true, g, r});
    } else {
      for (const auto& entry : r) {
        ASR_LOGW("asr1 %s - %s", entry.first.c_str(), entry.second.c_str());
        std::string& joined = mMultiSessionResult[entry.first];
        ASR_LOGW("asr2 %s - %s", entry.first.c_str(), joined.c_str());
        ASR_LOGW("asr2 %s - %s", entry.first.c_str(), joined.c_str());
        joined += entry.second;
        ASR_LOGW("asr3 %s - %s", entry.first.c_str(), joined.c_str());
        ASR_LOGW("asr3 %s - %s", entry.first.c_str(), joined.c_str());
      }
      ASR_LOGW("NON- SENTENCE notifyResult ()");
      out.push_back({true, g, mMultiSessionResult});
      mMultiSessionResult.clear();
    }
  } else if (mode == 2) {
    out.push_back({false, g, r});
  } else {
    // Each earlier session's values get a trailing space, so the stopped session's text follows
    // them with a separator.
    for (const auto& entry : r) {
      std::string& joined = mMultiSessionResult[entry.first];
      joined += entry.second;
      joined += ' ';
    }
    // Mode 1 sends the running join as a partial result; mode 0 only keeps accumulating until the
    // stopped session arrives.
    if (mRecognizer->getAsrMode() == 1) out.push_back({false, g, mMultiSessionResult});
  }
  return out;
}

void ASRResultThread::run() {
  for (;;) {
    ASR_LOGW(" Thread running");
    std::unique_lock<std::mutex> lock(mMutex);
    int index = -1;
    while (mRunning && (index = deliverableIndex()) < 0) mCond.wait(lock);
    if (!mRunning) {
      ASR_LOGW(" Thread not running");
      break;
    }
    // The session id is read before removeAt frees the item.
    const int session = mQueue[static_cast<size_t>(index)]->sessionId;
    // deliver copies everything it needs from the item, so its results stay valid after removeAt
    // frees the item.
    std::vector<Delivery> deliveries = deliver(*mQueue[static_cast<size_t>(index)]);
    removeAt(static_cast<size_t>(index));
    // The session's end marker goes once no final of the session waits.
    bool resultsLeft = false;
    for (const QueueItems* item : mQueue)
      if (item->sessionId == session && !item->result.empty()) resultsLeft = true;
    if (!resultsLeft) {
      // The loop walks backwards because removeAt shifts the later indices and rebuilds the heap.
      for (size_t i = mQueue.size(); i-- > 0;)
        if (mQueue[i]->sessionId == session && mQueue[i]->result.empty()) removeAt(i);
    }
    // The listener runs without the mutex: it may cancel or start anew.
    lock.unlock();
    for (Delivery& d : deliveries) {
      if (d.final) {
        // The generation travels with each delivery, so the recognizer can ignore results of a
        // recognition that was cancelled or restarted after they were built.
        mRecognizer->notifyResult(d.generation, std::move(d.result));
      } else {
        mRecognizer->notifyPartialResult(d.generation, std::move(d.result));
      }
    }
  }
  ASR_LOGW(" ASRResultThread::run()  -> Thread Exit() -->");
}
