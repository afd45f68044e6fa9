#pragma once

#include <cstdint>
#include <string>

namespace kovane::platform {

// "windows", "mac" or "linux"; other Unix-like systems count as "linux".
std::string GetCurrentOs();

// Whether a TCP listener can be opened on the port on all local addresses right
// now; the listener is closed again at once. Any failure gives false.
bool IsPortAvailable(std::uint16_t port);

// This machine's host name; empty when it cannot be read.
std::string hostName();

}  // namespace kovane::platform
