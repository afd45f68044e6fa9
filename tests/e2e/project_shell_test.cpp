/*
 * Runs `project shell` with fake shells that record their arguments, folder, input and
 * environment, and checks those records against the tool's messages. The fixture links the project
 * to a sandbox and points SHELL at a fake; a test changes that setup, runs the tool and then reads
 * the record. The last test needs real signals, so it uses a shell script on a pseudo-terminal
 * instead of a recorded run.
 */
#include <cstdlib>

#include "project_fixture.hpp"

namespace kovane::testing {
namespace {

namespace fs = std::filesystem;
using Arguments = std::vector<std::string>;

class ProjectShell : public ProjectFixture {
 protected:
  ProjectShell() {
    makeSandbox("alpha", "7.0.0");
    link("alpha");
    fs::create_directories(bin);
    writeFakeProgram(bin / "my-shell");
    writeFakeProgram(bin / "bash");
    runner.setEnv("SHELL", (bin / "my-shell").string());
  }

  // Takes the PID from the record the fake shell left, so it can be called only after the run. The
  // middle line is what the fake itself writes to standard error, which shows that the shell
  // shares the tool's stream.
  std::string startedAndFinished(const std::string& shell) const {
    return "Started new project shell with PID " + std::to_string(readFakeRun(records.path(), shell).pid) +
           ".\nerr of " + shell + "\nProject shell has finished.\n";
  }

  // The space in the folder name shows that the value of SHELL is used as one path and not split
  // into words.
  fs::path bin = runner.home() / "fake bin";
};

TEST_F(ProjectShell, TheUsersShellRunsInTheProjectWithTheSandboxsVariables) {
  // Stale values from the caller, which the sandbox's own must replace. KOVANE_FAKE_STATUS, which
  // the sandbox does not set, has to come through unchanged.
  runner.setEnv("JAVA_HOME", "/old/java");
  runner.setEnv("ZOLT_HOME", "/old/home");
  runner.setEnv("KOVANE_FAKE_STATUS", "5");  // how the shell ended is not looked at
  RunResult result = runner.run({"project", "shell"}, "echo typed\n");
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "out of my-shell\n");
  EXPECT_EQ(result.err, startedAndFinished("my-shell"));
  FakeRun run = readFakeRun(records.path(), "my-shell");
  // The inner single quotes are part of the argument: the shell receives this text as it stands.
  EXPECT_EQ(run.args, (Arguments{"--init-file", "'<(kovane)'"}));
  EXPECT_EQ(run.cwd, realProject());
  EXPECT_EQ(run.input, "echo typed\n");
  EXPECT_EQ(run.env["JAVA_HOME"], (distroPath("7.0.0") / "jdk").string());
  EXPECT_EQ(run.env["ZOLT_HOME"], (sandboxPath("alpha") / "home").string());
  EXPECT_EQ(run.env["KOVANE_FAKE_STATUS"], "5");
  EXPECT_EQ(projectData(), "sandbox = \"alpha\"\n");
}

TEST_F(ProjectShell, WithoutSHELLBashIsTakenFromThePath) {
  // The fake folder goes first, so its `bash` is found before the system's.
  runner.setEnv("PATH", bin.string() + ":" + std::getenv("PATH"));
  // An unset SHELL and an empty one must both fall back to bash, which gives the two runs counted
  // below.
  for (std::optional<std::string> shell : {std::optional<std::string>(), std::optional<std::string>("")}) {
    runner.setEnv("SHELL", shell);
    RunResult result = runner.run({"project", "shell"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, startedAndFinished("bash"));
    EXPECT_EQ(readFakeRun(records.path(), "bash").args, (Arguments{"--init-file", "'<(kovane)'"}));
  }
  EXPECT_EQ(fakeRuns(records.path()), (Arguments{"bash", "bash"}));
}

TEST_F(ProjectShell, AShellThatCannotBeStartedEndsWithStatusOne) {
  runner.setEnv("SHELL", (bin / "missing-shell").string());
  RunResult result = runner.run({"project", "shell"});
  EXPECT_EQ(result.status, 1);
  EXPECT_TRUE(result.err.starts_with("Could not start new shell ")) << result.err;
  EXPECT_EQ(result.err.find("Started new project shell"), std::string::npos);
}

TEST_F(ProjectShell, TheLinkIsUsedAsItStands) {
  // A link to a sandbox that does not exist fails on opening a file, before a shell is started. An
  // empty link is accepted, and the run leaves it empty.
  link("deleted");
  RunResult stale = runner.run({"project", "shell"});
  EXPECT_EQ(stale.status, 1);
  EXPECT_TRUE(stale.err.starts_with("Could not open file: ")) << stale.err;
  EXPECT_TRUE(fakeRuns(records.path()).empty());

  link("");
  RunResult empty = runner.run({"project", "shell"});
  EXPECT_EQ(empty.status, 0) << empty.err;
  EXPECT_EQ(empty.err, startedAndFinished("my-shell"));
  EXPECT_EQ(projectData(), "sandbox = \"\"\n");
}

}  // namespace
}  // namespace kovane::testing

#include "support/pty_session.hpp"

namespace kovane::testing {
namespace {

// An interactive shell ignores Ctrl+C; so must the tool waiting under it.
TEST_F(ProjectShell, CtrlCInTheShellLeavesTheToolWaiting) {
  // The trap makes the script ignore both signals, and `ready` is printed after it, so keys sent
  // once `ready` is seen cannot arrive too early.
  writeText(bin / "interactive", "#!/bin/sh\ntrap '' INT QUIT\necho ready\nread line\necho \"got $line\"\n");
  fs::permissions(bin / "interactive", fs::perms::owner_all);
  PtySession::Environment environment = PtySession::defaultEnvironment(home);
  environment["SHELL"] = (bin / "interactive").string();
  PtySession session(KOVANE_BINARY, {"project", "shell"}, environment, project);
  ASSERT_TRUE(session.waitFor("ready")) << session.output() << session.error();
  // The terminal turns these two bytes, Ctrl+C and Ctrl+\, into SIGINT and SIGQUIT for the
  // foreground process group. The line sent next gets its reply if the script is still reading,
  // and the closing message shows that the tool was still waiting.
  session.send("\x03");
  session.send("\x1c");
  session.send("done\r");
  ASSERT_TRUE(session.waitFor("got done")) << session.output();
  EXPECT_EQ(session.wait(), 0) << session.error();
  EXPECT_TRUE(session.error().ends_with("Project shell has finished.\n")) << session.error();
}

}  // namespace
}  // namespace kovane::testing
