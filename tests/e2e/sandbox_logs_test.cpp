// The console log of a detached start, and `sandbox logs` that prints and follows it.
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "support/file_text.hpp"
#include "watched_sandbox_fixture.hpp"

namespace kovane::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using SandboxLogs = WatchedSandbox;

unsigned modeOf(const fs::path& path) {
  struct stat status {};
  ::stat(path.c_str(), &status);
  return status.st_mode & 07777;
}

TEST_F(SandboxLogs, EachStartKeepsItsOutputPrivatelyAndOnePreviousLog) {
  // Each start counts itself, writes a secret on standard error, and runs on.
  serverScript(
      "n=$(( $(cat ../runs 2>/dev/null || echo 0) + 1 )); echo $n > ../runs\n"
      "echo \"start $n\"; echo \"admin password: s3cret$n\" >&2\nexec sleep 1000\n");
  for (int start = 1; start <= 3; ++start) {
    ASSERT_EQ(runner.run({"sandbox", "start", "-d", "demo"}).status, 0);
    ASSERT_TRUE(eventually([&] { return readText(consoleLog()).find("s3cret") != std::string::npos; }));
    ASSERT_EQ(runner.run({"sandbox", "stop"}).status, 0);
  }
  EXPECT_EQ(readText(consoleLog()), "start 3\nadmin password: s3cret3\n");
  EXPECT_EQ(readText(fs::path(consoleLog()).concat(".1")), "start 2\nadmin password: s3cret2\n");
  EXPECT_FALSE(fs::exists(fs::path(consoleLog()).concat(".2")));
  EXPECT_EQ(modeOf(consoleLog()), 0600u);
  EXPECT_EQ(modeOf(fs::path(consoleLog()).concat(".1")), 0600u);
  EXPECT_EQ(modeOf(consoleLog().parent_path()), 0700u);

  RunResult logs = runner.run({"sandbox", "logs"});
  EXPECT_EQ(logs.status, 0) << logs.err;
  EXPECT_EQ(logs.out, "start 3\nadmin password: s3cret3\n") << "the only sandbox's";
  EXPECT_EQ(logs.err, "");
}

TEST_F(SandboxLogs, PrintsTheWholeLogOrItsLastLines) {
  fs::create_directories(consoleLog().parent_path());
  writeText(consoleLog(), "one\ntwo\nthree\nfour\nfive");
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string out, err;
    bool forPrograms = false;
  };
  const Case cases[] = {
      {{"sandbox", "logs", "demo"}, 0, "one\ntwo\nthree\nfour\nfive", ""},
      {{"sandbox", "logs", "-n", "2"}, 0, "four\nfive", ""},
      {{"sandbox", "logs", "--lines", "9"}, 0, "one\ntwo\nthree\nfour\nfive", ""},
      {{"sandbox", "logs", "-n", "0"}, 0, "", ""},
      {{"sandbox", "logs", "-n", "two"}, 1, "", "-n takes a whole number of lines, not 'two'\n"},
      {{"sandbox", "logs", "-n", "-3"}, 1, "", "-n takes a whole number of lines, not '-3'\n"},
      {{"sandbox", "logs", "other"}, 1, "", "No sandbox is named 'other'\n"},
      {{"sandbox", "logs", "-n", "2"},
       0,
       "{\"name\":\"demo\",\"file\":\"" + consoleLog().string() + "\",\"lines\":[\"four\",\"five\"]}\n",
       "",
       true},
      {{"sandbox", "logs", "-f"},
       1,
       "",
       "A followed log is no JSON document: leave out -f with KOVANE_CLI_OUTPUT=json\n",
       true},
  };
  for (const Case& c : cases) {
    runner.setEnv("KOVANE_CLI_OUTPUT", c.forPrograms ? std::optional<std::string>("json") : std::nullopt);
    RunResult logs = runner.run(c.args);
    EXPECT_EQ(logs.status, c.status) << c.args.back();
    EXPECT_EQ(logs.out, c.out) << c.args.back();
    EXPECT_EQ(logs.err, c.err) << c.args.back();
  }
  fs::remove(consoleLog());
  runner.setEnv("KOVANE_CLI_OUTPUT", std::nullopt);
  RunResult none = runner.run({"sandbox", "logs"});
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(none.err, "Sandbox 'demo' has no console log yet: open " + consoleLog().string() +
                          ": No such file or directory\n");
}

TEST_F(SandboxLogs, FollowingTheRunningSandboxEndsWithItsServer) {
  serverScript("echo one\nsleep 0.4\necho two\nsleep 0.4\necho three >&2\n");
  ASSERT_EQ(runner.run({"sandbox", "start", "-d", "demo"}).status, 0);
  auto began = std::chrono::steady_clock::now();
  RunResult logs = runner.run({"sandbox", "logs", "-f"});
  EXPECT_EQ(logs.status, 0) << logs.err;
  EXPECT_EQ(logs.out, "one\ntwo\nthree\n");
  EXPECT_EQ(logs.err, "");
  EXPECT_LT(std::chrono::steady_clock::now() - began, 5s);
}

TEST_F(SandboxLogs, FollowingASandboxThatDoesNotRunEndsWithCtrlC) {
  fs::create_directories(consoleLog().parent_path());
  writeText(consoleLog(), "earlier\n");
  auto session = onTerminal({"sandbox", "logs", "-f", "demo"});
  ASSERT_TRUE(session->waitFor("earlier\r\n"));
  {
    std::ofstream log(consoleLog(), std::ios::app);
    log << "added later\n";
  }
  ASSERT_TRUE(session->waitFor("added later\r\n"));
  // A new start's log takes the name; it is followed from its start.
  fs::rename(consoleLog(), fs::path(consoleLog()).concat(".1"));
  writeText(consoleLog(), "a new start\n");
  ASSERT_TRUE(session->waitFor("a new start\r\n"));
  session->send("\x03");
  EXPECT_EQ(session->wait(), 0);
  EXPECT_EQ(session->error(), "");
}

}  // namespace
}  // namespace kovane::testing
