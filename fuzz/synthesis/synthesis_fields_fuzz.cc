// Fuzzes the synthesis client's reading of a reply's fields: the accept text (copied into a
// buffer of fixed size and split into tokens), the two result codes and the last mark, then
// the reply's audio handled under the format that was read.
//
// Input: the accept text, then a zero byte, the "resultcode" value, a zero byte, the
// "httpcode" value, a zero byte, the "islast" value, a zero byte and the reply's data; parts
// cut off by the end of the input are empty.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "tvx_server_object.h"

namespace {

// The next part of the input up to a zero byte (or the end).
std::string NextPart(const uint8_t*& data, size_t& size) {
  size_t length = 0;
  while (length < size && data[length] != 0) ++length;
  std::string part(reinterpret_cast<const char*>(data), length);
  const size_t used = length < size ? length + 1 : length;
  data += used;
  size -= used;
  return part;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string accept = NextPart(data, size);
  const std::string resultCode = NextPart(data, size);
  const std::string httpCode = NextPart(data, size);
  const std::string isLast = NextPart(data, size);
  const std::string audio(reinterpret_cast<const char*>(data), size);

  // A parse either fills the three values with a known coding or leaves them alone.
  chunkSpec format{-1, -1, -1, -1};
  if (TvxServer::_parseAccept(accept, &format)) {
    if (format.codec != TVXSERVER_CODEC_PCM && format.codec != TVXSERVER_CODEC_OPUS) abort();
  } else if (format.codec != -1 || format.sampleRate != -1 || format.bitRate != -1) {
    abort();
  }
  if (format.last != -1) abort();

  auto server = std::make_unique<TvxServer>();
  server->streamState = 2;
  server->qosLevel = 0;
  server->resultNLU("", 0, TvxServer::Map(), 0,
                    TvxServer::Map{{"accept", accept},
                                   {"resultcode", resultCode},
                                   {"httpcode", httpCode},
                                   {"islast", isLast}},
                    audio.empty() ? nullptr : audio.data(), unsigned(audio.size()));
  while (!server->chunkQueue.empty()) {
    int16_t* out = nullptr;
    int32_t samples = 0;
    const int result = server->GetSynthesizedData(out, &samples);
    if (out != nullptr) {
      volatile int16_t sink = 0;
      for (int32_t s = 0; s < samples; ++s) sink = sink ^ out[s];
      std::free(out);
    }
    if (result != 0) break;
  }
  return 0;
}
