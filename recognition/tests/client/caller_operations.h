// The caller operations of a recognizer that the re-entrance tests of both
// builds run from inside listener callbacks, and their names for reports.
#ifndef ZR9ASR_TESTS_CLIENT_CALLER_OPERATIONS_H
#define ZR9ASR_TESTS_CLIENT_CALLER_OPERATIONS_H

enum class Operation { kStart, kStop, kCancel, kCreateAndStart, kDestroy };

inline const char* NameOf(Operation o) {
  switch (o) {
    case Operation::kStart: return "startListening";
    case Operation::kStop: return "stopListening";
    case Operation::kCancel: return "cancelRecognition";
    case Operation::kCreateAndStart: return "createSpeechRecognizerObject + startListening";
    case Operation::kDestroy: return "destroy";
  }
  return "";
}

#endif  // ZR9ASR_TESTS_CLIENT_CALLER_OPERATIONS_H
