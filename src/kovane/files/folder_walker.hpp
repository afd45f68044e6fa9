#pragma once

#include <span>
#include <string>
#include <vector>

#include "kovane/platform/unique_fd.hpp"

namespace kovane::files {

// Why a folder below the root could not be reached.
struct WalkError {
  enum class Kind { None, Link, System };
  Kind kind = Kind::None;
  std::string path{};  // the component's path below the root, "/"-separated
  int error = 0;       // errno, for Kind::System
};

// Opens folders below a root folder one component at a time without following
// symbolic links (openat with O_NOFOLLOW), so nothing is ever reached through a
// link, whoever made it. The last folder chain stays open: entries of an
// archive come folder by folder, and each folder is opened once.
class FolderWalker {
 public:
  explicit FolderWalker(int rootFd) : root_(rootFd) {}

  // The descriptor of root/components..., creating missing folders (0777 less
  // the file-creation mask) when `create` is true; -1 with `error` set on failure.
  // The descriptor stays valid until the next call.
  int open(std::span<const std::string> components, bool create, WalkError& error);

 private:
  int root_;
  std::vector<std::string> names_;
  std::vector<platform::UniqueFd> folders_;
};

// Joins components with "/".
std::string joinComponents(std::span<const std::string> components);

}  // namespace kovane::files
