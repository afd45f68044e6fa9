#include "kovane/files/home_paths.hpp"

#include "kovane/files/home_dir.hpp"
#include "kovane/platform/process_exit.hpp"

namespace kovane::files {

std::filesystem::path HomePaths::home() {
  // A failed lookup throws out of call_once, which leaves the value unset.
  std::call_once(found_, [this] {
    HomeDirLookup lookup = findHomeDir(environment_);
    if (!lookup.error.empty()) {
      // The line Fatal writes; no Context exists yet where the paths are built.
      throw platform::ProcessExit(1, "Could not get user home dir:  " + lookup.error + "\n");
    }
    home_ = lookup.path;
  });
  return home_;
}

std::filesystem::path HomePaths::currentFolder() {
  std::error_code error;
  auto folder = std::filesystem::current_path(error);
  return error ? std::filesystem::path(".") : folder;
}

}  // namespace kovane::files
