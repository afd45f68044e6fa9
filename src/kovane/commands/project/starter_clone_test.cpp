#include "kovane/commands/project/starter_clone.hpp"

#include <gtest/gtest.h>

#include "kovane/git/libgit2_client.hpp"
#include "support/expect_exit.hpp"
#include "support/file_text.hpp"
#include "support/folder_entries.hpp"
#include "support/git_repository_builder.hpp"
#include "support/test_context.hpp"

namespace kovane::commands::project {
namespace {

using Calls = std::vector<std::string>;

class GitCloneTest : public ::testing::Test {
 protected:
  GitCloneTest() {
    auto client = std::make_unique<testing::FakeGitClient>();
    git = client.get();
    test.git = std::move(client);
  }
  std::filesystem::path folder() { return test.paths.currentFolder() / "clone"; }
  std::string cloneCall() { return "clone https://git.example/s.git " + folder().string(); }
  void run(const std::string& branch, const std::string& commit,
           const remote::Credentials& credentials = {}) {
    gitClone(test.context(), "https://git.example/s.git", folder(), credentials, branch, commit);
  }

  testing::TestContext test;
  testing::FakeGitClient* git = nullptr;
};

const std::string knownCommit(40, 'a');
const std::string fetchCall = "fetch origin refs/*:refs/* HEAD:refs/heads/HEAD";

TEST_F(GitCloneTest, ChecksOutTheCommitElseTheBranchElseMaster) {
  struct Case {
    const char* name;
    std::string branch, commit;
    Calls after;
  };
  const Case cases[] = {
      {"neither", "", "", {}},
      {"known commit", "", knownCommit, {fetchCall, "checkout commit " + knownCommit}},
      {"known commit wins over the branch",
       "feature",
       knownCommit,
       {fetchCall, "checkout commit " + knownCommit}},
      {"unknown commit, known branch",
       "feature",
       std::string(40, 'b'),
       {fetchCall, "checkout reference refs/heads/feature"}},
      {"short id", "", knownCommit.substr(0, 7), {fetchCall, "checkout reference refs/heads/master"}},
      {"known branch", "feature", "", {fetchCall, "checkout reference refs/heads/feature"}},
      {"unknown branch", "missing", "", {fetchCall, "checkout reference refs/heads/master"}},
  };
  for (const Case& c : cases) {
    git->script.commits = {knownCommit};
    git->script.branches = {"feature", "main"};
    git->record->calls.clear();
    run(c.branch, c.commit);
    Calls expected{cloneCall()};
    expected.insert(expected.end(), c.after.begin(), c.after.end());
    EXPECT_EQ(git->record->calls, expected) << c.name;
  }
}

TEST_F(GitCloneTest, WritesTheRemoteProgressOnStandardError) {
  run("", "");
  EXPECT_EQ(test.terminal.err(), "Receiving objects: 100%\r\n");
  EXPECT_EQ(test.terminal.out(), "");
}

TEST_F(GitCloneTest, TheRemoteCannotSendControlCodesToTheTerminal) {
  git->script.progress = "Counting objects: 50%\rCounting objects: 100%\r\n\x1b]0;title\x07\x1b[2J";
  git->script.cloneError = "remote: \x1b[31mdenied";
  EXPECT_EQ(testing::exitOf([&] { run("", ""); }).errorText(),
            "Could not connect to a remote repository 'https://git.example/s.git remote: \\x1b[31mdenied\n");
  EXPECT_EQ(test.terminal.err(),
            "Counting objects: 50%\rCounting objects: 100%\r\n\\x1b]0;title\\x07\\x1b[2J");
}

TEST_F(GitCloneTest, CredentialsGoToCloneAndFetchOnlyWhenOneIsGiven) {
  run("main", "", {"", ""});
  run("main", "", {"user", ""});
  run("main", "", {"", "secret"});
  const auto& seen = git->record->credentials;
  ASSERT_EQ(seen.size(), 6u);
  EXPECT_FALSE(seen[0] || seen[1]);
  ASSERT_TRUE(seen[2] && seen[3] && seen[4] && seen[5]);
  EXPECT_EQ(seen[3]->user, "user");
  EXPECT_EQ(seen[3]->password, "");
  EXPECT_EQ(seen[5]->password, "secret");
}

TEST_F(GitCloneTest, EachFailingStepEndsTheProcessWithItsMessage) {
  struct Case {
    std::string testing::FakeGitClient::Script::*error;
    std::string branch;
    std::string message;
  };
  const Case cases[] = {
      {&testing::FakeGitClient::Script::cloneError, "",
       "Could not connect to a remote repository 'https://git.example/s.git broken\n"},
      {&testing::FakeGitClient::Script::fetchError, "main", "Could not fetch remote repo broken\n"},
      {&testing::FakeGitClient::Script::workTreeError, "main", "Could not get repo tree broken\n"},
      {&testing::FakeGitClient::Script::checkoutError, "main",
       "Could not checkout hash '' or branch 'main' broken\n"},
  };
  for (const Case& c : cases) {
    git->script = {};
    git->script.*c.error = "broken";
    platform::ProcessExit exit = testing::exitOf([&] { run(c.branch, ""); });
    EXPECT_EQ(exit.status(), 1);
    EXPECT_EQ(exit.errorText(), c.message);
  }
}

TEST_F(GitCloneTest, TheFailureMessageShowsTheUrlWithoutItsCredentials) {
  git->script.cloneError = "refused";
  platform::ProcessExit exit = testing::exitOf(
      [&] { gitClone(test.context(), "https://user:secret@git.example/s.git", folder(), {}, "", ""); });
  EXPECT_EQ(exit.errorText(),
            "Could not connect to a remote repository 'https://git.example/s.git refused\n");
}

TEST(ClearGitData, RemovesOnlyTheTopLevelHousekeeping) {
  testing::TempDir folder;
  std::filesystem::create_directories(folder.path() / ".git");
  std::filesystem::create_directories(folder.path() / "docs" / ".git");
  for (const char* path :
       {".git/config", "README.md", ".gitignore", "docs/README.md", "docs/.gitignore", "keep"})
    testing::writeText(folder.path() / path, "x");
  clearGitData(folder.path());
  clearGitData(folder.path());  // nothing left to remove is no failure
  for (const char* gone : {".git", "README.md", ".gitignore"})
    EXPECT_FALSE(std::filesystem::exists(folder.path() / gone)) << gone;
  for (const char* kept : {"docs/README.md", "docs/.gitignore", "docs/.git", "keep"})
    EXPECT_TRUE(std::filesystem::exists(folder.path() / kept)) << kept;
}

TEST(CloneAndProcessRepo, MovesTheStarterIntoTheDestinationWithModesAndLinks) {
  testing::GitRepositoryBuilder starter;
  starter.write("README.md", "top\n");
  starter.write(".gitignore", "build/\n");
  starter.write("docs/README.md", "nested\n");
  starter.write("gradlew", "#!/bin/sh\n", true);
  starter.write("src/main.txt", "main\n");
  starter.symlink("link", "src/main.txt");
  starter.commit("Starter");
  starter.publish();

  testing::TestContext test;
  test.git = std::make_unique<git::LibGit2Client>(test.environment);
  std::filesystem::path destination = test.paths.currentFolder() / "project";
  cloneAndProcessRepo(test.context(), starter.fileUrl(), destination, {}, "", "");

  EXPECT_EQ(testing::entriesOf(destination), (std::vector<std::string>{"docs", "gradlew", "link", "src"}));
  EXPECT_EQ(testing::readText(destination / "docs" / "README.md"), "nested\n");
  EXPECT_NE(
      std::filesystem::status(destination / "gradlew").permissions() & std::filesystem::perms::owner_exec,
      std::filesystem::perms::none);
  ASSERT_TRUE(std::filesystem::is_symlink(destination / "link"));
  EXPECT_EQ(std::filesystem::read_symlink(destination / "link"), "src/main.txt");
}

}  // namespace
}  // namespace kovane::commands::project
