// Object interface of the recognition client library.
//
//   Config config;                       // settings (locale, asrMode, server, ...)
//   ISpeechRecognizer* r = createSpeechRecognizerObject(config);
//   r->setListener(&listener);
//   r->startListening();
//   r->sendAudio(pcm, bytes, false);     // 16-bit mono PCM, any number of times
//   r->stopListening();                  // or cancelRecognition()
//   ...                                  // next recognition: create + start again
//   r->destroy();                        // ends it all; r is invalid afterwards
//
// There is one recognizer per process: createSpeechRecognizerObject returns
// the same object each time, keeping its inner recognizer when locale,
// recognition type and server address are unchanged and replacing it
// otherwise. None of the operations reports an error: failures reach the
// listener through onError. Callbacks arrive on the library's threads.
// Nothing uses the object once destroy was called.
//
// Living inside a host: every operation (createSpeechRecognizerObject,
// startListening, stopListening, cancelRecognition, destroy) may be called
// from any thread, also from inside any listener callback, and returns at
// once whatever the service or transport does; destroy never waits on a
// network call (from inside a callback it returns at once and the recognizer
// winds down by itself). Results, partials and errors reach the listener
// only for the recognition they belong to: those of an ended recognition
// that come after the next start, or after a cancel, are dropped with one
// trace line, and a cancel brings no onError. A start without a new object
// after a stop or an error runs the new recognition on a call of its own.
//
// Lifetimes: several host threads may call the operations at once; they run
// one after the other. Every object the library makes has one owner and is
// freed only once no other thread can reach it. A cancel or destroy is
// final: no network or transport step begins after it and the one under way
// is cut, whenever it comes. Once destroy has returned, on any thread, no
// callback enters the listener: destroy waits for the callbacks under way on
// other threads to return (a callback must never wait for a thread that calls
// destroy). After destroy returns on a host thread, every thread the library
// started has ended and been joined (the calls are cut first, so the wait is
// short). After a destroy from inside a callback the recognizer winds down
// by itself, and the host may return from main, call exit or unload the
// library at once: the wind-down is joined before anything it uses goes.
#ifndef ZR9ASR_RECOGNITION_ISPEECHRECOGNIZER_H
#define ZR9ASR_RECOGNITION_ISPEECHRECOGNIZER_H

#include "Config.h"
// Through the include path: the transport build puts its own listener layout first.
#include <RecognitionListener.h>
#include "zr9asr_export.h"

class ZR9ASR_EXPORT ISpeechRecognizer {
 public:
  virtual void setListener(RecognitionListener* listener) = 0;
  virtual void startListening() = 0;
  virtual void stopListening() = 0;
  virtual void cancelRecognition() = 0;
  // Copies `length` bytes of PCM; `flag` is kept with them and not used.
  virtual void sendAudio(unsigned char* data, unsigned int length, bool flag) = 0;
  virtual void destroy() = 0;
  virtual ~ISpeechRecognizer() = default;
};

// The process-wide recognizer for these settings (copied; the caller's
// object is not kept).
ZR9ASR_EXPORT ISpeechRecognizer* createSpeechRecognizerObject(Config config);

#endif  // ZR9ASR_RECOGNITION_ISPEECHRECOGNIZER_H
