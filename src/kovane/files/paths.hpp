#pragma once

#include <filesystem>

namespace kovane::files {

class Paths {
 public:
  virtual ~Paths() = default;
  // The user's home folder, worked out once per process.
  virtual std::filesystem::path home() = 0;
  // The tool's own folder below the home folder.
  std::filesystem::path store() { return home() / ".kovane"; }
  virtual std::filesystem::path currentFolder() = 0;
};

}  // namespace kovane::files
