// Writes seed inputs for the transport fuzzers: packets of real Opus units
// made by the recognition client's own encoder (whole, cut short, with a bad
// lead byte), and result fields as a recognition server sends them.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "Encoder.h"

namespace {

void Write(const std::string& dir, const std::string& name, const std::string& bytes) {
  std::ofstream(dir + "/" + name, std::ios::binary) << bytes;
}

std::string Fields(int32_t start, const std::string& metadata, const std::string& itn) {
  std::string out(4, '\0');
  std::memcpy(&out[0], &start, 4);
  return out + metadata + std::string(1, '\0') + itn;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const std::string dir = argv[1];
  std::vector<short> pcm(1600);
  for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = static_cast<short>(8000 * std::sin(0.07 * i));
  Encoder encoder(16000, 1);
  unsigned int length = 0;
  unsigned char* packet = encoder.encodeopus(pcm.data(), 1600, false, &length);
  if (packet != nullptr) {
    const std::string whole(reinterpret_cast<char*>(packet), length);
    delete[] packet;
    Write(dir, "opus_units_whole", whole);
    Write(dir, "opus_units_cut", whole.substr(0, whole.size() / 2));
    Write(dir, "opus_units_bad_lead", "\x01" + whole.substr(1));
  }
  Write(dir, "fields_final", Fields(3, "{\"frameCount\":157,\"x\":1}", "5_to_20 30_to_45"));
  Write(dir, "fields_no_itn", Fields(1, "{\"frameCount\":9}", ""));
  Write(dir, "fields_bad_numbers", Fields(-5, "frameCount", "x_to_1 7_to_y 2147483647_to_2"));
  return 0;
}
