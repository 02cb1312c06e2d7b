/* The synthesis client's C interface.
 *
 * A text-to-speech engine drives one process-wide synthesis object through these functions:
 * the setters, TvxServer_SynthesizeStart with the text, TvxServer_GetSynthesizedData until it
 * returns 1, 3 or 4, then TvxServer_Stop; TvxServer_Finalize when it unloads the library.
 * The output is 16-bit mono PCM at 24000 Hz; every buffer handed out is allocated with malloc
 * and freed by the caller with free.
 *
 * Start, data and stop serialise on gThreadLock. The quality-of-service time-out is an event
 * loop timer: the engine calls start, data and stop on the thread that runs its event loop,
 * after the event loop is initialised. The setters may be called from any thread, also while a
 * synthesis runs: a synthesis keeps the settings of its start, and changes apply from the next.
 *
 * Every function may be called from any thread, also beside TvxServer_Finalize on another: a
 * call beside a finalize acts on the object before it goes or on a fresh one (with the
 * defaults), never on a deleted one. The finalize waits for the calls under way (a stop that
 * waits for its session included) before it deletes the object; calls that come meanwhile wait
 * for it and then make the fresh object. A finalize on the event loop's thread also deletes a
 * running synthesis's time-out timer; from another thread the timer is left to expire on the
 * loop, where it does nothing. The library stays loaded once loaded (dlclose leaves it
 * mapped), so such a timer never runs unmapped code.
 *
 * One synthesis at a time: a start while the earlier one is still under way (its session still
 * starting, or its audio still arriving from the server) is refused and leaves it as it was; a
 * start after the earlier audio has all arrived, or after TvxServer_Stop, hands out only the
 * new text's audio.
 */
#ifndef NEROVA_TVXSERVER_TVX_SERVER_H
#define NEROVA_TVXSERVER_TVX_SERVER_H

#include <pthread.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Audio coding asked of the server. */
typedef int32_t eTvxServerCodec;
enum { TVXSERVER_CODEC_PCM = 0, TVXSERVER_CODEC_OPUS = 1 };

/* Buffering level of the data call: 0 delivers from the first chunk, 1 once 72000 bytes are
 * queued or the last chunk is, 2 once the last chunk is queued. Other values make the data
 * call fail. */
typedef int32_t eTvxServerQOSLevel;

/* Speed selector: 0 gives 3.0, 1 gives 2.0, 3 gives 0.5, 4 gives 0.2, any other 1.0. */
typedef int32_t etypeServerSpeechSpeed;

/* Voice code: language-and-region index * 256, + 16 for a male voice, + voice number - 1. */
typedef int32_t _eTypeServerLanguage;

/* Results of TvxServer_GetSynthesizedData. */
enum {
  TVXSERVER_DATA_MORE = 0,      /* one chunk handed out, more follow */
  TVXSERVER_DATA_LAST = 1,      /* the last chunk handed out, or already finished */
  TVXSERVER_DATA_WAIT = 2,      /* nothing yet; call again */
  TVXSERVER_DATA_FAILED = 3,    /* stopped after a bad reply, no start or an unknown level */
  TVXSERVER_DATA_TIMED_OUT = 4  /* stopped: the session failed or the time-out expired */
};

/* Result of the voice setters when no voice matches. */
enum { TVXSERVER_NO_VOICE = 10 };

/* Serialises start, data and stop. */
extern pthread_mutex_t gThreadLock;

int32_t TvxServer_Initialize(void);
int32_t TvxServer_Finalize(void);
int32_t TvxServer_GetSamplingRate(void);
int32_t TvxServer_SetLanguage(_eTypeServerLanguage code);
int32_t TvxServer_SetVoice(const char* language, const char* country, const char* voiceName,
                           int32_t number);
int32_t TvxServer_CheckVoiceAvailable(const char* language, const char* country,
                                      const char* voiceName, int32_t number);
/* Null texts are refused with -1 and change nothing. */
int32_t TvxServer_SetConfig(const char* serverHost, const char* deviceId, const char* certPath,
                            int32_t port, eTvxServerCodec codec);
int32_t TvxServer_SetQOSLevel(eTvxServerQOSLevel level);
int32_t TvxServer_SetQOSTimeOut(float seconds);
int32_t TvxServer_SetSpeechSpeed(etypeServerSpeechSpeed speed);
/* 0 when the session was started; -1 for a null text, a missing setting, or an earlier
 * synthesis whose session is still starting or whose audio is still arriving (left as it was:
 * TvxServer_Stop ends it). */
int32_t TvxServer_SynthesizeStart(const char* text);
/* One of the TVXSERVER_DATA_ values; see above for what is written to *out and *samples. */
int32_t TvxServer_GetSynthesizedData(int16_t** out, int32_t* samples);
int32_t TvxServer_Stop(void);

#ifdef __cplusplus
}

class TvxServer;
/* The one synthesis object; null until first use and after TvxServer_Finalize. */
extern TvxServer* pServer;
#endif

#endif /* NEROVA_TVXSERVER_TVX_SERVER_H */
