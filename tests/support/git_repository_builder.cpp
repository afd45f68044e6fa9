/*
 * Builds a real git repository for tests by running the git program in a temporary work folder.
 * Files are changed there first, commit records them, and publish makes the bare clone whose path
 * it returns. Each git call goes through one function that throws on failure, so a broken setup
 * stops the test early. StarterRepository uses these steps to make a small history with tags and a
 * side branch.
 */
#include "support/git_repository_builder.hpp"

#include <cstdlib>
#include <stdexcept>

#include "support/binary_runner.hpp"
#include "support/file_text.hpp"

namespace kovane::testing {

GitRepositoryBuilder::GitRepositoryBuilder(const std::string& initialBranch)
    : home_(folder_.path() / "home"), work_(folder_.path() / "work"), bare_(folder_.path() / "starter.git") {
  std::filesystem::create_directories(home_);
  std::filesystem::create_directories(work_);
  // The private HOME and GIT_CONFIG_NOSYSTEM keep the machine's git settings out. The identity is
  // given here because git may refuse to commit without one.
  environment_ = {{"HOME", home_.string()},
                  {"GIT_CONFIG_NOSYSTEM", "1"},
                  {"GIT_AUTHOR_NAME", "Test"},
                  {"GIT_AUTHOR_EMAIL", "test@example.invalid"},
                  {"GIT_COMMITTER_NAME", "Test"},
                  {"GIT_COMMITTER_EMAIL", "test@example.invalid"},
                  {"LANG", "C"}};
  if (const char* path = std::getenv("PATH")) environment_["PATH"] = path;
  // Comes last, since git() needs both the work folder and the environment.
  git({"init", "-q", "-b", initialBranch});
}

std::string GitRepositoryBuilder::git(const std::vector<std::string>& args) const { return git(args, work_); }

std::string GitRepositoryBuilder::git(const std::vector<std::string>& args,
                                      const std::filesystem::path& folder) const {
  RunResult result = runProgram("/usr/bin/git", args, environment_, "", folder, std::chrono::seconds(60));
  // The exception carries the command and both outputs. The arguments are joined with plain spaces
  // for reading, not for pasting into a shell.
  if (result.status != 0) {
    std::string command = "git";
    for (const std::string& arg : args) command += " " + arg;
    throw std::runtime_error(command + " failed: " + result.out + result.err);
  }
  return result.out;
}

// Replaces a file that exists and creates missing parent folders. Nothing enters the history until
// commit is called.
void GitRepositoryBuilder::write(const std::string& relativePath, std::string_view text, bool executable) {
  std::filesystem::path path = work_ / relativePath;
  std::filesystem::create_directories(path.parent_path());
  writeText(path, text);
  if (executable) {
    std::filesystem::permissions(path,
                                 std::filesystem::perms::owner_exec | std::filesystem::perms::group_exec,
                                 std::filesystem::perm_options::add);
  }
}

// The target is stored as given and need not exist. Unlike write, this makes no parent folders,
// and it throws if the path is taken.
void GitRepositoryBuilder::symlink(const std::string& relativePath, const std::string& target) {
  std::filesystem::create_symlink(target, work_ / relativePath);
}

// Takes a file or a whole folder; a path that does not exist is no error.
void GitRepositoryBuilder::remove(const std::string& relativePath) {
  std::filesystem::remove_all(work_ / relativePath);
}

// add -A stages deletions too, so a preceding remove is recorded. --allow-empty lets a commit
// without changes succeed. The returned id is the full hash, without the newline that rev-parse
// prints.
std::string GitRepositoryBuilder::commit(const std::string& message) {
  git({"add", "-A"});
  git({"commit", "-q", "--allow-empty", "-m", message});
  std::string id = git({"rev-parse", "HEAD"});
  while (!id.empty() && id.back() == '\n') id.pop_back();
  return id;
}

void GitRepositoryBuilder::tag(const std::string& name) { git({"tag", name}); }
// Creates the branch at the current commit and moves to it, so later commits go there.
void GitRepositoryBuilder::branch(const std::string& name) { git({"switch", "-q", "-c", name}); }
void GitRepositoryBuilder::switchTo(const std::string& branch) { git({"switch", "-q", branch}); }

// The bare clone is a snapshot: commits made later need another publish. The old one is removed
// first because git will not clone into a folder that has content.
const std::filesystem::path& GitRepositoryBuilder::publish() {
  std::filesystem::remove_all(bare_);
  git({"clone", "-q", "--bare", work_.string(), bare_.string()});
  return bare_;
}

// commits maps each tag, and the feature branch, to its commit id, so that tests can look up the
// expected hash.
StarterRepository::StarterRepository() {
  builder.write("README.md", "# Starter\n");
  builder.write(".gitignore", "build/\n");
  builder.write("docs/README.md", "Nested notes\n");
  builder.write("gradlew", "#!/bin/sh\necho gradle\n", true);
  builder.write("gradle.properties", "group = old.group\nversion = 0.0.1\nprojectName = old\n");
  builder.write("src/version.txt", "1.0.0\n");
  commits["v1.0.0"] = builder.commit("Version 1.0.0");
  builder.tag("v1.0.0");
  builder.write("src/version.txt", "1.1.0\n");
  commits["v1.1.0"] = builder.commit("Version 1.1.0");
  builder.tag("v1.1.0");
  // The branch starts at v1.1.0. After the switch back to main, v1.2.0 is built without
  // src/feature.txt, so the two lines of history differ.
  builder.branch("feature");
  builder.write("src/feature.txt", "feature\n");
  commits["feature"] = builder.commit("Feature");
  builder.switchTo("main");
  builder.write("src/version.txt", "1.2.0\n");
  commits["v1.2.0"] = builder.commit("Version 1.2.0");
  builder.tag("v1.2.0");
  // Published last, with main checked out, so the clone holds every tag and both branches and its
  // HEAD names main.
  builder.publish();
}

}  // namespace kovane::testing
