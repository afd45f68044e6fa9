#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace kovane::platform {

// "<operation> <path>: <system message>", the error text of a failed system call.
std::string osError(std::string_view operation, const std::filesystem::path& path, int error);

}  // namespace kovane::platform
