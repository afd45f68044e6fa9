/*
 * Finds the user's home folder, keeping the first answer for later calls, and the current folder,
 * which is asked for anew each time.
 */
#include "kovane/util/home_paths.hpp"

#include <pwd.h>
#include <unistd.h>

namespace kovane::util {

std::filesystem::path HomePaths::home() {
  if (!home_) {
    std::string value = environment_.value("HOME");
    // An empty HOME counts as unset.
    if (value.empty()) {
      if (const passwd* entry = ::getpwuid(::getuid()); entry != nullptr && entry->pw_dir != nullptr) {
        value = entry->pw_dir;
      }
    }
    home_ = std::filesystem::path(value);
  }
  return *home_;
}

std::filesystem::path HomePaths::currentFolder() {
  std::error_code error;
  auto folder = std::filesystem::current_path(error);
  // The error code form does not throw when, say, the current folder was deleted; "." stands in.
  return error ? std::filesystem::path(".") : folder;
}

}  // namespace kovane::util
