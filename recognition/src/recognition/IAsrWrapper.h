// One recognition session with the cloud service.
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
