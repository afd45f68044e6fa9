#pragma once

#include <filesystem>

#include "support/temp_dir.hpp"

namespace kovane::testing {

// The build's files as `cmake --install` lays them out below a fresh prefix,
// removed again with it.
class InstalledTree {
 public:
  // Throws std::runtime_error with cmake's output when the install fails.
  InstalledTree();

  const std::filesystem::path& prefix() const { return prefix_.path(); }
  std::filesystem::path share() const { return prefix() / "share"; }

 private:
  TempDir prefix_;
};

}  // namespace kovane::testing
