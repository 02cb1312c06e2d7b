// The parts of the recognition client library that the engine service uses:
// Config and its constants, the recognizer and its listener, and the log helper.
#ifndef STT_ENGINE_RECOGNITION_CLIENT_H
#define STT_ENGINE_RECOGNITION_CLIENT_H

#include "ClientUtils.h"
#include "Config.h"
#include "ConfigConstants.h"
#include "ISpeechRecognizer.h"
#include "RecognitionListener.h"

#endif  // STT_ENGINE_RECOGNITION_CLIENT_H
