#pragma once

#include <filesystem>
#include <string>

namespace kovane::testing {

// One line per entry below `root`, in byte order of path: the path, the
// permission bits, the kind and a file's content or a link's target. Two
// listings are equal only when the trees are, links and modes included.
std::string treeListing(const std::filesystem::path& root);

}  // namespace kovane::testing
