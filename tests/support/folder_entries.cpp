/*
 * Lists a folder's names sorted, because directory_iterator gives no fixed order; a folder that
 * cannot be opened throws filesystem_error.
 */
#include "support/folder_entries.hpp"

#include <algorithm>

namespace kovane::testing {

std::vector<std::string> entriesOf(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace kovane::testing
