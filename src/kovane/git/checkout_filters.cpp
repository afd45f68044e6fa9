#include "kovane/git/checkout_filters.hpp"

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace kovane::git {
namespace {

namespace fs = std::filesystem;

bool isAttributesName(std::string_view name) {
  // Compared without case: on a file system that ignores it, ".GitAttributes"
  // would be read as ".gitattributes" once written.
  constexpr std::string_view attributes = ".gitattributes";
  if (name.size() != attributes.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    char c = name[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != attributes[i]) return false;
  }
  return true;
}

// Anything at the path, a dangling link or an unreadable folder included:
// libgit2 would try to read it.
bool somethingAt(const fs::path& path) {
  std::error_code error;
  return fs::symlink_status(path, error).type() != fs::file_type::not_found;
}

struct TreeScan {
  const Git2Library& git;
  std::vector<std::string> folders{""};
  bool attributes = false;
};

int scanEntry(const char* root, const git_tree_entry* entry, void* payload) {
  auto* scan = static_cast<TreeScan*>(payload);
  const char* name = scan->git.treeEntryName(entry);
  if (isAttributesName(name)) {
    scan->attributes = true;
    return -1;
  }
  if (scan->git.treeEntryType(entry) == GIT_OBJECT_TREE)
    scan->folders.push_back(std::string(root) + name + "/");
  return 0;
}

bool indexHasAttributes(const Git2Library& git, git_repository* repository) {
  git_index* raw = nullptr;
  if (git.repositoryIndex(&raw, repository) < 0) return true;
  Git2Handle<git_index> index(raw, git.indexFree);
  for (std::size_t i = 0, count = git.indexEntryCount(index.get()); i < count; ++i) {
    const git_index_entry* entry = git.indexGetByIndex(index.get(), i);
    if (entry == nullptr) return true;
    std::string_view path = entry->path;
    std::size_t slash = path.rfind('/');
    if (isAttributesName(slash == std::string_view::npos ? path : path.substr(slash + 1))) return true;
  }
  return false;
}

// The user's (XDG) or the system's attribute file, in any folder of the
// library's search path for that level.
bool searchPathHas(const Git2Library& git, git_config_level_t level, std::string_view fileName) {
  git_buf buffer{};
  if (git.opts(GIT_OPT_GET_SEARCH_PATH, level, &buffer) < 0) return true;
  std::string list = buffer.ptr != nullptr ? std::string(buffer.ptr, buffer.size) : std::string();
  git.bufDispose(&buffer);
  for (std::size_t start = 0; start <= list.size();) {
    std::size_t end = list.find(GIT_PATH_LIST_SEPARATOR, start);
    if (end == std::string::npos) end = list.size();
    if (end > start && somethingAt(fs::path(list.substr(start, end - start)) / fileName)) return true;
    start = end + 1;
  }
  return false;
}

// core.autocrlf off (or unset) and no core.attributesfile.
bool settingsLeaveBytesAlone(const Git2Library& git, git_repository* repository) {
  git_config* raw = nullptr;
  if (git.repositoryConfigSnapshot(&raw, repository) < 0) return false;
  Git2Handle<git_config> config(raw, git.configFree);
  int autoCrlf = 0;
  int found = git.configGetBool(&autoCrlf, config.get(), "core.autocrlf");
  // "input" is no boolean: counted as a conversion.
  if (found != GIT_ENOTFOUND && (found < 0 || autoCrlf != 0)) return false;
  git_config_entry* entry = nullptr;
  found = git.configGetEntry(&entry, config.get(), "core.attributesfile");
  if (entry != nullptr) git.configEntryFree(entry);
  return found == GIT_ENOTFOUND;
}

bool mayFilter(const Git2Library& git, git_repository* repository, git_tree* tree) {
  if (!settingsLeaveBytesAlone(git, repository)) return true;
  if (const char* gitFolder = git.repositoryPath(repository);
      gitFolder == nullptr || somethingAt(fs::path(gitFolder) / "info" / "attributes"))
    return true;
  if (searchPathHas(git, GIT_CONFIG_LEVEL_XDG, "attributes") ||
      searchPathHas(git, GIT_CONFIG_LEVEL_SYSTEM, "gitattributes"))
    return true;

  TreeScan scan{git};
  if (git.treeWalk(tree, GIT_TREEWALK_PRE, &scanEntry, &scan) < 0 || scan.attributes) return true;
  if (indexHasAttributes(git, repository)) return true;
  if (const char* workTree = git.repositoryWorkdir(repository); workTree != nullptr) {
    for (const std::string& folder : scan.folders)
      if (somethingAt(fs::path(workTree) / folder / ".gitattributes")) return true;
  }
  return false;
}

}  // namespace

bool checkoutMayFilter(const Git2Library& git, git_repository* repository, git_tree* tree) {
  bool answer = mayFilter(git, repository, tree);
  // The look-ups' misses leave libgit2 errors behind that no caller asked for.
  git.errorClear();
  return answer;
}

}  // namespace kovane::git
