// Word timings of final results: reading their numbers and shifting them to
// the time base of the whole recognition.
#ifndef ZR9ASR_RECOGNITION_ITNTIMINGS_H
#define ZR9ASR_RECOGNITION_ITNTIMINGS_H

#include <string>

// Reads a decimal int at the start of `text` the way strtol does; false when
// there is no number or it does not fit an int. `end` (when not null) gets the rest.
bool readLeadingInt(const char* text, int* value, const char** end);

// Shifts the "start_to_end" timing pairs of `text` by 10 units for every
// packet sent before `startSeqNum`; tokens that are not such pairs are
// dropped, and every kept pair is followed by one space.
std::string replaceITNValues(std::string text, int startSeqNum);

#endif  // ZR9ASR_RECOGNITION_ITNTIMINGS_H
