/* Walking a zero-terminated UTF-8 text character by character. Internal to the library. */
#ifndef TVXSERVER_SRC_UTIL_UTF8_WALK_H_
#define TVXSERVER_SRC_UTIL_UTF8_WALK_H_

#include "tvxserver/tvx_unicode.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Decodes the character at *text into *cp and moves *text past it; bytes that start no
 * valid character are skipped one at a time. Returns 1 for a character, 0 once *text
 * holds the terminator. */
int TvxNextCharacter(const char** text, UNICODE* cp);

#ifdef __cplusplus
}  /* extern "C" */
#endif

#endif  /* TVXSERVER_SRC_UTIL_UTF8_WALK_H_ */
