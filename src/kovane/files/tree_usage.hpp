#pragma once

#include <cstdint>
#include <filesystem>

namespace kovane::files {

// What a tree holds: its regular files and their bytes. Links are counted as
// files of no bytes and never followed; what cannot be read is passed over.
struct TreeUsage {
  std::uint64_t files = 0;
  std::uint64_t bytes = 0;
};

TreeUsage treeUsage(const std::filesystem::path& root);

}  // namespace kovane::files
