/*
 * Walks from a root descriptor to a folder one name at a time, each openat relative to the folder
 * opened before it. The names and descriptors of the last path are kept, so the next call opens
 * only the part that differs. A failure keeps the folders reached so far.
 */
#include "kovane/files/folder_walker.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

namespace kovane::files {
namespace {

bool isLink(int parent, const std::string& name) {
  struct stat status {};
  return ::fstatat(parent, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(status.st_mode);
}

int openFolder(int parent, const std::string& name) {
  return ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

}  // namespace

std::string joinComponents(std::span<const std::string> components) {
  std::string joined;
  for (const auto& component : components) {
    if (!joined.empty()) joined.push_back('/');
    joined.append(component);
  }
  return joined;
}

int FolderWalker::open(std::span<const std::string> components, bool create, WalkError& error) {
  // After a/b/c, a call for a/b/d finds common = 2: a and b stay open, c is dropped and only d is
  // opened.
  std::size_t common = 0;
  while (common < names_.size() && common < components.size() && names_[common] == components[common])
    ++common;
  names_.resize(common);
  folders_.resize(common);
  for (std::size_t i = common; i < components.size(); ++i) {
    int parent = i == 0 ? root_ : folders_[i - 1].get();
    const std::string& name = components[i];
    int fd = openFolder(parent, name);
    if (fd < 0 && errno == ENOENT && create) {
      // EEXIST is passed over: another process may have made the folder meanwhile, and the second
      // open decides.
      if (::mkdirat(parent, name.c_str(), 0777) != 0 && errno != EEXIST) {
        error = {WalkError::Kind::System, joinComponents(components.first(i + 1)), errno};
        return -1;
      }
      fd = openFolder(parent, name);
    }
    if (fd < 0) {
      // errno is saved first because isLink makes a system call. A plain file gives ENOTDIR too,
      // hence the look at the entry itself.
      int cause = errno;
      bool link = (cause == ELOOP || cause == ENOTDIR) && isLink(parent, name);
      error = {link ? WalkError::Kind::Link : WalkError::Kind::System,
               joinComponents(components.first(i + 1)), cause};
      return -1;
    }
    names_.push_back(name);
    folders_.emplace_back(fd);
  }
  return components.empty() ? root_ : folders_.back().get();
}

}  // namespace kovane::files
