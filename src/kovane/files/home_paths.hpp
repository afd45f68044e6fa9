#pragma once

#include <mutex>

#include "kovane/files/paths.hpp"
#include "kovane/platform/environment.hpp"

namespace kovane::files {

// Paths of the running process: the home folder as findHomeDir finds it, worked
// out once (safe from any thread), the current folder from the operating system.
class HomePaths : public Paths {
 public:
  explicit HomePaths(const platform::Environment& environment) : environment_(environment) {}

  // Ends the process with "Could not get user home dir: " when no home folder is found.
  std::filesystem::path home() override;
  std::filesystem::path currentFolder() override;

 private:
  const platform::Environment& environment_;
  std::once_flag found_;
  std::filesystem::path home_;
};

}  // namespace kovane::files
