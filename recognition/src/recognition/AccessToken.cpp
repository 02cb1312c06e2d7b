#include "AccessToken.h"

#include <google/protobuf/util/json_util.h>

#include <cstdlib>

#include "ClientUtils.h"
#include "asr2.pb.h"

namespace access_token {

const char kMask[] = "********";

namespace {
const char kBuiltInCredential[] = "Bearer nerova-stt-client:K7f3Qm9Xw2Lp8Rt5Vb1Nz4Hc6";
const char kEnvironmentName[] = "ZR9ASR_OWNER_OAUTH_TOKEN";
}  // namespace

const std::string& ownerOauthToken() {
  // Made once and never freed: a command thread may read it while the
  // process exits.
  static const std::string* const token = [] {
    const char* value = std::getenv(kEnvironmentName);
    return new std::string(value != nullptr && value[0] != '\0' ? value : kBuiltInCredential);
  }();
  return *token;
}

namespace {

// The JSON form of an audio event, written directly: the general printer goes through the
// binary form and a type resolver, which for every audio packet costs more than sending it.
// Field names and order, the omission of default values and the base64 of the bytes are those
// of the general printer (a test holds the two to each other).
std::string audioEventJson(const dict::Asr2Request_AudioData& audio) {
  std::string json = "{\"AudioDataEvent\":{";
  if (!audio.audiodata().empty()) {
    json += "\"audioData\":\"";
    json += Base64::base64_encode(audio.audiodata());  // RFC 4648 with padding, as the printer
    json += '"';
  }
  if (audio.end()) {
    if (!audio.audiodata().empty()) json += ',';
    json += "\"end\":true";
  }
  json += "}}";
  return json;
}

}  // namespace

std::string maskedRequestJson(const dict::Asr2Request& request) {
  if (request.has_audiodataevent()) return audioEventJson(request.audiodataevent());
  std::string json;
  if (request.has_initevent() && request.initevent().has_speechtotext() &&
      !request.initevent().speechtotext().deviceowneroauthtoken().empty()) {
    dict::Asr2Request copy(request);
    copy.mutable_initevent()->mutable_speechtotext()->set_deviceowneroauthtoken(kMask);
    (void)google::protobuf::util::MessageToJsonString(copy, &json);
  } else {
    (void)google::protobuf::util::MessageToJsonString(request, &json);
  }
  return json;
}

}  // namespace access_token
