// Ordered delivery of a transport-build recognition's final results.
//
// A recognition runs as a chain of requests, one per transport session
// instance. Each instance hands this thread its end markers (an empty map,
// queued when the request is ended or after a transport error) and its final
// results, numbered 1, 2, ... per instance. The queue is a heap: the lowest
// instance id on top, within it the highest order. While the top item is a
// final, the thread shifts its word timings by the audio sent before the
// request began, and delivers it: the final of the stopped request (the
// recognizer's stopped-session id) goes to onResults, joined with the finals
// of the earlier requests in modes 0 and 1 and alone in mode 2; a final of an
// earlier request is joined silently (mode 0), joined and delivered as a
// partial result (mode 1) or delivered alone as a partial result (mode 2).
//
// Owner: the recognizer creates and starts it, and its shutdown stops it,
// joins the thread and deletes it, after every session instance (which hand
// it items on their threads) has been freed.
//
// One mutex guards the queue and the joined results. The listener is called
// without it, so onResults and onPartialResults may call any operation of
// the recognizer. Every item carries the recognition (generation) of its
// request: items of another recognition than the current one are dropped,
// with one trace line, when queued and again when delivered.
#ifndef ZR9ASR_TRANSPORT_ASRRESULTTHREAD_H
#define ZR9ASR_TRANSPORT_ASRRESULTTHREAD_H

#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ItnTimings.h"

using ResultMap = std::map<std::string, std::string>;

class OrvaneRecognizer;

struct QueueItems {
  int instanceId;
  int order;
  ResultMap result;  // empty for an end marker or an error item
  int generation = 0;
};

// Heap order: the lowest instance id on top, within it the highest order.
struct CmpASRresultPtrs {
  bool operator()(const QueueItems* a, const QueueItems* b) const {
    return b->instanceId < a->instanceId || (a->instanceId == b->instanceId && a->order < b->order);
  }
};

class ASRResultThread {
 public:
  ASRResultThread() = default;
  ~ASRResultThread();
  ASRResultThread(const ASRResultThread&) = delete;
  ASRResultThread& operator=(const ASRResultThread&) = delete;

  void setRecognizer(OrvaneRecognizer* recognizer) { mRecognizer = recognizer; }

  void start();
  // Queues an item (a copy of `result`) and wakes the thread. Dropped while
  // the thread is not running.
  void addResponseToqueue(int instanceId, int order, const ResultMap& result, int generation = 0);
  // The finals of the recognition's earlier requests, joined so far.
  ResultMap getMultiSessionResult();
  // Discards every queued item and the joined results.
  void CancelASRResultThread();
  // Ends and joins the thread, then discards what is left.
  void stopASRResultThread();

  // Joins `result` into `joined`: per key, a blank when the joined value is
  // not empty, then the value.
  static void join(ResultMap& joined, const ResultMap& result);

  // Shifts the word timings of a request whose first packet had the sequence
  // number `startSeqNum` to the time base of the whole recognition (10 units
  // per earlier packet); traces the timings before and after.
  static std::string replaceITNValues(const std::string& itn, int startSeqNum);

 private:
  void run();
  // What one item gives the listener; computed under the mutex.
  struct Delivery {
    bool final;
    int generation;
    ResultMap result;
  };
  std::vector<Delivery> deliver(const QueueItems& item);

  bool mRunning = false;
  std::vector<QueueItems*> mQueue;
  OrvaneRecognizer* mRecognizer = nullptr;
  std::thread mThread;
  std::mutex mMutex;
  std::condition_variable mCond;
  ResultMap mMultiSessionResult;
};

#endif  // ZR9ASR_TRANSPORT_ASRRESULTTHREAD_H
