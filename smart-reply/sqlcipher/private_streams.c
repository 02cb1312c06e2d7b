/* The standard streams of the plug-in's private SQLCipher.
 *
 * The private copy of the static archive reads these two variables where the archive read the C
 * library's `stdout` and `stderr` (see CMakeLists.txt). They are set when the plug-in is loaded,
 * before any SQLCipher call can run, and stay inside the plug-in. */
#include <stdio.h>

__attribute__((visibility("hidden"))) FILE* nerova_sqlcipher_stdout;
__attribute__((visibility("hidden"))) FILE* nerova_sqlcipher_stderr;

__attribute__((constructor)) static void nerova_sqlcipher_take_streams(void) {
  nerova_sqlcipher_stdout = stdout;
  nerova_sqlcipher_stderr = stderr;
}
