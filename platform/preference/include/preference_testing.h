// Test-only view of the preference store stand-in.
#ifndef NEROVA_PLATFORM_PREFERENCE_TESTING_H
#define NEROVA_PLATFORM_PREFERENCE_TESTING_H

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace preference_testing {

// Current value of every key.
std::map<std::string, std::string> Values();

// Every (key, value) written since the last Clear(), in call order.
std::vector<std::pair<std::string, std::string>> Writes();

void Clear();

}  // namespace preference_testing

#endif  // NEROVA_PLATFORM_PREFERENCE_TESTING_H
