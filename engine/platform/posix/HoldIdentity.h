#pragma once
// The identity of an open file for the file helpers of this platform (see FileIdentity).
#include <sys/stat.h>

#include "engine/platform/Files.h"

namespace qel::platform {

// The identity of the file open as fd, with info its status; it holds a descriptor of its own.
FileIdentity HoldIdentity(int fd, const struct stat& info);

}  // namespace qel::platform
