#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace kovane::testing {

// The whole content of a file; empty when it cannot be read.
std::string readText(const std::filesystem::path& path);
// Replaces the file's content (creating it); throws std::runtime_error on failure.
void writeText(const std::filesystem::path& path, std::string_view text);

}  // namespace kovane::testing
