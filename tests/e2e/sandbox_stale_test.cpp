// A record whose kept process identity names a start that has ended is stale:
// every command that reads the record for a decision clears it and says so.
// A record without a kept identity is taken as it stands.
#include <sys/wait.h>

#include <regex>

#include "support/file_text.hpp"
#include "watched_sandbox_fixture.hpp"

namespace kovane::testing {
namespace {

namespace fs = std::filesystem;
using StaleRecord = WatchedSandbox;

const std::string stoppedByItself =
    "Sandbox 'demo' had stopped by itself: it is no longer recorded as running\n";

TEST_F(StaleRecord, EveryCommandThatDecidesOnTheRecordClearsIt) {
  serverScript("exec sleep 1000\n");
  // A project linked to the sandbox, whose wrapper does nothing.
  fs::path project = runner.home() / "project";
  fs::create_directories(project);
  writeText(project / "gradlew", "#!/bin/sh\nexit 0\n");
  ::chmod((project / "gradlew").c_str(), 0755);
  writeText(project / ".kovane", "sandbox = \"demo\"\n");
  struct Case {
    std::vector<std::string> args;
    std::string input;
    int status;
    std::string err;  // a pattern; "@" stands for the line that says the sandbox had stopped by itself
  };
  const Case cases[] = {
      {{"sandbox", "list"}, "", 0, R"(@  demo \( linux-sdk-7\.0\.0 \)\n)"},
      {{"sandbox", "stop"}, "", 0, "@No sandbox is currently running\\.\n"},
      {{"sandbox", "start", "-d", "demo"}, "", 0, "@Started sandbox 'demo' in detached mode\\."},
      {{"sandbox", "status"}, "", 3, "@Sandbox:      demo\n[^]*State:        stale\n[^]*"},
      // The record is read once the wrapper has run.
      {{"project", "deploy"}, "n\n", 0, "[^]*Deploying to sandbox 'demo'\\.\\.\\.\n@[^]*"},
      // Asked whether to delete it, and whether to delete its distribution; not whether to stop it.
      {{"sandbox", "delete", "demo"}, "y\nn\n", 0, "[^]*@[^]*Sandbox 'demo' deleted\\.\n"},
  };
  for (const Case& c : cases) {
    std::string what = c.args[0] + " " + c.args[1];
    recordEndedStart();
    runner.setWorkingDir(c.args[0] == "project" ? project : runner.home());
    RunResult result = runner.run(c.args, c.input);
    EXPECT_EQ(result.status, c.status) << what << "\n" << result.err;
    std::string pattern = c.err;
    pattern.replace(pattern.find('@'), 1, stoppedByItself);
    EXPECT_TRUE(std::regex_match(result.err, std::regex(pattern))) << what << "\n" << result.err;
    EXPECT_EQ(result.err.find("is running"), std::string::npos) << what;
    if (c.args[1] == "start") {
      EXPECT_TRUE(record().starts_with("running = \"demo\"\n")) << "started anew";
      ASSERT_EQ(runner.run({"sandbox", "stop"}).err, "Sandbox 'demo' stopped\n");
    } else {
      EXPECT_EQ(record(), "running = \"\"\nPID = 0\n") << what;
    }
  }
}

TEST_F(StaleRecord, ARecordWithoutAKeptIdentityIsTakenAsItStands) {
  pid_t ended = ::fork();
  if (ended == 0) ::_exit(0);
  ::waitpid(ended, nullptr, 0);
  const std::string written = "running = \"demo\"\nPID = " + std::to_string(ended) + "\n";
  writeText(sandboxes / ".kovane", written);

  RunResult list = runner.run({"sandbox", "list"});
  EXPECT_EQ(list.err, "* demo ( linux-sdk-7.0.0 )\n");
  RunResult status = runner.run({"sandbox", "status"});
  EXPECT_EQ(status.status, 0) << "recorded as running, as the record says";
  EXPECT_TRUE(
      status.err.starts_with("Sandbox:      demo\nDistribution: linux-sdk-7.0.0\nState:        running\n"
                             "PID:          " +
                             std::to_string(ended) + "\nManagement:"))
      << status.err;
  EXPECT_EQ(record(), written);
  EXPECT_FALSE(fs::exists(runner.home() / ".kovane" / "running-process"));

  RunResult stop = runner.run({"sandbox", "stop"});
  EXPECT_EQ(stop.err, "Sandbox 'demo' stopped\n");
  EXPECT_EQ(record(), "running = \"\"\nPID = 0\n");
}

}  // namespace
}  // namespace kovane::testing
