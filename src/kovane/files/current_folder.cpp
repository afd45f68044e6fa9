/*
 * Prefixes a relative path with the current folder, leaving any ".." parts in it unresolved.
 */
#include "kovane/files/current_folder.hpp"

namespace kovane::files {

std::filesystem::path resolveFromCurrentFolder(Paths& paths, const std::string& path) {
  std::filesystem::path given(path);
  return given.is_absolute() ? given : paths.currentFolder() / given;
}

}  // namespace kovane::files
