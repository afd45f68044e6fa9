// `project watch`: the deploy task once, then once per burst of saves, with a
// fake wrapper that counts its runs in $HOME/runs and takes its length and
// status from $HOME/slow and $HOME/status.
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "support/binary_runner.hpp"
#include "support/eventually.hpp"
#include "support/file_text.hpp"
#include "support/pty_session.hpp"

namespace kovane::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Gives each test a home folder with one sandbox, its distribution and a project linked to it. The
// tests steer the fake wrapper through files in that home, outside the watched project, so
// changing them does not count as a save.
class ProjectWatch : public ::testing::Test {
 protected:
  ProjectWatch() {
    fs::create_directories(sandboxes / "demo" / "home");
    writeText(sandboxes / "demo" / ".kovane", "distro = \"linux-sdk-7.0.0\"\n");
    fs::create_directories(runner.home() / ".kovane" / "distributions" / "kovane-zolt-linux-sdk-7.0.0" /
                           "jdk");
    fs::create_directories(project / "src");
    // A run writes `start`, sleeps if `slow` exists, then writes `done` and exits with the number
    // in `status`, or 0 without that file. A `start` with no `done` after it therefore means the
    // run was cut short.
    writeText(project / "gradlew",
              "#!/bin/sh\necho start >> \"$HOME/runs\"\n"
              "[ -f \"$HOME/slow\" ] && sleep \"$(cat \"$HOME/slow\")\"\n"
              "echo done >> \"$HOME/runs\"\nexit \"$(cat \"$HOME/status\" 2>/dev/null || echo 0)\"\n");
    ::chmod((project / "gradlew").c_str(), 0755);
    writeText(project / ".kovane", "sandbox = \"demo\"\n");
    writeText(project / ".gitignore", "# output\n/out/\n*.log\n");
  }

  // The sandbox recorded as running by a record of the test's own process.
  void recordRunning() {
    // The test's process lives as long as the session, so the PID belongs to a live process and
    // the tool does not ask whether to start the sandbox.
    writeText(sandboxes / ".kovane", "running = \"demo\"\nPID = " + std::to_string(::getpid()) + "\n");
  }
  std::unique_ptr<PtySession> watch(const PtySession::Environment& extra = {}) {
    PtySession::Environment environment = PtySession::defaultEnvironment(runner.home());
    for (const auto& [name, value] : extra) environment[name] = value;
    return std::make_unique<PtySession>(KOVANE_BINARY, std::vector<std::string>{"project", "watch"},
                                        environment, project);
  }
  // Counts the letter s, which occurs once in `start` and not in `done`, so a run counts as soon
  // as it begins. Before the first run there is no file and the count is 0.
  int runs() const {
    std::string text = fs::exists(runner.home() / "runs") ? readText(runner.home() / "runs") : "";
    return static_cast<int>(std::count(text.begin(), text.end(), 's'));  // "start" lines
  }
  void save(const std::string& relative, const std::string& text = "x\n") {
    fs::create_directories((project / relative).parent_path());
    writeText(project / relative, text);
  }
  // One report line: a time, what changed, the outcome and the seconds with two decimals, as in
  // `12:00:01 src/a.txt: deployed in 0.05s`.
  static const std::regex& line() {
    static const std::regex pattern(
        "[0-9]{2}:[0-9]{2}:[0-9]{2} [^\n]*: (deployed|failed with status [0-9]+) in "
        "[0-9]+\\.[0-9]{2}s\n");
    return pattern;
  }

  // Must stay ahead of the two paths below, which are built from its home folder when the members
  // are initialised in order.
  BinaryRunner runner;
  fs::path sandboxes = runner.home() / ".kovane" / "sandboxes";
  fs::path project = runner.home() / "project";
};

TEST_F(ProjectWatch, RunsOnceThenOncePerBurstOfSaves) {
  recordRunning();
  auto session = watch();
  ASSERT_TRUE(session->waitForError("first run: deployed in "));
  EXPECT_EQ(runs(), 1);
  save("src/Main.java");
  ASSERT_TRUE(session->waitForError(" src/Main.java: deployed in "));
  // Fifty saves within 200 ms are one change.
  for (int i = 0; i < 50; ++i) {
    // Counting from 100 gives names f100 to f149, all of the same length, which the pattern at the
    // end relies on.
    save("src/f" + std::to_string(100 + i) + ".txt");
    std::this_thread::sleep_for(3ms);
  }
  // Three names are shown and the rest counted: 50 files less 3 leaves 47.
  ASSERT_TRUE(session->waitForError(" and 47 more: deployed in "));
  // Leaves time for a surplus run to show itself. The three expected are the first run, the one
  // for Main.java and the one for the burst.
  std::this_thread::sleep_for(700ms);
  EXPECT_EQ(runs(), 3);
  session->send("\x03");
  EXPECT_EQ(session->wait(), 0);
  std::string err = session->error();
  EXPECT_TRUE(err.starts_with("\nDeploying to sandbox 'demo'...\n")) << ::testing::PrintToString(err);
  EXPECT_EQ(std::distance(std::sregex_iterator(err.begin(), err.end(), line()), std::sregex_iterator()), 3)
      << err;
  // Which three of the fifty are named is left open, so the pattern accepts any of them.
  EXPECT_TRUE(std::regex_search(err, std::regex(" src/f1[0-9][0-9]\\.txt, src/f1[0-9][0-9]\\.txt, "
                                                "src/f1[0-9][0-9]\\.txt and 47 more: deployed")))
      << err;
}

TEST_F(ProjectWatch, ASaveDuringARunStartsOneMoreAfterIt) {
  recordRunning();
  // A run now takes a second, long enough for both saves to fall inside it once its `start` has
  // been seen.
  writeText(runner.home() / "slow", "1");
  auto session = watch();
  ASSERT_TRUE(eventually([&] { return runs() == 1; }));
  save("src/a.txt");
  save("src/b.txt");
  ASSERT_TRUE(session->waitForError("first run: deployed"));
  ASSERT_TRUE(session->waitForError(" src/a.txt, src/b.txt: deployed"));
  std::this_thread::sleep_for(700ms);
  EXPECT_EQ(runs(), 2) << "never two at once, and one run for both saves";
  // Overlapping runs would put two `start` lines next to each other.
  EXPECT_EQ(readText(runner.home() / "runs"), "start\ndone\nstart\ndone\n");
  session->send("\x03");
  EXPECT_EQ(session->wait(), 0);
}

TEST_F(ProjectWatch, LeavesOutTheBuildGitAndIgnoredPathsAndWatchesNewFolders) {
  recordRunning();
  // This folder is there before the watch begins, while `.gradle`, `.git` and `out` are created
  // under it by the saves. Both kinds must be left out.
  fs::create_directories(project / "build");
  auto session = watch();
  ASSERT_TRUE(session->waitForError("first run: deployed"));
  // The first three paths are not named in `.gitignore`, so the tool has to leave them out by
  // itself. The last two match the rules `/out/` and `*.log`.
  for (const char* path :
       {"build/classes/A.class", ".gradle/cache", ".git/index", "out/app.jar", "src/debug.log"})
    save(path);
  // The tool's own link file must not start a run either.
  save(".kovane", "sandbox = \"demo\"\n");
  std::this_thread::sleep_for(800ms);
  EXPECT_EQ(runs(), 1);
  // A new folder is a change in its own right. Waiting for its run before saving into it keeps the
  // two changes from merging into one run.
  fs::create_directories(project / "docs");
  ASSERT_TRUE(session->waitForError(" docs: deployed"));
  save("docs/guide.md");
  ASSERT_TRUE(session->waitForError(" docs/guide.md: deployed")) << "the new folder is watched";
  EXPECT_EQ(runs(), 3);
  session->send("\x03");
  EXPECT_EQ(session->wait(), 0);
}

TEST_F(ProjectWatch, AFailedRunDoesNotEndTheWatch) {
  recordRunning();
  writeText(runner.home() / "status", "3");
  auto session = watch();
  ASSERT_TRUE(session->waitForError("first run: failed with status 3 in "));
  // The wrapper reads this file at the end of a run, so the new status applies to the run started
  // by the next save.
  writeText(runner.home() / "status", "0");
  save("src/fixed.txt");
  ASSERT_TRUE(session->waitForError(" src/fixed.txt: deployed in "));
  session->send("\x03");
  EXPECT_EQ(session->wait(), 0);
}

TEST_F(ProjectWatch, CtrlCEndsTheWatchAfterTheRunAndASecondOneEndsTheRun) {
  recordRunning();
  writeText(runner.home() / "slow", "1");
  {
    auto session = watch();
    ASSERT_TRUE(eventually([&] { return runs() == 1; }));
    // Sent while the wrapper sleeps: the tool lets the run finish and then ends without waiting
    // for another save.
    session->send("\x03");
    EXPECT_EQ(session->wait(), 0);
    EXPECT_EQ(readText(runner.home() / "runs"), "start\ndone\n") << "the run went to its end";
    // The six characters cut from the end are the duration, such as `1.05s` with its newline. The
    // check thus says that the output ends with the report of the finished run.
    EXPECT_TRUE(
        session->error().ends_with(": deployed in " + session->error().substr(session->error().size() - 6)))
        << session->error();
  }
  // Without this the `start` left by the first session would satisfy the wait below before the
  // second wrapper had begun.
  fs::remove(runner.home() / "runs");
  writeText(runner.home() / "slow", "30");
  auto session = watch();
  ASSERT_TRUE(eventually([&] { return runs() == 1; }));
  auto began = std::chrono::steady_clock::now();
  session->send("\x03");
  // The pause keeps the two presses apart, so that they arrive as separate interrupts.
  std::this_thread::sleep_for(200ms);
  session->send("\x03");
  EXPECT_EQ(session->wait(), 0);
  // Far less than the 30 seconds the wrapper would sleep, so the run was ended and not waited for.
  EXPECT_LT(std::chrono::steady_clock::now() - began, 10s);
  EXPECT_EQ(readText(runner.home() / "runs"), "start\n") << "the wrapper was interrupted";
  EXPECT_NE(session->error().find("first run: failed with status "), std::string::npos) << session->error();
}

TEST_F(ProjectWatch, ASandboxThatIsNotRunningIsOfferedOnce) {
  // No record of a running sandbox is written here, so the question comes up. After the answer no,
  // both the first run and the one after the save must go ahead without a further answer.
  auto session = watch();
  ASSERT_TRUE(session->waitFor("Sandbox 'demo' is not running, do you want to start it?"));
  session->send("n\r");
  ASSERT_TRUE(session->waitForError("first run: deployed"));
  save("src/a.txt");
  ASSERT_TRUE(session->waitForError(" src/a.txt: deployed"));
  session->send("\x03");
  EXPECT_EQ(session->wait(), 0);
}

TEST_F(ProjectWatch, ForProgramsEachRunIsOneJsonLine) {
  recordRunning();
  // In this mode the reports go to standard output, not to standard error. The first run has no
  // cause to name, so its list is empty and its count 0.
  auto session = watch({{"KOVANE_CLI_OUTPUT", "json"}});
  ASSERT_TRUE(session->waitFor("\"changes\":0"));
  save("src/a.txt");
  ASSERT_TRUE(session->waitFor("\"changed\":[\"src/a.txt\"],\"changes\":1"));
  session->send("\x03");
  EXPECT_EQ(session->wait(), 0);
  // The line ends in `\r\n` because the terminal adds the carriage return to the newline written.
  EXPECT_TRUE(std::regex_search(
      session->output(), std::regex("\\{\"time\":\"[^\"]+Z\",\"changed\":\\[\\],\"changes\":0,\"status\":0,"
                                    "\"milliseconds\":[0-9]+\\}\r\n")))
      << session->output();
}

}  // namespace
}  // namespace kovane::testing
