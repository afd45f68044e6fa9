#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace kovane::testing {

// The names in a folder (not below it), in byte order: a temporary file left
// behind, or a file that should have gone, shows here.
std::vector<std::string> entriesOf(const std::filesystem::path& folder);

}  // namespace kovane::testing
