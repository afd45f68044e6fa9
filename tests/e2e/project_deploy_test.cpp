// A started sandbox takes port 8080 on a real machine, so the tests that start
// one take turns on it with the other tests that do, across test processes,
// with a lock file.
#include "project_fixture.hpp"
#include "support/port_turn.hpp"

namespace kovane::testing {
namespace {

namespace fs = std::filesystem;
using Arguments = std::vector<std::string>;

// Two sandboxes on different distributions, with the project linked to alpha, so beta can play the
// other running sandbox.
class ProjectDeploy : public ProjectFixture {
 protected:
  ProjectDeploy() {
    makeSandbox("alpha", "7.0.0");
    makeSandbox("beta", "7.1.0");
    link("alpha");
    // The wrapper shares the tool's input and the fake would normally read it. Left unread, the y
    // or n given by a test is still there for the question asked after the task.
    runner.setEnv("KOVANE_FAKE_LEAVE_STDIN", "1");
  }

  // Writes the state file that marks a sandbox as running. The refusal test compares this text
  // byte for byte, so the two must change together.
  void setRunning(const std::string& name, long pid) {
    writeText(home / ".kovane" / "sandboxes" / ".kovane",
              "running = \"" + name + "\"\nPID = " + std::to_string(pid) + "\n");
  }
};

TEST_F(ProjectDeploy, AfterTheTaskTheStoppedSandboxIsOfferedAndStartedAttached) {
  PortTurn turn{8080};
  RunResult result = runner.run({"project", "deploy"}, "y\n");
  EXPECT_EQ(result.status, 0) << result.err;
  // The extra parentheses keep the macro from splitting the braces at their comma.
  EXPECT_EQ(fakeRuns(records.path()), (Arguments{"gradlew", "server.sh"})) << result.out << result.err;
  EXPECT_EQ(readFakeRun(records.path(), "gradlew").args,
            (Arguments{"deploy", "-Dorg.gradle.java.home=" + (distroPath("7.0.0") / "jdk").string(),
                       "-Dzolt.home=" + (sandboxPath("alpha") / "home").string()}));
  EXPECT_EQ(readFakeRun(records.path(), "server.sh").args,
            (Arguments{"-Dzolt.home=" + (sandboxPath("alpha") / "home").string()}));
  EXPECT_TRUE(result.out.starts_with("out of gradlew\n")) << result.out;
  EXPECT_NE(result.out.find("Do you want to start sandbox 'alpha'?"), std::string::npos) << result.out;
  EXPECT_TRUE(result.err.starts_with("\nDeploying to sandbox 'alpha'...\nerr of gradlew\n")) << result.err;
}

TEST_F(ProjectDeploy, AFailedDeploymentStillAsksThenEndsWithItsStatus) {
  // The no below keeps the server script from running, so the 4 can only come from the wrapper,
  // and declining the start must not turn it into 0.
  runner.setEnv("KOVANE_FAKE_STATUS", "4");
  RunResult result = runner.run({"project", "deploy"}, "n\n");
  EXPECT_EQ(result.status, 4);
  EXPECT_NE(result.out.find("Do you want to start sandbox 'alpha'?"), std::string::npos) << result.out;
  EXPECT_EQ(fakeRuns(records.path()), Arguments{"gradlew"});
}

TEST_F(ProjectDeploy, AnotherRunningSandboxIsLeftRunningWhenTheUserSaysNo) {
  // Linux gives out no process number above 4194304, so this one matches no live process. The
  // state file alone is enough for beta to count as running.
  setRunning("beta", 999999999);
  RunResult result = runner.run({"project", "deploy"}, "n\n");
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_NE(result.out.find("Do you want to stop running sandbox 'beta' and start 'alpha' instead ?"),
            std::string::npos)
      << result.out;
  EXPECT_EQ(fakeRuns(records.path()), Arguments{"gradlew"});
  EXPECT_EQ(readText(home / ".kovane" / "sandboxes" / ".kovane"), "running = \"beta\"\nPID = 999999999\n");
}

// No input is given and the output is compared whole, so a question would show up as extra text.
TEST_F(ProjectDeploy, TheProjectsOwnRunningSandboxAsksNothing) {
  setRunning("alpha", 999999999);
  RunResult result = runner.run({"project", "deploy"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "out of gradlew\n");
  EXPECT_EQ(result.err, "\nDeploying to sandbox 'alpha'...\nerr of gradlew\n");
  EXPECT_EQ(fakeRuns(records.path()), Arguments{"gradlew"});
}

}  // namespace
}  // namespace kovane::testing

namespace kovane::testing {
namespace {

// One yes covers both the stop and the start. The stop has to succeed although no process is left,
// and the server must then get alpha's home, not beta's.
TEST_F(ProjectDeploy, AnotherRunningSandboxIsStoppedAndTheProjectsStartedWhenTheUserSaysYes) {
  PortTurn turn{8080};
  setRunning("beta", 999999999);  // a start whose processes are gone
  RunResult result = runner.run({"project", "deploy"}, "y\n");
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(fakeRuns(records.path()), (Arguments{"gradlew", "server.sh"})) << result.err;
  EXPECT_NE(result.err.find("Sandbox 'beta' stopped\n"), std::string::npos) << result.err;
  EXPECT_EQ(readFakeRun(records.path(), "server.sh").args,
            (Arguments{"-Dzolt.home=" + (sandboxPath("alpha") / "home").string()}));
}

}  // namespace
}  // namespace kovane::testing
