/* The host process's Opus decoding calls, as the synthesis client uses them.
 *
 * A packet run is a sequence of packets, each a 12-byte header followed by its Opus payload:
 *   offset 0, 4 bytes, little-endian: number of PCM samples the packet decodes to (0..10240)
 *   offset 4, 4 bytes, big-endian:    payload length L in bytes (0..10240)
 *   offset 8, 4 bytes:                not read
 *   offset 12, L bytes:               the Opus payload
 */
#ifndef NEROVA_PLATFORM_TVX_OPUS_H
#define NEROVA_PLATFORM_TVX_OPUS_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Decodes a run of complete packets (`length` bytes at `packets`) to 16-bit mono PCM at
 * `sampleRate` and writes it to `out`. The caller gives `out` room for the larger of 960
 * samples and the run's total sample count, where the total adds each header's sample count,
 * and -1 for a count outside 0..10240; the decoder never writes past that room. The decoder
 * keeps its state from one call to the next until TVX_Opus_ReleaseDecoder. `bitRate` is
 * accepted and not needed for decoding. Returns the number of bytes written to `out`; 0 when
 * nothing could be decoded. */
int TVX_Opus_Decode_API_Packages(const unsigned char* packets, int length, int sampleRate,
                                 int bitRate, int16_t* out);

/* Drops the decoder state; the next decode starts a fresh decoder. */
void TVX_Opus_ReleaseDecoder(void);

#ifdef __cplusplus
}
#endif

#endif /* NEROVA_PLATFORM_TVX_OPUS_H */
