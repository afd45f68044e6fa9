#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "kovane/platform/proc_stat_linux.hpp"
#include "kovane/platform/process_identity_linux.hpp"
#include "kovane/platform/system_process_runner.hpp"
#include "support/file_text.hpp"
#include "support/process_folder.hpp"
#include "support/temp_dir.hpp"

namespace kovane::platform {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A zombie counts as gone: it has ended and only waits to be collected, as the script itself does
// until the test calls `child->wait()`.
bool gone(pid_t pid) {
  auto stat = readProcStat(pid);
  return !stat || stat->state == 'Z';
}

// A detached tree: the script, a child, a grandchild, a background job and a
// double-forked process that left the tree; their IDs are written to "pids",
// and "ready" once all run.
class ProcessStop : public ::testing::Test {
 protected:
  void TearDown() override {
    // Whatever a failed test left running is ended here, if it still works in
    // the test's folder: an ID that has ended may name another test's process by now.
    for (pid_t pid : pids()) {
      if (!gone(pid) && testing::WorksIn(pid, folder.path())) ::kill(pid, SIGKILL);
    }
    // This comes after the kills, since a script still running would block it. `child` is null
    // when the start failed.
    if (child) child->wait();
  }

  // `onTerm` is a shell line that runs before any job starts. A trap that ignores TERM is
  // inherited by the jobs, while a trap with a command is reset to the default in them.
  void startTree(const std::string& onTerm) {
    fs::path script = folder.path() / "server.sh";
    // The double-forked shell writes its own `$$` and then execs `sleep`, so the recorded ID stays
    // right after its parent subshell has left.
    testing::writeText(script, "#!/bin/sh\ncd \"$(dirname \"$0\")\"\n" + onTerm + R"sh(
sleep 1000 & echo $! >> pids
sh -c 'sleep 1000 & echo $! >> pids; wait' & echo $! >> pids
( sh -c 'echo $$ >> pids; exec sleep 1000' & ) &
echo $$ >> pids
while [ "$(wc -l < pids)" -lt 5 ]; do sleep 0.01; done
touch ready
wait
)sh");
    ::chmod(script.c_str(), 0755);
    StartResult started = runner.Start({.program = script, .detach = true});
    ASSERT_TRUE(started.ok()) << started.error;
    child = std::move(started.child);
    // Polls for up to 1000 × 10 ms, ten seconds.
    for (int i = 0; i < 1000 && !fs::exists(folder.path() / "ready"); ++i) std::this_thread::sleep_for(10ms);
    ASSERT_TRUE(fs::exists(folder.path() / "ready"));
  }

  std::vector<pid_t> pids() {
    std::vector<pid_t> result;
    std::istringstream lines(testing::readText(folder.path() / "pids"));
    for (pid_t pid; lines >> pid;) result.push_back(pid);
    return result;
  }

  testing::TempDir folder;
  SystemProcessRunner runner;
  std::unique_ptr<ChildProcess> child;
};

TEST_F(ProcessStop, EndsEveryProcessOfADetachedStartPolitelyFirst) {
  startTree("trap 'echo stopped > marker; exit 0' TERM");
  ASSERT_EQ(pids().size(), 5u);
  auto begin = std::chrono::steady_clock::now();
  EXPECT_EQ(runner.KillAll(child->identity(), 20s), StopOutcome::Stopped);
  // The bound lies well below the 20 s grace, so sitting out the whole grace period would fail
  // here.
  EXPECT_LT(std::chrono::steady_clock::now() - begin, 10s) << "no process waited for the grace period";
  for (pid_t pid : pids()) EXPECT_TRUE(gone(pid)) << pid;
  EXPECT_EQ(testing::readText(folder.path() / "marker"), "stopped\n");
  EXPECT_EQ(child->wait(), 0) << "the script ended through its own trap";
}

TEST_F(ProcessStop, EndsWhatIgnoresTheRequestByForceAfterTheGracePeriod) {
  startTree("trap '' TERM");
  auto begin = std::chrono::steady_clock::now();
  EXPECT_EQ(runner.KillAll(child->identity(), 300ms), StopOutcome::Stopped);
  EXPECT_GE(std::chrono::steady_clock::now() - begin, 300ms);
  for (pid_t pid : pids()) EXPECT_TRUE(gone(pid)) << pid;
  // 128 + 9 = 137: the script was killed and did not exit by itself.
  EXPECT_EQ(child->wait(), 128 + SIGKILL);
}

TEST_F(ProcessStop, AnIdentityThatNoLongerMatchesSignalsNothing) {
  startTree("");
  ProcessIdentity identity = child->identity();
  struct Case {
    const char* what;
    ProcessIdentity root;
  };
  std::string otherStart = identity.started + "1";
  for (const Case& c :
       {Case{"another start time", {identity.pid, otherStart, true}},
        Case{"another boot",
             {identity.pid, "other-boot/" + identity.started.substr(identity.started.find('/') + 1), true}},
        Case{"no start time", {identity.pid, "", true}}, Case{"the tool itself", runner.self()},
        Case{"a group ID", {-identity.pid, identity.started, true}}}) {
    EXPECT_EQ(runner.KillAll(c.root, 0ms), StopOutcome::Stale) << c.what;
  }
  for (pid_t pid : pids()) EXPECT_FALSE(gone(pid)) << pid;
}

TEST_F(ProcessStop, AStartRunsWhileAMemberOfItsSessionDoes) {
  // The script ends at once, leaving one process of its session behind.
  fs::path script = folder.path() / "server.sh";
  testing::writeText(script,
                     "#!/bin/sh\ncd \"$(dirname \"$0\")\"\n"
                     "( exec sleep 1000 & echo $! > pids )\nwhile [ ! -s pids ]; do sleep 0.01; done\n");
  ::chmod(script.c_str(), 0755);
  StartResult started = runner.Start({.program = script, .detach = true});
  ASSERT_TRUE(started.ok()) << started.error;
  child = std::move(started.child);
  ProcessIdentity start = child->identity();
  EXPECT_TRUE(runner.stillRuns(start));
  // Not reaped: an ended process that waits for its parent has ended.
  for (int i = 0; i < 1000 && !gone(static_cast<pid_t>(start.pid)); ++i) std::this_thread::sleep_for(10ms);
  ASSERT_EQ(pids().size(), 1u);
  EXPECT_TRUE(runner.stillRuns(start)) << "the member left in the session";
  EXPECT_FALSE(runner.stillRuns({start.pid, start.started, false}))
      << "without its session, the leader alone";
  EXPECT_FALSE(runner.stillRuns({start.pid, start.started + "1", true})) << "another start time";
  ::kill(pids()[0], SIGKILL);
  for (int i = 0; i < 1000 && runner.stillRuns(start); ++i) std::this_thread::sleep_for(10ms);
  EXPECT_FALSE(runner.stillRuns(start));
}

TEST(ProcessStartTime, IsWhenTheProcessStarted) {
  SystemProcessRunner runner;
  auto started = runner.startTime(runner.self());
  ASSERT_TRUE(started.has_value());
  auto age = std::chrono::system_clock::now() - *started;
  EXPECT_GE(age, -1s) << "boot time and ticks are whole seconds and hundredths";
  EXPECT_LT(age, 10min);
  EXPECT_FALSE(runner.startTime({1, "other-boot/5", false}).has_value());
  EXPECT_EQ(startedAt(1000, 250, 100), std::chrono::system_clock::time_point(1002500ms));
}

}  // namespace
}  // namespace kovane::platform
