// Where the engine service finds the recognition service.
//
// The deployment's values are the defaults: the production host of each locale
// group, port 443 and the system's root certificate. A developer or a test can
// replace them before the service starts through three environment variables,
// read once per process:
//   NEROVA_STT_SERVER  host for both locale groups
//   NEROVA_STT_PORT    port (decimal, 1 to 65535)
//   NEROVA_STT_CERT    root-certificate file that the server's certificate must chain to
#ifndef STT_ENGINE_SERVER_SETTINGS_H
#define STT_ENGINE_SERVER_SETTINGS_H

#include <string>

namespace stt_engine {

// Root-certificate file of the recognition service on the device.
inline constexpr char kDefaultCertificatePath[] = "/etc/ssl/certs/fc5a8f99.0";
inline constexpr int kDefaultServerPort = 443;

struct ServerSettings {
  std::string first_group_host;   // en-US, es-US, fr-FR, de-DE, ru-RU, pt-BR, es-ES, en-GB, it-IT
  std::string second_group_host;  // ko-KR, zh-CN, ja-JP, zh-TW, zh-SG, zh-HK
  int port = kDefaultServerPort;
  std::string certificate_path = kDefaultCertificatePath;
  // Hosts of the private-data "server" values "qa" (over a web proxy or not)
  // and "sbx"; the environment does not change them.
  std::string qa_proxy_host;
  std::string qa_host;
  std::string sandbox_host;

  // The deployment's values.
  static ServerSettings Defaults();

  // The defaults with the environment's replacements; a variable that is unset,
  // empty or (for the port) not a valid port number leaves its default.
  static ServerSettings FromEnvironment();

  // FromEnvironment(), read on the first call and kept for the process.
  static const ServerSettings& Process();
};

}  // namespace stt_engine

#endif  // STT_ENGINE_SERVER_SETTINGS_H
