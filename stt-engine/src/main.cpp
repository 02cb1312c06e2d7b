// org.nerova.stt-engine-default: the speech-to-text engine service.
#include "stt_engine.h"

int main(int argc, char** argv) { return zr9asr_main(argc, argv); }
