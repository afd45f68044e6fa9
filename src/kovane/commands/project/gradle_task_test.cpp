/*
 * Drives the build and clean commands against a fake process runner that records each start, so no
 * Gradle runs. The fixture lays out a store with a distribution and two sandboxes and links the
 * project to one of them. The tests then compare the recorded arguments, the number of waits, the
 * exit status and the terminal text.
 */
#include "kovane/commands/project/gradle_task.hpp"

#include <gtest/gtest.h>

#include "kovane/commands/project/build.hpp"
#include "kovane/commands/project/clean.hpp"
#include "support/expect_exit.hpp"
#include "support/fatal_text.hpp"
#include "support/file_text.hpp"
#include "support/test_context.hpp"

namespace kovane::commands::project {
namespace {

namespace fs = std::filesystem;
using Arguments = std::vector<std::string>;

class GradleTaskTest : public ::testing::Test {
 protected:
  // Both sandboxes name the same distribution, so only the home path tells them apart in the
  // arguments. The space in "my box" checks that a path with a space stays within one argument.
  GradleTaskTest() {
    testing::writeText(project / "gradlew", "");
    fs::create_directories(store / "distributions" / "kovane-zolt-linux-sdk-7.0.0" / "home");
    for (const char* name : {"alpha", "my box"}) {
      fs::create_directories(store / "sandboxes" / name / "home");
      testing::writeText(store / "sandboxes" / name / ".kovane", "distro = \"linux-sdk-7.0.0\"\n");
    }
    // The link a run without arguments falls back to.
    testing::writeText(project / ".kovane", "sandbox = \"my box\"\n");
  }

  const std::vector<platform::StartOptions>& starts() const { return test.fakeProcesses.starts; }

  // store and project are initialised from test, and the constructor body uses both, so test must
  // be declared first.
  testing::TestContext test;
  fs::path store = test.paths.store();
  fs::path project = test.paths.currentFolder();
};

TEST_F(GradleTaskTest, RunsTheWrapperWithTheTaskAndTheSandboxsPaths) {
  // The commands run in table order, so the start at an index belongs to the command at the same
  // index.
  const std::pair<std::function<void()>, std::string> commands[] = {
      {[&] { runBuild(test.context(), {}); }, "build"},
      {[&] { runClean(test.context(), {}); }, "clean"},
  };
  for (const auto& [command, task] : commands) {
    command();
  }
  ASSERT_EQ(starts().size(), 2u);
  for (std::size_t index = 0; index < 2; ++index) {
    const platform::StartOptions& start = starts()[index];
    EXPECT_EQ(start.program, "./gradlew");
    EXPECT_EQ(start.arguments,
              (Arguments{commands[index].second,
                         "-Dorg.gradle.java.home=" +
                             (store / "distributions" / "kovane-zolt-linux-sdk-7.0.0" / "jdk").string(),
                         "-Dzolt.home=" + (store / "sandboxes" / "my box" / "home").string()}));
    EXPECT_FALSE(start.environment);  // the tool's own
    EXPECT_TRUE(start.workingFolder.empty());
    EXPECT_FALSE(start.detach);
  }
  // Both starts must be waited for, or the exit status would be lost.
  EXPECT_EQ(test.fakeProcesses.waits, 2);
  EXPECT_EQ(test.terminal.err(),
            "\nBuilding using sandbox 'my box'...\n\nCleaning using sandbox 'my box'...\n");
}

TEST_F(GradleTaskTest, AFailedTaskEndsTheCommandWithItsStatus) {
  // 143 is 128 + 15, the status of a wrapper ended by SIGTERM; it must come through as it is, not
  // be reduced to 1.
  for (int status : {1, 2, 143}) {
    test.fakeProcesses.exitStatus = status;
    platform::ProcessExit exit = testing::exitOf([&] { runBuild(test.context(), {}); });
    EXPECT_EQ(exit.status(), status);
    // The wrapper reports its own failure on the shared streams, so the exit adds no text.
    EXPECT_EQ(exit.errorText(), "");
    exit = testing::exitOf([&] { runClean(test.context(), {}); });
    EXPECT_EQ(exit.status(), status);
  }
}

TEST_F(GradleTaskTest, AWrapperThatCannotBeStartedEndsTheCommand) {
  test.fakeProcesses.startError = "exec ./gradlew: Permission denied";
  EXPECT_EQ(testing::fatalText([&] { runBuild(test.context(), {}); }),
            "Could not start process: ./gradlew exec ./gradlew: Permission denied\n");
  // The command must end before it reaches the wait, as no child exists.
  EXPECT_EQ(test.fakeProcesses.waits, 0);
}

TEST_F(GradleTaskTest, TheFirstArgumentPicksTheSandboxForThisRun) {
  runBuild(test.context(), {.sandbox = "alpha"});
  ASSERT_EQ(starts().size(), 1u);
  // Index 2 is the server home, after the task and the Java home.
  EXPECT_EQ(starts()[0].arguments.at(2), "-Dzolt.home=" + (store / "sandboxes" / "alpha" / "home").string());
  // The argument holds for one run only: the project's link still names "my box", so a later run
  // without an argument goes back to it.
  EXPECT_EQ(testing::readText(project / ".kovane"), "sandbox = \"my box\"\n");
}

TEST_F(GradleTaskTest, NoSandboxNoTask) {
  // Removing and recreating the folder leaves a store without sandboxes, so the project's link
  // points to nothing and the commands have to ask.
  fs::remove_all(store / "sandboxes");
  fs::create_directories(store / "sandboxes");
  // One refusal for each of the two commands.
  test.terminal.setInput("n\nn\n");
  runBuild(test.context(), {});
  runClean(test.context(), {});
  EXPECT_TRUE(starts().empty());
  // The two commands word their question differently, so each text is looked for separately.
  EXPECT_NE(test.terminal.out().find("A sandbox is required for your project, create one?"),
            std::string::npos);
  EXPECT_NE(
      test.terminal.out().find("A sandbox is required to clean the project, do you want to create one?"),
      std::string::npos);
}

}  // namespace
}  // namespace kovane::commands::project
