#pragma once

#include <cstddef>
#include <filesystem>
#include <string_view>

#include "kovane/context/context_fwd.hpp"

namespace kovane::commands::project {

// The longest line the rewrite reads, not counting its line end (LF or CRLF).
inline constexpr std::size_t maxGradleLineLength = 64 * 1024;

// Rewrites the group, version, projectName, appName and displayName lines of
// the file from the project name and version; every other line stays as it
// was, and every line ends with a line feed. The new content replaces the file
// atomically with its permission bits kept; when the path is a symbolic link,
// the link is replaced by a regular file and its target is left alone.
// Nothing happens when the file cannot be opened for reading and writing or is
// not a regular file. A line longer than maxGradleLineLength, or a read
// failure, leaves the file unchanged with a warning. A failed write ends the
// process and leaves the old file whole.
void processGradleProperties(context::Context& context, const std::filesystem::path& path,
                             std::string_view name, std::string_view version);

}  // namespace kovane::commands::project
