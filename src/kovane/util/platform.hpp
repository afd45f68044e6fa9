#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kovane::util {

// "windows", "mac" or "linux"; other Unix-like systems count as "linux".
std::string GetCurrentOs();

// Whether a TCP listener can be opened on the port on all local addresses right
// now; the listener is closed again at once. Any failure gives false.
bool IsPortAvailable(std::uint16_t port);

// Position of the first entry equal to `text` (letter case counts), or -1.
std::ptrdiff_t IndexOf(std::string_view text, const std::vector<std::string>& list);

}  // namespace kovane::util
