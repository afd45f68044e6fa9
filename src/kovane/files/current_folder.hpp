#pragma once

#include <filesystem>
#include <string>

#include "kovane/files/paths.hpp"

namespace kovane::files {

// A relative path is taken from the current folder of `paths`; an absolute one is kept.
std::filesystem::path resolveFromCurrentFolder(Paths& paths, const std::string& path);

}  // namespace kovane::files
