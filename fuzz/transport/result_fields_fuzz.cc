// The transport build's readers of result fields from the server: the frame
// count in a final's "metadata", the word timings ("itn") shifted by a start
// sequence number, and the joining of finals. Input: a 4-byte start sequence
// number, then the metadata text, a NUL byte, and the timing text.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "ASRResultThread.h"
#include "TalvixWrapper.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  int32_t start = 0;
  std::memcpy(&start, data, 4);
  const std::string rest(reinterpret_cast<const char*>(data + 4), size - 4);
  const size_t nul = rest.find('\0');
  const std::string metadata = rest.substr(0, nul);
  const std::string itn = nul == std::string::npos ? std::string() : rest.substr(nul + 1);

  const std::string frames = TalvixWrapper::frameCountOf(metadata);
  const std::string shifted = replaceITNValues(itn.empty() ? "0_to_" + frames : itn, start);
  ResultMap joined;
  ASRResultThread::join(joined, {{"itn", shifted}, {"framecount", frames}});
  ASRResultThread::join(joined, {{"itn", shifted}});
  return 0;
}
