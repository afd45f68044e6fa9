/*
 * Builds one error line from an operation, a path and an errno value read through
 * std::generic_category.
 */
#include "kovane/platform/os_error.hpp"

#include <system_error>

#include <fmt/format.h>

namespace kovane::platform {

std::string osError(std::string_view operation, const std::filesystem::path& path, int error) {
  return fmt::format("{} {}: {}", operation, path.string(), std::generic_category().message(error));
}

}  // namespace kovane::platform
