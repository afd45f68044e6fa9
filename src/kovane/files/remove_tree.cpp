/*
 * Deletes a tree depth first through folder descriptors. removeTree deals with a missing path or a
 * non-folder itself; a folder it opens, has removeContents empty, and then removes by name.
 * removeContents calls itself for subfolders and owns the descriptor it is given, so one stays
 * open per level of depth.
 */
#include "kovane/files/remove_tree.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <string_view>

#include "kovane/platform/os_error.hpp"

namespace kovane::files {
namespace {

struct DirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};
using DirHandle = std::unique_ptr<DIR, DirCloser>;

constexpr int folderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// Empties the folder open as `fd` (taken over); `shown` names it in messages.
std::string removeContents(int fd, const std::filesystem::path& shown) {
  DirHandle dir(::fdopendir(fd));
  if (!dir) {
    // errno is saved first, since close may change it; a failed fdopendir leaves the descriptor to
    // be closed here.
    int error = errno;
    ::close(fd);
    return platform::osError("open", shown, error);
  }
  const int folder = ::dirfd(dir.get());
  for (;;) {
    // readdir returns null both at the end and on an error; only an errno cleared beforehand tells
    // them apart.
    errno = 0;
    const dirent* entry = ::readdir(dir.get());
    if (entry == nullptr) {
      if (errno != 0) return platform::osError("read", shown, errno);
      return {};
    }
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    const std::filesystem::path child = shown / name;
    // Tried without asking for the type: files and links go at once, while a folder is refused
    // with EISDIR (Linux) or EPERM (POSIX), which leads on to the descent below.
    if (::unlinkat(folder, entry->d_name, 0) == 0 || errno == ENOENT) continue;
    if (errno != EISDIR && errno != EPERM) return platform::osError("remove", child, errno);
    const int childFd = ::openat(folder, entry->d_name, folderFlags);
    if (childFd < 0) return platform::osError("open", child, errno);
    if (std::string failure = removeContents(childFd, child); !failure.empty()) return failure;
    if (::unlinkat(folder, entry->d_name, AT_REMOVEDIR) != 0 && errno != ENOENT) {
      return platform::osError("remove", child, errno);
    }
  }
}

}  // namespace

std::string removeTree(const std::filesystem::path& path) {
  // lstat describes a link itself, so a link to a folder takes the unlink branch.
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0) {
    return errno == ENOENT ? std::string{} : platform::osError("remove", path, errno);
  }
  if (!S_ISDIR(status.st_mode)) {
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) return platform::osError("remove", path, errno);
    return {};
  }
  const int fd = ::open(path.c_str(), folderFlags);
  if (fd < 0) return platform::osError("open", path, errno);
  if (std::string failure = removeContents(fd, path); !failure.empty()) return failure;
  if (::rmdir(path.c_str()) != 0 && errno != ENOENT) return platform::osError("remove", path, errno);
  return {};
}

}  // namespace kovane::files
