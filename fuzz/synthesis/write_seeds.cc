// Writes seed inputs for the synthesis reply fuzzer: real Opus packets and PCM from the
// project's own encoder, cut into replies at awkward offsets, and a few broken lengths.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "reply_input.h"
#include "tvx_opus_testing.h"

namespace {

// Sawtooth samples: (i * 37 % 2000) - 1000 stays within -1000..999; for example i = 1 gives -963
// and i = 60 gives 2220 % 2000 - 1000 = -780.
std::vector<int16_t> Tone(int samples) {
  std::vector<int16_t> pcm(size_t(samples), 0);
  for (int i = 0; i < samples; ++i) pcm[size_t(i)] = int16_t((i * 37 % 2000) - 1000);
  return pcm;
}

// Splits wire into replies, taking the sizes in rotation and shortening the last piece to what
// remains; for a 300-byte wire and {5, 90, 13, 200} the replies are 5, 90, 13 and 192 bytes. Every
// size must be above zero, or the loop never advances, and the list must not be empty.
synthesis_fuzz::ReplyInput Cut(const std::string& wire, bool opus, std::vector<size_t> sizes) {
  synthesis_fuzz::ReplyInput input;
  input.opus = opus;
  input.markLast = true;
  size_t pos = 0, turn = 0;
  while (pos < wire.size()) {
    const size_t take = std::min(sizes[turn++ % sizes.size()], wire.size() - pos);
    input.replies.push_back(wire.substr(pos, take));
    pos += take;
  }
  return input;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <output-dir>\n", argv[0]);
    return 2;
  }
  const std::string dir = argv[1];
  const std::vector<int16_t> pcm = Tone(2400);
  const std::vector<unsigned char> run =
      tvx_opus_testing::Serialize(tvx_opus_testing::Encode(pcm, 24000, 24000, 480));
  const std::string opusWire(run.begin(), run.end());
  // Raw int16 samples in host byte order, two bytes each, so 2400 samples give 4800 bytes and the
  // {4800} cut yields one reply.
  const std::string pcmWire(reinterpret_cast<const char*>(pcm.data()), pcm.size() * 2);
  std::string oversized = opusWire;
  // Needs opusWire to hold at least eight bytes, since bytes 4 to 7 are overwritten in place.
  oversized[4] = 0, oversized[5] = 0, oversized[6] = 0x28, oversized[7] = 0x01;  // 10241

  // Sizes 1, 3 and 13 cut replies at odd offsets; {3, 1, 999} splits a PCM sample across two
  // replies.
  const std::vector<synthesis_fuzz::ReplyInput> seeds = {
      Cut(opusWire, true, {opusWire.size()}),
      Cut(opusWire, true, {5, 90, 13, 200}),
      Cut(opusWire, true, {12, 1, 150}),
      Cut(pcmWire, false, {3, 1, 999}),
      Cut(pcmWire, false, {4800}),
      Cut(oversized, true, {100, 400}),
  };
  // Seeds are named by their index; the first failed write stops the run with status 1, leaving
  // the seeds already written.
  for (size_t i = 0; i < seeds.size(); ++i) {
    const std::string path = dir + "/seed-" + std::to_string(i);
    std::ofstream out(path, std::ios::binary);
    const std::string bytes = synthesis_fuzz::WriteInput(seeds[i]);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    if (!out) {
      std::fprintf(stderr, "cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
