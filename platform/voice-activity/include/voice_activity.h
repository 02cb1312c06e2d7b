/*
 * Voice-activity library of the device platform (stand-in).
 *
 * End-point detection, noise suppression and dynamic range control over
 * 16-bit mono PCM frames. Every Initialize* call returns a handle, a small
 * positive integer, or 0 when no handle could be made; the Process* and
 * FreeMemory* calls take that handle.
 *
 * This stand-in detects speech with a deterministic energy rule: a frame
 * holds speech when the root mean square of its samples reaches a threshold
 * (see voice_activity_testing.h). Noise suppression copies the input to the
 * output unchanged; dynamic range control does nothing.
 */
#ifndef NEROVA_PLATFORM_VOICE_ACTIVITY_H
#define NEROVA_PLATFORM_VOICE_ACTIVITY_H

#ifdef __cplusplus
extern "C" {
#endif

/* End-point detection. `mode` and `sampleRate` describe the audio; the two
 * reserved arguments are 0. ProcessEPDFrame returns 1 when the frame holds
 * speech, 0 when it does not, and -1 for an unknown handle or bad arguments. */
int InitializeEPD(int reserved, int mode, int sampleRate, int reserved2);
int ProcessEPDFrame(int handle, short *samples, int count);
void FreeMemoryEPD(int handle);

/* Noise suppression: filters `inCount` samples of `in` into `out` (which may
 * be the same buffer). Returns the number of samples written, or -1. */
int InitializeDoNS(int reserved, int mode, int sampleRate, int reserved2);
int ProcessDoNSFrame(int handle, short *in, int inCount, short *out, int outCount);
void FreeMemoryNS(int handle);

/* Dynamic range control. ProcessDRC leaves the samples as they are and
 * returns 0, or -1 for an unknown handle. */
int InitializeDRC(int sampleRate, int reserved);
int ProcessDRC(int handle, short *samples, int count);
void FreeMemoryDRC(int handle);

#ifdef __cplusplus
}
#endif

#endif /* NEROVA_PLATFORM_VOICE_ACTIVITY_H */
