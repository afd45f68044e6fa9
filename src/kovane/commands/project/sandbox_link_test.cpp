/*
 * Tests how a project's sandbox link is resolved, against a real folder tree for the store and the
 * project. Each test lays out sandboxes and a link file, feeds the terminal any answers, and then
 * checks three things: the returned name, the messages and the link file afterwards. Comparing the
 * file shows whether a choice was recorded or used for one run only.
 */
#include "kovane/commands/project/sandbox_link.hpp"

#include <gtest/gtest.h>

#include "support/expect_exit.hpp"
#include "support/file_text.hpp"
#include "support/test_context.hpp"

namespace kovane::commands::project {
namespace {

namespace fs = std::filesystem;

// Starts each test with an empty store and a folder that already passes the project check, so a
// test adds only the sandboxes and the link it needs.
class SandboxLinkTest : public ::testing::Test {
 protected:
  SandboxLinkTest() {
    fs::create_directories(store / "sandboxes");
    fs::create_directories(store / "distributions");
    testing::writeText(project / "gradlew", "");
  }

  // A sandbox on a present distribution; `withHome` false leaves it without a server home.
  void makeSandbox(const std::string& name, bool withHome = true) {
    // This folder name is the distro value written below behind the prefix "kovane-zolt-"; the two
    // must change together, or the distribution no longer counts as present.
    fs::path distro = store / "distributions" / "kovane-zolt-linux-sdk-7.0.0";
    fs::create_directories(distro / "home");
    testing::writeText(distro / "home" / "server.cfg", "template\n");
    fs::create_directories(store / "sandboxes" / name);
    testing::writeText(store / "sandboxes" / name / ".kovane", "distro = \"linux-sdk-7.0.0\"\n");
    if (withHome) fs::create_directories(store / "sandboxes" / name / "home");
  }
  void link(const std::string& name) {
    // The name is written unescaped, so it must not contain quotes or backslashes.
    testing::writeText(project / ".kovane", "sandbox = \"" + name + "\"\n");
  }
  std::string linkFile() const { return testing::readText(project / ".kovane"); }

  std::optional<ProjectData> ensure(std::optional<std::string> argument) {
    return ensureProjectDataExists(test.context(), argument, project, "Create one?");
  }

  // Declared before the two paths, because members are initialised in this order and both paths
  // are taken from it.
  testing::TestContext test;
  fs::path store = test.paths.store();
  fs::path project = test.paths.currentFolder();
};

TEST_F(SandboxLinkTest, AValidLinkIsUsedWithoutAQuestion) {
  makeSandbox("alpha");
  makeSandbox("beta");
  link("beta");
  std::optional<ProjectData> data = ensure(std::nullopt);
  ASSERT_TRUE(data);
  EXPECT_EQ(data->Sandbox, "beta");
  EXPECT_EQ(test.terminal.out(), "");
  // The lone newline is the separator printed on every successful run; no "Project linked" line
  // follows, as the link was valid.
  EXPECT_EQ(test.terminal.err(), "\n");
  EXPECT_EQ(linkFile(), "sandbox = \"beta\"\n");
}

TEST_F(SandboxLinkTest, AnArgumentNamingASandboxIsUsedForThisRunOnly) {
  makeSandbox("alpha");
  makeSandbox("beta");
  link("beta");
  std::optional<ProjectData> data = ensure("alpha");
  ASSERT_TRUE(data);
  EXPECT_EQ(data->Sandbox, "alpha");
  EXPECT_EQ(test.terminal.out(), "");
  EXPECT_EQ(test.terminal.err(), "\n");
  // The file still names beta although alpha was returned.
  EXPECT_EQ(linkFile(), "sandbox = \"beta\"\n");
}

TEST_F(SandboxLinkTest, AnArgumentNamingNoSandboxAsksAndKeepsTheLink) {
  makeSandbox("alpha");
  makeSandbox("beta");
  link("beta");
  // An empty argument is still an argument: it forces the question despite the valid link, just as
  // an unknown name does.
  for (const std::string argument : {"gamma", ""}) {
    test.terminal.setInput("2\n");  // the first sandbox, after "Create new sandbox"
    std::optional<ProjectData> data = ensure(argument);
    ASSERT_TRUE(data);
    EXPECT_EQ(data->Sandbox, "alpha") << argument;
    EXPECT_EQ(linkFile(), "sandbox = \"beta\"\n");
  }
  EXPECT_NE(test.terminal.out().find("A sandbox is required for your project, select one:"),
            std::string::npos)
      << test.terminal.out();
  // One separator for each of the two runs, and no message about linking.
  EXPECT_EQ(test.terminal.err(), "\n\n");
}

TEST_F(SandboxLinkTest, AMissingOrStaleLinkIsChosenAndRecorded) {
  makeSandbox("alpha");
  // The four unusable links: an empty file, a sandbox that does not exist, an empty name and, for
  // nullptr, no file at all.
  const char* const befores[] = {"", "sandbox = \"deleted\"\n", "sandbox = \"\"\n", nullptr};
  for (const char* before : befores) {
    if (before)
      testing::writeText(project / ".kovane", before);
    else
      fs::remove(project / ".kovane");
    test.terminal.setInput("2\n");
    std::optional<ProjectData> data = ensure(std::nullopt);
    ASSERT_TRUE(data);
    EXPECT_EQ(data->Sandbox, "alpha");
    EXPECT_EQ(linkFile(), "sandbox = \"alpha\"\n");
  }
  std::string once = "\nProject linked to 'alpha'.\n";
  // The error text accumulates over the loop, so each of the four runs must have added exactly one
  // separator and one linking message.
  EXPECT_EQ(test.terminal.err(), once + once + once + once);
}

TEST_F(SandboxLinkTest, DecliningToCreateASandboxGivesNothingAndLeavesTheEmptyFile) {
  test.terminal.setInput("n\n");
  EXPECT_FALSE(ensure(std::nullopt));
  // The file exists because reading a missing one creates it, before the question is asked.
  EXPECT_TRUE(fs::exists(project / ".kovane"));
  EXPECT_EQ(linkFile(), "");
  EXPECT_NE(test.terminal.out().find("Create one?"), std::string::npos) << test.terminal.out();
  // Declining returns before the separator is printed.
  EXPECT_EQ(test.terminal.err(), "");
}

TEST_F(SandboxLinkTest, OutsideAProjectNothingIsReadOrWritten) {
  fs::remove(project / "gradlew");
  platform::ProcessExit exit = testing::exitOf([&] { ensure(std::nullopt); });
  EXPECT_EQ(exit.status(), 0);
  EXPECT_EQ(exit.errorText(), "Not a valid project folder\n");
  // Reading would have created the file, so its absence shows that the folder check came first.
  EXPECT_FALSE(fs::exists(project / ".kovane"));
}

// The sandbox is not new and its distribution is already there, so neither condition for copying
// the home folder holds.
TEST_F(SandboxLinkTest, AnExistingSandboxWithoutAHomeIsNotGivenOne) {
  makeSandbox("alpha", false);
  link("alpha");
  ASSERT_TRUE(ensure(std::nullopt));
  EXPECT_FALSE(fs::exists(store / "sandboxes" / "alpha" / "home"));
}

}  // namespace
}  // namespace kovane::commands::project
