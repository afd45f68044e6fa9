/*
 * Fixes at compile time the name and version that the version flag prints and the top level's
 * usage text.
 */
#pragma once

#include <string_view>

#include "kovane/version.hpp"

namespace kovane::cli {

inline constexpr std::string_view displayName = "Kovane CLI";
inline constexpr std::string_view version = config::version;
inline constexpr std::string_view applicationUsage = "Manage Zolt instances, home folders and projects";

}  // namespace kovane::cli
