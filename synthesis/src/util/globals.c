/* Scratch space and output handles exported for the engine that loads the library. */
#include "tvxserver/tvx_utility.h"

/* One scratch buffer, aligned to 16 so that each typed view below meets its element's alignment.
   gsBuffer exports its size in bytes. */
_Alignas(16) unsigned char gTemporaryBuffer[TVX_TEMPORARY_BUFFER_SIZE];
const int gsBuffer = TVX_TEMPORARY_BUFFER_SIZE;

/* Every one of these pointers aliases the same bytes, so a write through one view overwrites what
   another view reads. */
unsigned char* gpBuffer_BYTE = gTemporaryBuffer;
char* gpBuffer_CHAR = (char*)gTemporaryBuffer;
unsigned short* gpBuffer_WORD = (unsigned short*)gTemporaryBuffer;
int* gpBuffer_int = (int*)gTemporaryBuffer;
unsigned int* gpBuffer_UINT = (unsigned int*)gTemporaryBuffer;
long* gpBuffer_long = (long*)gTemporaryBuffer;
float* gpBuffer_float = (float*)gTemporaryBuffer;
void** gpBuffer_pVoid = (void**)gTemporaryBuffer;
char** gpBuffer_pChar = (char**)gTemporaryBuffer;

/* As file-scope objects these handles and settings start as null or zero until the engine sets
   them. */
FILE* gJSON_fp;
FILE* gXML_fp;
FILE* gXML_fp_costs;
FILE* gPhonemeLabel_fp;
FILE* gWordLabel_fp;
char* gpszOutputDirName;
int gsszOutputDirName;
int gOption_bDoNotILanguageUtteranceBreak;
