// Writes seed inputs for the reply-field fuzzer: the accept texts the client itself asks for
// (both codings, every speed), with good and bad result codes and last marks, and a few
// bytes of audio.
#include <fstream>
#include <string>

#include "tvx_server_object.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const std::string dir = argv[1];
  const float speeds[] = {3.0f, 2.0f, 1.0f, 0.5f, 0.2f};
  const char* const codes[][2] = {{"200", "200"}, {"500", "200"}, {"200", ""}, {"", "404"}};
  int n = 0;
  for (eTvxServerCodec codec : {TVXSERVER_CODEC_PCM, TVXSERVER_CODEC_OPUS}) {
    for (float speed : speeds) {
      for (const auto& code : codes) {
        for (const char* last : {"true", "false"}) {
          std::string input = TvxServer::_getAccept(codec, 24000, 24000, speed);
          input += '\0';
          input += code[0];
          input += '\0';
          input += code[1];
          input += '\0';
          input += last;
          input += '\0';
          input += std::string("\x01\x02\x03\x04\x05", 5);
          std::ofstream(dir + "/fields-" + std::to_string(n++), std::ios::binary) << input;
        }
      }
    }
  }
  return 0;
}
