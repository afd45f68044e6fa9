/*
 * Walks a folder tree and turns it into sorted text that tests can compare as one string.
 */
#include "support/tree_listing.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "support/file_text.hpp"

namespace kovane::testing {

std::string treeListing(const std::filesystem::path& root) {
  namespace fs = std::filesystem;
  std::vector<std::string> lines;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    // lstat describes a link itself rather than its target, so links reach the branch that prints
    // where they point.
    struct stat status {};
    if (::lstat(it->path().c_str(), &status) != 0)
      throw std::runtime_error("cannot stat " + it->path().string());
    // The mode is printed in decimal: 0755 appears as 493.
    std::string line = fs::relative(it->path(), root).string() + " " + std::to_string(status.st_mode & 07777);
    if (S_ISLNK(status.st_mode)) {
      line += " link " + fs::read_symlink(it->path()).string();
    } else if (S_ISDIR(status.st_mode)) {
      line += " folder";
    } else {
      line += " file " + readText(it->path());
    }
    lines.push_back(line);
  }
  // Directory iteration has no fixed order, so unsorted listings of equal trees could differ.
  std::sort(lines.begin(), lines.end());
  std::string listing;
  for (const auto& line : lines) listing += line + "\n";
  return listing;
}

}  // namespace kovane::testing
