// The sandbox commands run with KOVANE_CLI_NO_INPUT: no question waits for an
// answer, and a question that needs one ends the command before anything is
// sent or written.
#include "sandbox_fixture.hpp"

namespace kovane::testing {
namespace {

// The variable is set on the runner in the constructor, so it holds for each run that these tests
// start.
class SandboxNoInput : public SandboxCommandTest {
 protected:
  SandboxNoInput() {
    // Two versions are listed but just 7.0.0 gets a distribution, the one the download test
    // creates its sandbox from.
    repository.setVersions({"7.0.0", "7.1.0"});
    repository.addDistribution("linux", "7.0.0");
    runner.setEnv("KOVANE_CLI_NO_INPUT", "1");
  }
};

TEST_F(SandboxNoInput, EveryQuestionThatNeedsAnAnswerEndsTheCommandBeforeAnythingIsSentOrWritten) {
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  const Case withoutSandboxes[] = {
      {{"sandbox", "create"},
       "Cannot ask \"Sandbox name\" with KOVANE_CLI_NO_INPUT set: give the first argument instead\n"},
      {{"sandbox", "create", "demo"},
       "Cannot ask \"Kovane Zolt distribution\" with KOVANE_CLI_NO_INPUT set: give --version instead\n"},
      // A name given but refused is named by the complaint: the question alone would ask for what was given.
      {{"sandbox", "upgrade", "nosuch"},
       "Cannot ask \"Sandbox 'nosuch' does not exist\" with KOVANE_CLI_NO_INPUT set: give the first argument "
       "instead\n"},
      {{"sandbox", "create", "ab", "--version", "7.0.0"},
       "Cannot ask \"Sandbox name must be at least 3 characters long\" with KOVANE_CLI_NO_INPUT set: give "
       "the "
       "first argument instead\n"},
      // "create one?" takes its default, yes, and the new sandbox's name is asked for.
      {{"sandbox", "delete"},
       "Answered \"No sandboxes found, do you want to create one?\" with Yes (KOVANE_CLI_NO_INPUT set)\n"
       "Cannot ask \"Sandbox name\" with KOVANE_CLI_NO_INPUT set: give the first argument instead\n"},
  };
  for (const Case& c : withoutSandboxes) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    RunResult result = runner.run(c.args, "demo\n1\n");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(result.out, "");
    EXPECT_TRUE(entriesOf(sandboxes).empty());
  }
  EXPECT_EQ(repository.requests().size(), 0u);

  makeSandbox("one");
  const Case withASandbox[] = {
      {{"sandbox", "delete"},
       "Cannot ask \"Select sandbox to delete\" with KOVANE_CLI_NO_INPUT set: give the first argument "
       "instead\n"},
      {{"sandbox", "upgrade"},
       "Cannot ask \"Select sandbox\" with KOVANE_CLI_NO_INPUT set: give the first argument instead\n"},
      {{"sandbox", "upgrade", "one"},
       "Cannot ask \"Kovane Zolt distribution\" with KOVANE_CLI_NO_INPUT set: give --version instead\n"},
      {{"sandbox", "delete", "nosuch"},
       "Cannot ask \"Sandbox 'nosuch' does not exist\" with KOVANE_CLI_NO_INPUT set: give the first argument "
       "instead\n"},
      {{"sandbox", "create", "one", "--version", "7.0.0"},
       "Cannot ask \"Sandbox with name 'one' already exists\" with KOVANE_CLI_NO_INPUT set: give the first "
       "argument instead\n"},
  };
  for (const Case& c : withASandbox) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    RunResult result = runner.run(c.args, "1\n");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, c.err);
  }
  EXPECT_EQ(repository.requests().size(), 0u);
  EXPECT_EQ(readText(sandboxes / "one/.kovane"), "distro = \"linux-sdk-7.0.0\"\n");
}

TEST_F(SandboxNoInput, ADeletionIsDeclinedByItsDefaultAnswer) {
  makeSandbox("one");
  // The "y" would delete the sandbox if it were read. Declining is an ordinary end, so the status
  // is 0 and not 1.
  RunResult result = runner.run({"sandbox", "delete", "one"}, "y\n");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(
      result.err,
      "Answered \"WARNING: This can not be undone ! Do you still want to delete sandbox 'one' ?\" with No "
      "(KOVANE_CLI_NO_INPUT set)\n");
  EXPECT_TRUE(std::filesystem::exists(sandboxes / "one"));
}

TEST_F(SandboxNoInput, ForProgramsTheDownloadDrawsNoBar) {
  runner.setEnv("KOVANE_CLI_OUTPUT", "json");
  RunResult result = runner.run({"sandbox", "create", "demo", "--version", "7.0.0"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "");
  // No progress line either: what is left is the outcome.
  EXPECT_EQ(result.err, "\nSandbox 'demo' created with distro 'linux-sdk-7.0.0'.\n");
  EXPECT_TRUE(std::filesystem::exists(sandboxes / "demo"));
}

}  // namespace
}  // namespace kovane::testing
