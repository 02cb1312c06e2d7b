#include "Cmd.h"

#include "AsrLog.h"

// The buffer is released with delete[], so it must come from new[].
SendCmd::~SendCmd() {
  ASR_LOGW(" ~SendCmd()");
  delete[] data;
}
