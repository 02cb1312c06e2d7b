#include "AccessToken.h"

#include <google/protobuf/util/json_util.h>

#include <cstdlib>

#include "asr2.pb.h"

namespace access_token {

const char kMask[] = "********";

namespace {
const char kBuiltInCredential[] = "Bearer nerova-stt-client:K7f3Qm9Xw2Lp8Rt5Vb1Nz4Hc6";
const char kEnvironmentName[] = "ZR9ASR_OWNER_OAUTH_TOKEN";
}  // namespace

const std::string& ownerOauthToken() {
  static const std::string token = [] {
    const char* value = std::getenv(kEnvironmentName);
    return std::string(value != nullptr && value[0] != '\0' ? value : kBuiltInCredential);
  }();
  return token;
}

std::string maskedRequestJson(const dict::Asr2Request& request) {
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
