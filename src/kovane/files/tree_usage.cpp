/*
 * Walks the tree without entering linked folders, and returns the totals reached so far when a
 * step or an entry's status fails.
 */
#include "kovane/files/tree_usage.hpp"

#include <system_error>

namespace kovane::files {

TreeUsage treeUsage(const std::filesystem::path& root) {
  TreeUsage usage;
  std::error_code error;
  namespace fs = std::filesystem;
  for (fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, error), end;
       !error && it != end; it.increment(error)) {
    fs::file_status status = it->symlink_status(error);
    if (error) break;
    if (fs::is_regular_file(status)) {
      ++usage.files;
      std::uintmax_t size = it->file_size(error);
      // A file whose size cannot be had still counts, with no bytes.
      if (!error) usage.bytes += size;
      error.clear();
    } else if (fs::is_symlink(status)) {
      ++usage.files;
    }
  }
  return usage;
}

}  // namespace kovane::files
