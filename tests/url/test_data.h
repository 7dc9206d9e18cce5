// Helpers shared by the URL tests: reading a whole file, and locating the public test data from the
// environment set up by the build.
#pragma once

#include <optional>
#include <string>

namespace veln::url::testing {

std::optional<std::string> ReadFile(const std::string& path);

// The value of the environment variable `name`, or nullopt when it is unset or empty.
std::optional<std::string> EnvironmentPath(const char* name);

}  // namespace veln::url::testing
