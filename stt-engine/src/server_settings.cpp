/*
 * Builds the service's recognition-server settings from the library's constants, then lets three
 * environment variables replace the hosts, the port and the certificate file. Process keeps the
 * first result, so changing the environment later has no effect on a running service.
 */
#include "server_settings.h"

#include <cerrno>
#include <cstdlib>

#include "ConfigConstants.h"

namespace stt_engine {
namespace {

// An unset variable and an empty one both give null, so either leaves the default in place.
const char* NonEmptyVariable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? value : nullptr;
}

}  // namespace

ServerSettings ServerSettings::Defaults() {
  ServerSettings s;
  s.first_group_host = zr9asr::SERVER_US_RELEASE;
  s.second_group_host = zr9asr::ENDPOINT_US_RELEASE;
  s.qa_proxy_host = zr9asr::SERVER_QA;
  s.qa_host = zr9asr::ENDPOINT_QA;
  s.sandbox_host = zr9asr::ENDPOINT_SANDBOX;
  return s;
}

ServerSettings ServerSettings::FromEnvironment() {
  ServerSettings s = Defaults();
  if (const char* host = NonEmptyVariable("NEROVA_STT_SERVER")) {
    s.first_group_host = host;
    s.second_group_host = host;
  }
  if (const char* port = NonEmptyVariable("NEROVA_STT_PORT")) {
    char* end = nullptr;
    errno = 0;
    long value = std::strtol(port, &end, 10);
    // Partial or out-of-range numbers are refused: "8080x" stops at 'x', "70000" exceeds 65535 and
    // "0" fails the lower bound, so each keeps port 443.
    if (errno == 0 && *end == '\0' && value > 0 && value <= 65535) s.port = static_cast<int>(value);
  }
  if (const char* cert = NonEmptyVariable("NEROVA_STT_CERT")) s.certificate_path = cert;
  return s;
}

const ServerSettings& ServerSettings::Process() {
  static const ServerSettings settings = FromEnvironment();
  return settings;
}

}  // namespace stt_engine
