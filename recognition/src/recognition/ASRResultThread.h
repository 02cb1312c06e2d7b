// Ordered delivery of a recognition's final results.
//
// A recognition may run over several stream instances. Each instance hands
// its finals and, when its audio has ended, an end marker (an empty result
// map) to this thread, numbered 1, 2, 3 ... in hand-over order. The thread
// delivers finals in session order: a session's finals go out once its end
// marker is queued (so the stopped session is known by then) and before
// anything of a later session. The final of the stopped session goes to
// onResults; finals of earlier sessions are, by recognition mode, joined to
// it (mode 0), joined and delivered as partial results (mode 1), or
// delivered on their own as partial results (mode 2). "itn" word timings are
// shifted by the audio sent before the instance began.
//
// Every item carries the recognition (generation) its instance worked for:
// items of another recognition than the current one are dropped, with one
// trace line, when they are queued and again when they would be delivered.
// The listener is called without the queue's mutex held, so a listener may
// call any operation of the recognizer from onResults or onPartialResults.
//
// Ownership: the recognizer owns its result thread. Its shutdown, on the
// command thread, frees the stream instances (joining their reader threads,
// which hand results here) first, then stops and joins this thread and
// frees the object; queued items belong to the queue and are freed when
// delivered or discarded.
#ifndef ZR9ASR_RECOGNITION_ASRRESULTTHREAD_H
#define ZR9ASR_RECOGNITION_ASRRESULTTHREAD_H

#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "ItnTimings.h"

using ResultMap = std::map<std::string, std::string>;

// What the result thread needs of its recognizer.
class ResultDelivery {
 public:
  virtual ~ResultDelivery() = default;
  virtual int getAsrMode() = 0;
  virtual int stoppedSessionId() const = 0;
  // The current recognition; true (after a trace line) for another one.
  virtual bool isStaleRecognition(int generation, const char* what) const = 0;
  virtual void notifyResult(int generation, ResultMap result) = 0;
  virtual void notifyPartialResult(int generation, ResultMap result) = 0;
};

struct QueueItems {
  int sessionId;
  int order;
  ResultMap result;  // empty for an end marker
  int generation = 0;
};

// Heap order: the lowest session id on top, within it the highest order.
struct CmpASRresultPtrs {
  bool operator()(const QueueItems* a, const QueueItems* b) const {
    return b->sessionId < a->sessionId || (a->sessionId == b->sessionId && a->order < b->order);
  }
};

class ASRResultThread {
 public:
  ASRResultThread() = default;
  ~ASRResultThread();
  ASRResultThread(const ASRResultThread&) = delete;
  ASRResultThread& operator=(const ASRResultThread&) = delete;

  void setRecognizer(ResultDelivery* recognizer) { mRecognizer = recognizer; }

  void start();
  // Queues a final (non-empty `result`) or an end marker (empty) of a
  // session. The thread looks at the queue again for an item with `order` 2
  // and for an end marker; a later final waits for the next such item.
  // Dropped while the thread is not running.
  void addResponseToqueue(int sessionId, int order, ResultMap result, int generation = 0);
  // The finals of the recognition's earlier sessions joined so far.
  ResultMap getMultiSessionResult();
  // Discards every queued item and the joined finals.
  void CancelASRResultThread();
  // Ends and joins the thread, then discards what is left.
  void stopASRResultThread();

 private:
  void run();
  // Index of the item to deliver now, or -1.
  int deliverableIndex() const;
  // What one item gives the listener; computed under the mutex.
  struct Delivery {
    bool final;
    int generation;
    ResultMap result;
  };
  std::vector<Delivery> deliver(const QueueItems& item);
  void removeAt(size_t index);

  bool mRunning = false;
  std::vector<QueueItems*> mQueue;
  std::set<int> mEndedSessions;  // sessions whose end marker was queued
  ResultDelivery* mRecognizer = nullptr;
  std::thread mThread;
  std::mutex mMutex;
  std::condition_variable mCond;
  ResultMap mMultiSessionResult;
};

#endif  // ZR9ASR_RECOGNITION_ASRRESULTTHREAD_H
