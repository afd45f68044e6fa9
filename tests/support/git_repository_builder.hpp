#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "support/temp_dir.hpp"

namespace kovane::testing {

// Builds git repositories for tests with the git tool: a work folder where
// files are written and committed, published as a bare repository that
// clones are taken from. git runs with a private HOME and no system settings,
// so that the developer's own settings change nothing.
class GitRepositoryBuilder {
 public:
  // Starts an empty repository whose first branch is `initialBranch`.
  explicit GitRepositoryBuilder(const std::string& initialBranch = "main");

  // Writes a file below the work folder (creating its folders).
  void write(const std::string& relativePath, std::string_view text, bool executable = false);
  void symlink(const std::string& relativePath, const std::string& target);
  void remove(const std::string& relativePath);
  // Commits everything in the work folder; returns the new commit's id.
  std::string commit(const std::string& message);
  void tag(const std::string& name);
  // Creates the branch at the current commit and switches to it.
  void branch(const std::string& name);
  void switchTo(const std::string& branch);

  // Runs git in the work folder (or in `folder`); throws std::runtime_error
  // with git's output when it fails; returns its standard output.
  std::string git(const std::vector<std::string>& args) const;
  std::string git(const std::vector<std::string>& args, const std::filesystem::path& folder) const;

  // A bare copy of the repository, made (again) at every call, whose HEAD
  // names the branch checked out in the work folder.
  const std::filesystem::path& publish();
  const std::filesystem::path& bare() const { return bare_; }
  // "file://" and the bare repository's path.
  std::string fileUrl() const { return "file://" + bare_.string(); }
  const std::filesystem::path& work() const { return work_; }

 private:
  TempDir folder_;
  std::filesystem::path home_;
  std::filesystem::path work_;
  std::filesystem::path bare_;
  std::map<std::string, std::string> environment_;
};

// The starter the project tests create from: README.md, .gitignore, a nested
// README.md, a Gradle wrapper and gradle.properties, in three versions (tags
// v1.0.0, v1.1.0, v1.2.0) on "main", and a branch "feature" with a file of
// its own.
struct StarterRepository {
  GitRepositoryBuilder builder;
  std::map<std::string, std::string> commits;  // by tag, and "feature"

  StarterRepository();
};

}  // namespace kovane::testing
