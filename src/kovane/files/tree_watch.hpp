#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "kovane/platform/unique_fd.hpp"

// Watching a folder tree for changes (inotify): every folder below it that is
// not left out, and each new one as it appears.
namespace kovane::files {

class TreeWatch {
 public:
  // Whether a path below the root (relative, with '/' between its names) is left out.
  using LeftOut = std::function<bool(const std::string& relative, bool folder)>;

  // nullptr with `error` when the root cannot be watched.
  static std::unique_ptr<TreeWatch> open(const std::filesystem::path& root, LeftOut leftOut,
                                         std::string& error);

  // The paths (relative) created, written, moved or removed since the last
  // call, waiting up to `limit` for the first; empty when none came.
  std::vector<std::string> changes(std::chrono::milliseconds limit);

 private:
  TreeWatch(std::filesystem::path root, LeftOut leftOut, platform::UniqueFd fd)
      : root_(std::move(root)), leftOut_(std::move(leftOut)), fd_(std::move(fd)) {}

  // Watches the folder and every folder below it that is not left out.
  void watchTree(const std::string& relative);

  std::filesystem::path root_;
  LeftOut leftOut_;
  platform::UniqueFd fd_;
  std::map<int, std::string> folders_;  // watch descriptor: relative path ("" for the root)
};

}  // namespace kovane::files
