// The bearer credential that a session's Init carries for the device owner.
//
// Its value comes from the environment variable ZR9ASR_OWNER_OAUTH_TOKEN,
// read once, and defaults to the client's built-in credential. It never
// reaches a log line: maskedRequestJson prints a request with it hidden.
#ifndef ZR9ASR_RECOGNITION_ACCESSTOKEN_H
#define ZR9ASR_RECOGNITION_ACCESSTOKEN_H

#include <string>

namespace google {
namespace protobuf {
class Message;
}
}  // namespace google

namespace dict {
class Asr2Request;
}

namespace access_token {

// "Bearer <client>:<token>", or the environment's value.
const std::string& ownerOauthToken();

// The text that stands in a log line for the credential.
extern const char kMask[];

// The request as JSON text, its credential (if any) replaced by kMask.
std::string maskedRequestJson(const dict::Asr2Request& request);

}  // namespace access_token

#endif  // ZR9ASR_RECOGNITION_ACCESSTOKEN_H
