// Test-only controls of the network connection manager stand-in.
#ifndef NEROVA_PLATFORM_CONNECTION_TESTING_H
#define NEROVA_PLATFORM_CONNECTION_TESTING_H

#include <optional>
#include <string>

namespace connection_testing {

// Result of connection_create (default 0).
void SetCreateResult(int result);

// Proxy text that connection_get_proxy hands out; nullopt (the default) hands out NULL.
void SetProxy(std::optional<std::string> proxy);

// Handles created and not yet destroyed.
int LiveCount();

void Reset();

}  // namespace connection_testing

#endif  // NEROVA_PLATFORM_CONNECTION_TESTING_H
