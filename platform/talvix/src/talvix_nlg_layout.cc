// Constructors of the transport object for the callback layout with resultNLG
// (the recognition build's layout).
#define TALVIX_RECOGNITION_LAYOUT 1
#include "talvix.h"

#include "talvix_core.h"

namespace {
using Sink = talvix_internal::SinkOf<TalvixCallbacks, true>;
}  // namespace

// The form with the TLS flag records tlsConstructor true and hands NewState a sink that forwards
// all four slots, resultNLG included.
Talvix::Talvix(const std::string& server, int port, const std::string& deviceId,
               TalvixCallbacks& callbacks, bool useTls, const std::string& certPath,
               const std::string& proxyAddress, int proxyPort)
    : state_(talvix_internal::NewState(
          talvix_internal::MakeInfo(server, port, deviceId, true, useTls, certPath, proxyAddress,
                                    proxyPort),
          std::make_unique<Sink>(callbacks))) {}

// The form without the TLS flag records TLS off, an empty certificate path and tlsConstructor
// false.
Talvix::Talvix(const std::string& server, int port, const std::string& deviceId,
               TalvixCallbacks& callbacks, const std::string& proxyAddress, int proxyPort)
    : state_(talvix_internal::NewState(
          talvix_internal::MakeInfo(server, port, deviceId, false, false, "", proxyAddress,
                                    proxyPort),
          std::make_unique<Sink>(callbacks))) {}
