/* The least an exported one-character conversion can cost: a shared library whose two
 * functions only copy an ASCII byte, built like the synthesis library. A caller's loop of
 * one call per character costs at least this much whatever the conversion does, which is
 * the floor beside iconv's whole-buffer conversion. */
#include <stdint.h>

__attribute__((visibility("default"))) int NerovaBenchDecodeFloor(uint32_t* out,
                                                                  const char* text) {
  *out = (unsigned char)*text;
  return 1;
}

/* Writes the byte and the terminator, as the conversion it stands beside does. */
__attribute__((visibility("default"))) int NerovaBenchEncodeFloor(char* out, uint32_t cp) {
  out[0] = (char)cp;
  out[1] = '\0';
  return 1;
}
