#pragma once

#include <filesystem>
#include <string>

namespace kovane::files {

// Removes `path` with everything below it, like `rm -rf`, but never through a
// symbolic link: a link met anywhere, `path` itself included, is removed as a
// link, and every folder is opened relative to its parent without following
// links, so a link put in place while the removal runs cannot lead it out of
// the tree. Stops at the first failure and returns its error text; empty on
// success, also when nothing is there.
std::string removeTree(const std::filesystem::path& path);

}  // namespace kovane::files
