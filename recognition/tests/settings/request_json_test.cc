// The JSON dump of requests written to the log: audio events are written directly, and must
// read exactly as the protobuf JSON printer writes them.
#include <gtest/gtest.h>
#include <google/protobuf/util/json_util.h>

#include <random>
#include <string>
#include <vector>

#include "AccessToken.h"
#include "asr2.pb.h"

namespace {

std::string PrinterJson(const dict::Asr2Request& request) {
  std::string json;
  // The failure is recorded, but whatever was written is still returned and compared.
  EXPECT_TRUE(google::protobuf::util::MessageToJsonString(request, &json).ok());
  return json;
}

TEST(RequestJson, AudioEventsReadAsThePrinterWritesThem) {
  // Edge payloads: empty, a single NUL, lengths 1 to 4 covering each base64 padding case of the
  // printer's bytes encoding, high bytes, a long run, and every byte value.
  std::vector<std::string> payloads = {"", std::string(1, '\0'), "a", "ab", "abc", "abcd",
                                       std::string("\xFF\xFE\xFD", 3), std::string(263, '\x7F')};
  std::string every;
  for (int b = 0; b < 256; ++b) every += static_cast<char>(b);
  payloads.push_back(every);
  // A fixed seed makes the fifty random payloads, with lengths 0 to 699, the same on every run.
  std::mt19937 random(17);
  for (int i = 0; i < 50; ++i) {
    std::string bytes(random() % 700, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    payloads.push_back(bytes);
  }
  for (const std::string& payload : payloads) {
    for (bool end : {false, true}) {
      dict::Asr2Request request;
      request.mutable_audiodataevent()->set_audiodata(payload);
      request.mutable_audiodataevent()->set_end(end);
      EXPECT_EQ(access_token::maskedRequestJson(request), PrinterJson(request))
          << payload.size() << " bytes, end " << end;
    }
  }
  // An audio event with nothing set.
  dict::Asr2Request empty;
  // Creates the event with no field set, so the printer's output for an empty event is the
  // reference.
  empty.mutable_audiodataevent();
  EXPECT_EQ(access_token::maskedRequestJson(empty), PrinterJson(empty));
}

TEST(RequestJson, OtherRequestsGoThroughThePrinterWithTheTokenMasked) {
  dict::Asr2Request init;
  init.mutable_initevent()->set_language("en-US");
  init.mutable_initevent()->mutable_speechtotext()->set_deviceowneroauthtoken("secret");
  const std::string json = access_token::maskedRequestJson(init);
  // The token must vanish, and the mask must appear in its place.
  EXPECT_EQ(json.find("secret"), std::string::npos);
  EXPECT_NE(json.find(access_token::kMask), std::string::npos);
  dict::Asr2Request abort;
  abort.mutable_abortsessionevent()->set_reason("gone");
  EXPECT_EQ(access_token::maskedRequestJson(abort), PrinterJson(abort));
}

}  // namespace
