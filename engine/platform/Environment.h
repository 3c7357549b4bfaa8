#pragma once
// Process environment, read through the platform layer.
#include <optional>
#include <string>

namespace qel::platform {

// The value of the environment variable NAME (UTF-8), or nothing when it is unset.
std::optional<std::string> GetEnvironment(const char* name);

// True when the variable is set to a value other than "", "0" or "false".
bool IsEnvironmentFlagSet(const char* name);

}  // namespace qel::platform
