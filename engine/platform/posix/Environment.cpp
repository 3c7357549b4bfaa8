/*
 * Reads environment variables, either as optional text or as on/off flags.
 */
#include "engine/platform/Environment.h"

#include <cstdlib>
#include <cstring>

namespace qel::platform {

std::optional<std::string> GetEnvironment(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr) return std::nullopt;
    return std::string(value);
}

bool IsEnvironmentFlagSet(const char* name) {
    const char* value = std::getenv(name);
    // A flag counts as set unless it is unset, empty, "0" or "false"; the comparison is
    // case-sensitive, so "False" counts as set.
    return value != nullptr && *value != '\0' && std::strcmp(value, "0") != 0 &&
           std::strcmp(value, "false") != 0;
}

}  // namespace qel::platform
