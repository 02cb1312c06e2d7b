// Fuzzes the synthesis client's reply handling: arbitrary reply data, cut into replies
// anywhere, as PCM or as Opus packets behind their 12-byte headers; carried-over bytes, the
// packet length checks, decoding through the host's decoding calls, the queue and the data
// call that hands chunks out.
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "reply_input.h"
#include "tvx_server_object.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const synthesis_fuzz::ReplyInput input = synthesis_fuzz::ReadInput(data, size);
  TvxServer::Map fields{{"resultcode", "200"},
                        {"accept", input.opus
                                       ? "audio/raw;coding=opus;sampleRate=24000;bitRate=24000"
                                       : "audio/raw;coding=pcm;sampleRate=24000;bitRate=none"}};
  auto server = std::make_unique<TvxServer>();
  server->streamState = 2;
  server->qosLevel = 0;
  for (size_t i = 0; i < input.replies.size(); ++i) {
    fields["islast"] = input.markLast && i + 1 == input.replies.size() ? "true" : "false";
    const std::string& reply = input.replies[i];
    server->resultNLU("", 0, TvxServer::Map(), 0, fields, reply.empty() ? nullptr : reply.data(),
                      unsigned(reply.size()));
    // A failed reply would end the synthesis; go on with the next reply to reach later paths.
    if (server->streamState.load() == 5) server->streamState = 2;
    // Hand out what is queued; an empty queue would make the data call pause.
    while (!server->chunkQueue.empty()) {
      int16_t* out = nullptr;
      int32_t samples = 0;
      const int result = server->GetSynthesizedData(out, &samples);
      if (out != nullptr) {
        // Every sample handed out is readable.
        volatile int16_t sink = 0;
        for (int32_t s = 0; s < samples; ++s) sink = sink ^ out[s];
        std::free(out);
      }
      if (result != 0) break;
    }
    if (server->streamState.load() == 4) break;
  }
  return 0;
}
