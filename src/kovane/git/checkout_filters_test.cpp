/*
 * Runs checkoutMayFilter on repositories built with git and compares its answer with the expected
 * one. The fixture points libgit2's settings lookup at temporary folders, so the machine's own
 * settings cannot sway a result, and puts the old paths back at the end. The first test walks a
 * table whose rows each change at most one thing after the same plain commit; the second asks
 * about two commits of one repository. Both go through mayFilter, which opens the repository anew
 * for each question.
 */
#include "kovane/git/checkout_filters.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "support/file_text.hpp"
#include "support/git_repository_builder.hpp"
#include "support/temp_dir.hpp"

namespace kovane::git {
namespace {

namespace fs = std::filesystem;

// Repositories made by git in a work folder and opened with libgit2, whose
// search paths for the user's and the system's settings point into a folder
// of the test's own for as long as it runs.
class CheckoutFiltersTest : public ::testing::Test {
 protected:
  // The search paths are global to libgit2, not held per repository, so the old ones are kept in
  // `saved` before being replaced.
  CheckoutFiltersTest() {
    std::string error;
    git = Git2Library::get(error);
    if (git == nullptr) throw std::runtime_error(error);
    for (auto level : levels) {
      git_buf buffer{};
      git->opts(GIT_OPT_GET_SEARCH_PATH, level, &buffer);
      saved.push_back(buffer.ptr != nullptr ? buffer.ptr : "");
      git->bufDispose(&buffer);
      // The level's number names the folder: GIT_CONFIG_LEVEL_GLOBAL is 4, so its files go to "4",
      // the path settingsFolder builds too.
      fs::path folder = settings.path() / std::to_string(level);
      fs::create_directories(folder);
      git->opts(GIT_OPT_SET_SEARCH_PATH, level, folder.c_str());
    }
  }
  // Runs before the members are destroyed, so libgit2 no longer points into `settings` when that
  // goes; saved[i] belongs to levels[i].
  ~CheckoutFiltersTest() override {
    for (std::size_t i = 0; i < levels.size(); ++i)
      git->opts(GIT_OPT_SET_SEARCH_PATH, levels[i], saved[i].c_str());
  }

  fs::path settingsFolder(git_config_level_t level) const { return settings.path() / std::to_string(level); }

  // Whether the filters may act on the tree of `revision` in `builder`'s repository.
  bool mayFilter(testing::GitRepositoryBuilder& builder, const std::string& revision = "HEAD") {
    git_repository* rawRepository = nullptr;
    if (git->repositoryOpen(&rawRepository, builder.work().c_str()) < 0)
      throw std::runtime_error(git->lastError());
    // Declared before `tree` and so destroyed after it: the tree is released while its repository
    // is still open.
    Git2Handle<git_repository> repository(rawRepository, git->repositoryFree);
    git_object* rawTree = nullptr;
    // The suffix peels a commit to its tree ("HEAD" becomes "HEAD^{tree}"), which makes the cast
    // to git_tree below valid.
    if (git->revparseSingle(&rawTree, repository.get(), (revision + "^{tree}").c_str()) < 0)
      throw std::runtime_error(git->lastError());
    Git2Handle<git_object> tree(rawTree, git->objectFree);
    return checkoutMayFilter(*git, repository.get(), reinterpret_cast<git_tree*>(tree.get()));
  }

  const Git2Library* git = nullptr;
  const std::vector<git_config_level_t> levels{GIT_CONFIG_LEVEL_SYSTEM, GIT_CONFIG_LEVEL_XDG,
                                               GIT_CONFIG_LEVEL_GLOBAL};
  std::vector<std::string> saved;
  testing::TempDir settings;
};

TEST_F(CheckoutFiltersTest, OnlyATreeWithoutAnyAttributesOrConversionLeavesTheFiltersOut) {
  using Setup = std::function<void(testing::GitRepositoryBuilder&)>;
  struct Case {
    const char* name;
    Setup setup;
    bool mayFilter;
  };
  auto commitFile = [](const std::string& path, const std::string& text) {
    return [path, text](testing::GitRepositoryBuilder& b) {
      b.write(path, text);
      b.commit("add " + path);
    };
  };
  auto setting = [](const std::string& name, const std::string& value) {
    return [name, value](testing::GitRepositoryBuilder& b) { b.git({"config", name, value}); };
  };
  const Case cases[] = {
      {"plain tree", [](testing::GitRepositoryBuilder&) {}, false},
      {"attributes at the top", commitFile(".gitattributes", "*.txt text eol=crlf\n"), true},
      {"attributes in a folder", commitFile("src/deep/.gitattributes", "*.txt ident\n"), true},
      {"attributes named in capitals", commitFile("src/.GitAttributes", "* text\n"), true},
      {"attributes in the index only",
       [](testing::GitRepositoryBuilder& b) {
         b.write("docs/.gitattributes", "* text\n");
         b.git({"add", "docs/.gitattributes"});
         // Staged and then deleted, the file is in neither HEAD's tree nor the work tree, so only
         // the index can give it away.
         fs::remove(b.work() / "docs" / ".gitattributes");
       },
       true},
      {"attributes in the work tree only",
       [](testing::GitRepositoryBuilder& b) { b.write("src/.gitattributes", "* text\n"); }, true},
      {"attributes in the repository's info folder",
       [](testing::GitRepositoryBuilder& b) { b.write(".git/info/attributes", "* text\n"); }, true},
      {"core.autocrlf true", setting("core.autocrlf", "true"), true},
      {"core.autocrlf input", setting("core.autocrlf", "input"), true},
      {"core.autocrlf false", setting("core.autocrlf", "false"), false},
      {"core.attributesfile", setting("core.attributesfile", "/nonexistent/attributes"), true},
      {"the user's attributes",
       [this](testing::GitRepositoryBuilder&) {
         testing::writeText(settingsFolder(GIT_CONFIG_LEVEL_XDG) / "attributes", "* text\n");
       },
       true},
      {"the system's attributes",
       [this](testing::GitRepositoryBuilder&) {
         testing::writeText(settingsFolder(GIT_CONFIG_LEVEL_SYSTEM) / "gitattributes", "* text\n");
       },
       true},
      {"the user's autocrlf",
       [this](testing::GitRepositoryBuilder&) {
         testing::writeText(settingsFolder(GIT_CONFIG_LEVEL_GLOBAL) / ".gitconfig",
                            "[core]\n\tautocrlf = true\n");
       },
       true},
  };
  for (const Case& c : cases) {
    // All rows share one fixture and its settings folders. Without this, the "attributes" file of
    // the user's row would still be there for the two rows after it, which could then pass
    // whatever they wrote. Removing an absent file is no error.
    for (const char* name : {"attributes", "gitattributes", ".gitconfig"})
      for (auto level : levels) fs::remove(settingsFolder(level) / name);
    testing::GitRepositoryBuilder builder;
    // Mixed line endings here and an ident keyword below are bytes the filters could change, yet
    // the plain row expects false: such content alone must not count.
    builder.write("src/main.txt", "one\r\ntwo\n");
    builder.write("src/deep/file.txt", "$Id$\n");
    builder.commit("plain");
    c.setup(builder);
    EXPECT_EQ(mayFilter(builder), c.mayFilter) << c.name;
  }
}

TEST_F(CheckoutFiltersTest, TheTreeCheckedOutCountsNotTheOneCheckedOutBefore) {
  testing::GitRepositoryBuilder builder;
  builder.write("src/main.txt", "one\n");
  std::string plain = builder.commit("plain");
  builder.write(".gitattributes", "*.txt text eol=crlf\n");
  std::string withAttributes = builder.commit("attributes");
  // Takes .gitattributes out of the work tree and the index again; otherwise the first expectation
  // would fail and the second could pass without the tree being read.
  builder.git({"checkout", "-q", plain});
  EXPECT_FALSE(mayFilter(builder, plain));
  EXPECT_TRUE(mayFilter(builder, withAttributes));
}

}  // namespace
}  // namespace kovane::git
