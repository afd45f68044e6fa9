#pragma once

#include <string_view>

namespace kovane::cli {

inline constexpr std::string_view displayName = "Kovane CLI";
inline constexpr std::string_view version = "1.0.4";
inline constexpr std::string_view applicationUsage = "Manage Zolt instances, home folders and projects";

}  // namespace kovane::cli
