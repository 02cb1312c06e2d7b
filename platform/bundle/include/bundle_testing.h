// Test-only view of the bundle stand-in.
#ifndef NEROVA_PLATFORM_BUNDLE_TESTING_H
#define NEROVA_PLATFORM_BUNDLE_TESTING_H

#include <map>
#include <string>

#include "bundle.h"

namespace bundle_testing {

// Every string entry of the bundle.
std::map<std::string, std::string> Entries(bundle* b);

// Bundles created and not yet freed, process-wide.
int LiveCount();

}  // namespace bundle_testing

#endif  // NEROVA_PLATFORM_BUNDLE_TESTING_H
