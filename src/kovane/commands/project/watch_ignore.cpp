#include "kovane/commands/project/watch_ignore.hpp"

#include <fnmatch.h>

#include <array>
#include <fstream>
#include <string_view>

namespace kovane::commands::project {
namespace {

constexpr std::array<std::string_view, 3> leftOutFolders = {"build", ".gradle", ".git"};
constexpr std::string_view projectDataFile = ".kovane";

std::string trimmed(std::string line) {
  if (!line.empty() && line.back() == '\r') line.pop_back();
  while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.pop_back();
  return line;
}

}  // namespace

WatchIgnore::WatchIgnore(const std::vector<std::string>& gitignoreLines) {
  for (std::string line : gitignoreLines) {
    line = trimmed(std::move(line));
    if (line.empty() || line.front() == '#' || line.front() == '!') continue;
    Pattern pattern;
    if (line.back() == '/') {
      pattern.foldersOnly = true;
      line.pop_back();
    }
    if (line.front() == '/') {
      pattern.anchored = true;
      line.erase(0, 1);
    } else if (line.find('/') != std::string::npos) {
      pattern.anchored = true;
    }
    if (line.empty()) continue;
    pattern.glob = line;
    patterns_.push_back(std::move(pattern));
  }
}

WatchIgnore WatchIgnore::forProject(const std::filesystem::path& folder) {
  std::vector<std::string> lines;
  std::ifstream file(folder / ".gitignore");
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  return WatchIgnore(lines);
}

bool WatchIgnore::leftOut(const std::string& relative, bool folder) const {
  std::size_t slash = relative.find('/');
  std::string_view top = std::string_view(relative).substr(0, slash);
  for (std::string_view name : leftOutFolders) {
    if (top == name && (slash != std::string::npos || folder)) return true;
  }
  if (relative == projectDataFile) return true;
  std::size_t last = relative.rfind('/');
  std::string base = last == std::string::npos ? relative : relative.substr(last + 1);
  for (const Pattern& pattern : patterns_) {
    if (pattern.foldersOnly && !folder) continue;
    const std::string& subject = pattern.anchored ? relative : base;
    if (::fnmatch(pattern.glob.c_str(), subject.c_str(), pattern.anchored ? FNM_PATHNAME : 0) == 0)
      return true;
  }
  return false;
}

}  // namespace kovane::commands::project
