#pragma once

#include <filesystem>

#include "kovane/context/context_fwd.hpp"

namespace kovane::commands::project {

// The archive a build left: build/libs (relative to the current folder) joined
// with the first entry, in byte order of name, whose name ends in ".jar"
// (exactly, letter case included). Ends the process with status 1 when the
// folder cannot be read or holds no such entry.
std::filesystem::path findJarPath(context::Context& context);

}  // namespace kovane::commands::project
