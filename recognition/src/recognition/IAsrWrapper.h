// One recognition session with the cloud service. cancel() and close() cut
// the session without waiting for anything; its owner keeps the object alive
// while any thread may call them, and deleting it ends and joins whatever
// the session still runs.
#ifndef ZR9ASR_RECOGNITION_IASRWRAPPER_H
#define ZR9ASR_RECOGNITION_IASRWRAPPER_H

class IAsrWrapper {
 public:
  virtual bool close() = 0;
  virtual bool send(unsigned char* data, int length) = 0;
  virtual bool cancel() = 0;
  virtual bool isSpeechTimeLimitExceeded() = 0;
  virtual ~IAsrWrapper() = default;
};

#endif  // ZR9ASR_RECOGNITION_IASRWRAPPER_H
