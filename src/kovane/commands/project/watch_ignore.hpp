#pragma once

#include <filesystem>
#include <string>
#include <vector>

// What `project watch` leaves out of a project folder: `build/`, `.gradle/`,
// `.git/` and the project data file at the top, and what the top `.gitignore`
// names (its patterns as git reads them: `/` in front or inside anchors one
// to the top, `/` behind names only folders, `#` comments; `!` exceptions are
// not honoured, so a negated name stays left out).
namespace kovane::commands::project {

class WatchIgnore {
 public:
  explicit WatchIgnore(const std::vector<std::string>& gitignoreLines);
  // The rules of the project in `folder`, with its `.gitignore` if it has one.
  static WatchIgnore forProject(const std::filesystem::path& folder);

  // `relative` is a path below the project folder with '/' between its names.
  bool leftOut(const std::string& relative, bool folder) const;

 private:
  struct Pattern {
    std::string glob;
    bool anchored = false;
    bool foldersOnly = false;
  };
  std::vector<Pattern> patterns_;
};

}  // namespace kovane::commands::project
