#include "kovane/commands/project/project_folder.hpp"

#include <gtest/gtest.h>

#include "kovane/commands/project/project_data.hpp"
#include "support/expect_exit.hpp"
#include "support/fatal_text.hpp"
#include "support/file_text.hpp"
#include "support/test_context.hpp"

namespace kovane::commands::project {
namespace {

namespace fs = std::filesystem;

TEST(ProjectFolderTest, TheWrapperNameFollowsTheSystem) {
  EXPECT_EQ(gradlewFileFor("linux"), "./gradlew");
  EXPECT_EQ(gradlewFileFor("mac"), "./gradlew");
  EXPECT_EQ(gradlewFileFor("windows"), "gradlew.bat");
  EXPECT_EQ(gradlewFileFor("plan9"), "gradlew");
  // Ties the tests to a Linux or macOS host, the two systems whose wrapper has this name.
  EXPECT_EQ(getOsGradlewFile(), "./gradlew");
}

TEST(ProjectFolderTest, AFolderIsAProjectWhenItsSystemsWrapperIsThere) {
  testing::TempDir unix, windows, linked, empty;
  testing::writeText(unix.path() / "gradlew", "");
  testing::writeText(windows.path() / "gradlew.bat", "");
  fs::create_symlink(unix.path() / "gradlew", linked.path() / "gradlew");
  // The target is never created, so following this link ends in "no such file" and the folder must
  // not count as a project.
  fs::create_symlink(empty.path() / "missing", empty.path() / "gradlew");  // dangling
  EXPECT_TRUE(isProjectFolder(unix.path(), "./gradlew"));
  EXPECT_TRUE(isProjectFolder(linked.path(), "./gradlew"));
  EXPECT_FALSE(isProjectFolder(windows.path(), "./gradlew"));
  EXPECT_FALSE(isProjectFolder(empty.path(), "./gradlew"));
  EXPECT_TRUE(isProjectFolder(windows.path(), "gradlew.bat"));
  EXPECT_FALSE(isProjectFolder(unix.path(), "gradlew.bat"));
  EXPECT_TRUE(isProjectFolder(unix.path() / "gradlew", "./gradlew"));  // not a folder, yet not "missing"
}

TEST(ProjectFolderTest, AWrapperThatCannotBeExaminedCountsAsThere) {
  testing::TempDir folder;
  // The relative target resolves next to the link, which makes the link point at itself.
  fs::create_symlink("gradlew", folder.path() / "gradlew");  // a loop: stat fails, but not with "missing"
  EXPECT_TRUE(isProjectFolder(folder.path(), "./gradlew"));
}

TEST(ProjectFolderTest, OutsideAProjectTheProcessEndsWithStatusZero) {
  testing::TempDir folder;
  platform::ProcessExit exit = testing::exitOf([&] { ensureValidProjectFolder(folder.path()); });
  EXPECT_EQ(exit.status(), 0);
  EXPECT_EQ(exit.errorText(), "Not a valid project folder\n");
  // The same folder passes once the wrapper exists; the second call has to return normally, or the
  // exception would fail the test.
  testing::writeText(folder.path() / "gradlew", "");
  ensureValidProjectFolder(folder.path());
}

TEST(ProjectDataTest, IsOneLineNamingTheSandbox) {
  testing::TestContext test;
  fs::path folder = test.paths.currentFolder();
  EXPECT_EQ(readProjectData(folder).Sandbox, "");
  EXPECT_EQ(testing::readText(folder / ".kovane"), "");  // created empty

  writeProjectData({"My \"box\""}, folder);
  EXPECT_EQ(testing::readText(folder / ".kovane"), "sandbox = \"My \\\"box\\\"\"\n");
  EXPECT_EQ(readProjectData(folder).Sandbox, "My \"box\"");

  testing::writeText(folder / ".kovane", "other = 1\n[table]\nsandbox = \"nested\"\n");
  EXPECT_EQ(readProjectData(folder).Sandbox, "");
  testing::writeText(folder / ".kovane", "sandbox = 3\n");
  EXPECT_TRUE(
      testing::fatalText([&] { readProjectData(folder); }).starts_with("Could not parse toml file: "));
}

}  // namespace
}  // namespace kovane::commands::project
