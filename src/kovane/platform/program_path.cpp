/*
 * Walks the colon-separated path by trimming the front of a view, testing one candidate per entry.
 */
#include "kovane/platform/program_path.hpp"

#include <sys/stat.h>
#include <unistd.h>

namespace kovane::platform {

std::filesystem::path findProgram(std::string_view name, std::string_view searchPath) {
  if (name.empty() || searchPath.empty()) return {};
  if (name.find('/') != std::string_view::npos) return std::filesystem::path(name);
  for (;;) {
    std::size_t colon = searchPath.find(':');
    std::string_view folder = searchPath.substr(0, colon);
    std::filesystem::path candidate =
        folder.empty() ? std::filesystem::path(".") : std::filesystem::path(folder);
    candidate /= name;
    struct stat status {};
    // The regular-file check is needed because `access` with `X_OK` also succeeds for a folder
    // that may be entered.
    if (::stat(candidate.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
        ::access(candidate.c_str(), X_OK) == 0) {
      return candidate;
    }
    // No colon left means this was the last entry.
    if (colon == std::string_view::npos) return {};
    searchPath.remove_prefix(colon + 1);
  }
}

}  // namespace kovane::platform
