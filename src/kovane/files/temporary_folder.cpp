/*
 * Makes a uniquely named folder and ties its removal to the object's lifetime: a non-empty `path_`
 * means this object still has a folder to remove.
 */
#include "kovane/files/temporary_folder.hpp"

#include <stdlib.h>

#include <cerrno>

#include "kovane/files/remove_tree.hpp"
#include "kovane/platform/os_error.hpp"

namespace kovane::files {

std::optional<TemporaryFolder> TemporaryFolder::create(const std::filesystem::path& parent,
                                                       std::string_view prefix, std::string& error) {
  std::string pattern = (parent / (std::string(prefix) + "XXXXXX")).string();
  // mkdtemp replaces the six X's in place, so `pattern` holds the real name afterwards.
  if (::mkdtemp(pattern.data()) == nullptr) {
    error = platform::osError("mkdir", pattern, errno);
    return std::nullopt;
  }
  return TemporaryFolder(std::move(pattern));
}

TemporaryFolder::TemporaryFolder(TemporaryFolder&& other) noexcept : path_(std::move(other.path_)) {
  // Cleared so that just one of the two objects removes the folder.
  other.path_.clear();
}

TemporaryFolder::~TemporaryFolder() {
  if (!path_.empty()) removeTree(path_);
}

}  // namespace kovane::files
