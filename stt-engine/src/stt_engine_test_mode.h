// Test mode of the engine service: while the private data "stt_verification"
// is "true", start, stop and cancel come here instead of reaching the
// recognizer, and canned partial and final results are sent to the framework
// on event-loop timers (every 0.5 s: partials with the first 1..5 of "Hello",
// "1, 2, 3", "A, B, C", "Result3", "Dummy finish"; the final 0.5 s after stop).
//
// Everything here runs on the service's main-loop thread.
#ifndef STT_ENGINE_STT_ENGINE_TEST_MODE_H
#define STT_ENGINE_STT_ENGINE_TEST_MODE_H

// Begins a test run. A run that is still going is ended first (without a final).
void stt_test_mode_start(const char* language, const char* type, void* user_data);
// Asks for the final result (once per run).
void stt_test_mode_stop();
// Ends the run without a final result.
void stt_test_mode_cancel();
// When on, the final result follows the fifth partial by itself.
void stt_test_mode_set_silence_detection(bool value);

#endif  // STT_ENGINE_STT_ENGINE_TEST_MODE_H
