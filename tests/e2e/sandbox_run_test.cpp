// Starting and stopping sandboxes with fake distributions whose start script
// spawns children, grandchildren, background jobs and a double-forked process.
// `sandbox start` tests port 8080 when nothing is recorded, so each start here
// takes its turn on that port, across test processes, with a lock file.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <netinet/in.h>
#include <sys/socket.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "kovane/platform/os.hpp"
#include "kovane/platform/proc_stat_linux.hpp"
#include "kovane/platform/unique_fd.hpp"
#include "support/binary_runner.hpp"
#include "support/eventually.hpp"
#include "support/file_text.hpp"
#include "support/port_turn.hpp"
#include "support/process_folder.hpp"
#include "support/pty_session.hpp"

namespace kovane::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A zombie counts as gone: it has ended and merely waits for its parent to collect the status, but
// can still be read in /proc.
bool gone(pid_t pid) {
  auto stat = platform::readProcStat(pid);
  return !stat || stat->state == 'Z';
}

// The start script's tree: a background job, a child with a grandchild, and a
// double-forked process that left the tree but stays in the session. Each
// writes its ID to "pids" in the server home, the script to "leader" too;
// "ready" follows once all run.
const std::string treeScript = R"sh(
sleep 1000 & echo $! >> pids
sh -c 'sleep 1000 & echo $! >> pids; wait' & echo $! >> pids
( sh -c 'echo $$ >> pids; exec sleep 1000' & ) &
echo $$ >> pids; echo $$ > leader
while [ "$(wc -l < pids)" -lt 5 ]; do sleep 0.01; done
touch ready
wait
)sh";

class SandboxRun : public ::testing::Test {
 protected:
  void SetUp() override {
    // Taken before the test starts anything, so that TearDown can tell this test's processes from
    // older ones.
    started_ = uptimeTicks();
    // The sandbox already has its home and the distribution its folder, so a start has nothing to
    // download or unpack and goes straight to the script.
    fs::create_directories(sandboxes / "demo" / "home");
    writeText(sandboxes / "demo" / ".kovane", "distro = \"linux-sdk-7.0.0\"\n");
    fs::create_directories(distro / "bin");
    fs::create_directories(distro / "jdk");
  }

  void TearDown() override {
    // Whatever a failed test left running is ended here: every process it
    // started after the test began that still works in the sandbox's home (an
    // ID that has ended may name another test's process by now).
    for (const char* name : {"demo", "other"}) {
      for (pid_t pid : pids(name)) {
        auto stat = platform::readProcStat(pid);
        // Both times are clock ticks since boot and can be compared directly.
        if (stat && stat->startTime >= started_ && WorksIn(pid, home(name))) ::kill(pid, SIGKILL);
      }
    }
  }

  // The distribution's start script: `body` after the lines that enter the server home.
  void serverScript(const std::string& body, mode_t mode = 0755) {
    // The script gets the home as its first argument: "-Dzolt.home=/tmp/h" loses its prefix and
    // becomes "/tmp/h". After the cd, relative names such as "pids" and "ready" land in the home
    // of the sandbox being started, even when two sandboxes share this script.
    writeText(script(), "#!/bin/sh\ncd \"${1#-Dzolt.home=}\"\n" + body);
    ::chmod(script().c_str(), mode);
  }
  fs::path script() const { return distro / "bin" / "server.sh"; }
  fs::path home(const std::string& name = "demo") const { return sandboxes / name / "home"; }
  std::string record() const { return readText(sandboxes / ".kovane"); }
  // The other helpers read files the script writes, so a test calls this first; before that,
  // "pids" may be incomplete.
  bool ready(const std::string& name = "demo") const {
    return eventually([&] { return fs::exists(home(name) / "ready"); });
  }
  std::string leader() const {
    return readText(home() / "leader").substr(0, readText(home() / "leader").find('\n'));
  }
  // Attached, once the tool waits for its child with the interrupt held for it.
  static bool catchesInterrupt(pid_t tool) {
    // SigBlk is the mask of blocked signals, 16 hexadecimal digits after an 8-character label,
    // with signal n at bit n - 1. SIGINT is 2, so the test is for bit 1: a mask ending in 2
    // passes, one ending in 0 does not.
    return eventually([&] {
      std::string status = readText("/proc/" + std::to_string(tool) + "/status");
      std::size_t at = status.find("SigBlk:\t");
      return at != std::string::npos &&
             (std::stoull(status.substr(at + 8, 16), nullptr, 16) & (1u << (SIGINT - 1)));
    });
  }

  std::vector<pid_t> pids(const std::string& name = "demo") const {
    std::vector<pid_t> result;
    std::istringstream lines(readText(home(name) / "pids"));
    for (pid_t pid; lines >> pid;) result.push_back(pid);
    return result;
  }
  // Waits up to ten seconds, unlike noneGone, which looks once. Both are true for an empty list,
  // so they say something only after the script has written its IDs.
  bool allGone() const {
    return eventually([&] {
      for (pid_t pid : pids()) {
        if (!gone(pid)) return false;
      }
      return true;
    });
  }
  bool noneGone() const {
    for (pid_t pid : pids()) {
      if (gone(pid)) return false;
    }
    return true;
  }

  // `sandbox start` with its turn on port 8080 while it tests the port.
  RunResult start(const std::vector<std::string>& args, const std::string& input = {}) {
    PortTurn turn{8080};
    return runner.run(args, input);
  }
  // The same on a terminal; the turn lasts until the start is recorded.
  std::unique_ptr<PtySession> startOnTerminal(const std::vector<std::string>& args) {
    PortTurn turn{8080};
    auto session = std::make_unique<PtySession>(KOVANE_BINARY, args,
                                                PtySession::defaultEnvironment(runner.home()), runner.home());
    eventually([&] { return record().starts_with("running = \"demo\"\n"); });
    return session;
  }

  static std::uint64_t uptimeTicks() {
    // The first number in /proc/uptime is the seconds since boot, and stod stops at the blank
    // after it. At 100 ticks a second, 50.25 seconds become 5025 ticks, the unit of a process's
    // start time.
    double seconds = std::stod(readText("/proc/uptime"));
    return static_cast<std::uint64_t>(seconds * static_cast<double>(::sysconf(_SC_CLK_TCK)));
  }

  BinaryRunner runner;
  fs::path sandboxes = runner.home() / ".kovane" / "sandboxes";
  fs::path distro = runner.home() / ".kovane" / "distributions" / "kovane-zolt-linux-sdk-7.0.0";

 private:
  std::uint64_t started_ = 0;
};

TEST_F(SandboxRun, ADetachedServerRunsOnAfterTheToolAndAStopEndsEveryProcessOfIt) {
  // The trap is set before the tree starts. A signal breaks off the shell's final wait, so the
  // trap runs at once and not after the children have ended.
  serverScript("echo \"$*\" > arguments\ntrap 'echo stopped > marker; exit 0' TERM\n" + treeScript);
  RunResult started = start({"sandbox", "start", "-d", "demo"});
  EXPECT_EQ(started.status, 0) << started.err;
  EXPECT_EQ(started.err, "Started sandbox 'demo' in detached mode.");
  EXPECT_EQ(started.out, "");
  ASSERT_TRUE(ready());
  EXPECT_EQ(readText(home() / "arguments"), "-Dzolt.home=" + home().string() + "\n");
  std::vector<pid_t> tree = pids();
  // The five are the background job, the child, the grandchild, the double-forked process and the
  // script itself.
  ASSERT_EQ(tree.size(), 5u);
  EXPECT_TRUE(noneGone()) << "the tool has ended, the server goes on";
  // A detached run records the script's ID, because the tool itself is about to end. An attached
  // run records the tool instead.
  EXPECT_EQ(record(), "running = \"demo\"\nPID = " + leader() + "\n")
      << "the script, which leads the session";

  RunResult stop = runner.run({"sandbox", "stop"});
  EXPECT_EQ(stop.status, 0) << stop.err;
  EXPECT_EQ(stop.err, "Sandbox 'demo' stopped\n");
  EXPECT_EQ(stop.out, "");
  // The stop returns only once they are gone: nothing to wait for here.
  for (pid_t pid : tree) EXPECT_TRUE(gone(pid)) << pid;
  EXPECT_EQ(readText(home() / "marker"), "stopped\n") << "the server was asked first and ended itself";
  EXPECT_EQ(record(), "running = \"\"\nPID = 0\n");

  // A stop with nothing recorded is no error, so it can be repeated freely.
  stop = runner.run({"sandbox", "stop"});
  EXPECT_EQ(stop.status, 0);
  EXPECT_EQ(stop.err, "No sandbox is currently running.\n");
}

TEST_F(SandboxRun, AServerThatIgnoresTheRequestIsEndedAfterTheGracePeriod) {
  serverScript("trap '' TERM\n" + treeScript);  // the children inherit the ignored signal
  ASSERT_EQ(start({"sandbox", "start", "-d", "demo"}).status, 0);
  ASSERT_TRUE(ready());
  // Set after the start, so that it applies to the stop alone, and short, because this server will
  // use up the whole period.
  runner.setEnv("KOVANE_CLI_STOP_TIMEOUT", "1");
  auto begin = std::chrono::steady_clock::now();
  RunResult stop = runner.run({"sandbox", "stop"});
  // There is a lower bound and no upper one: ending the server sooner would cut the grace period
  // short, while a slow machine may well take longer.
  EXPECT_GE(std::chrono::steady_clock::now() - begin, 1s);
  EXPECT_EQ(stop.status, 0) << stop.err;
  EXPECT_EQ(stop.err, "Sandbox 'demo' stopped\n");
  for (pid_t pid : pids()) EXPECT_TRUE(gone(pid)) << pid;
}

TEST_F(SandboxRun, AStaleRecordWhoseProcessIdWasHandedOnLeavesThatProcessAlone) {
  serverScript(treeScript);
  ASSERT_EQ(start({"sandbox", "start", "-d", "demo"}).status, 0);
  ASSERT_TRUE(ready());
  pid_t recorded = std::stoi(leader());
  // The server ends without the tool: the record stays, naming a free ID.
  for (pid_t pid : pids()) {
    if (WorksIn(pid, home())) ::kill(pid, SIGKILL);
  }
  ASSERT_TRUE(eventually([&] { return !platform::readProcStat(recorded); })) << "never reaped";

  // An unrelated process gets the same ID, and even leads a session of that ID.
  // Other tests fork all the time beside this one and may take the ID between
  // the choice and the fork: each lost race costs one fork, so try often.
  pid_t other = -1;
  // Whatever is forked here is ended on every way out of the test, so that a
  // failure cannot leave a sleeper holding the test runner's output open.
  struct EndsItsSession {
    pid_t& pid;
    ~EndsItsSession() {
      if (pid <= 0) return;
      ::kill(-pid, SIGKILL);
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
  } endsOther{other};
  for (int attempt = 0; attempt < 2000 && other != recorded; ++attempt) {
    if (other > 0) {  // the wrong ID: its session, or itself before it made one
      ::kill(-other, SIGKILL);
      ::kill(other, SIGKILL);
      ::waitpid(other, nullptr, 0);
      other = -1;
    }
    {
      platform::UniqueFd lastPid(::open("/proc/sys/kernel/ns_last_pid", O_WRONLY | O_CLOEXEC));
      if (!lastPid) GTEST_SKIP() << "cannot choose the next process ID here";
      std::string previous = std::to_string(recorded - 1);
      if (::write(lastPid.get(), previous.data(), previous.size()) < 0) GTEST_SKIP() << "ns_last_pid refused";
    }
    other = ::fork();
    if (other == 0) {
      ::setsid();
      ::execl("/bin/sh", "sh", "-c", "sleep 1000 & wait", static_cast<char*>(nullptr));
      ::_exit(127);
    }
  }
  ASSERT_EQ(other, recorded) << "the ID was never handed on";
  ASSERT_TRUE(eventually([&] {
    auto stat = platform::readProcStat(other);
    return stat && stat->name == "sh";
  }));

  RunResult stop = runner.run({"sandbox", "stop"});
  EXPECT_EQ(stop.status, 0) << stop.err;
  EXPECT_EQ(stop.err,
            "Sandbox 'demo' had stopped by itself: it is no longer recorded as running\n"
            "No sandbox is currently running.\n");
  EXPECT_EQ(record(), "running = \"\"\nPID = 0\n");
  int status = 0;
  EXPECT_EQ(::waitpid(other, &status, WNOHANG), 0) << "the unrelated process still runs";
}

TEST_F(SandboxRun, RecordsNamingNoProcessInitAGroupOrTheToolItselfNeverLeadToAKill) {
  // In a process namespace of its own, where a stray kill could reach only the
  // namespace: its init (a shell, ID 1) and a bystander, both of which must live.
  std::map<std::string, std::string> env{
      {"HOME", runner.home().string()}, {"PATH", std::getenv("PATH")}, {"KOVANE", KOVANE_BINARY}};
  if (runProgram("/usr/bin/unshare", {"--pid", "--fork", "--mount-proc", "true"}, env, "", runner.home(), 10s)
          .status != 0) {
    GTEST_SKIP() << "no process namespace can be made here";
  }
  const std::string writeRecord = R"sh(
record() {  # pid, identity's process, group
  printf 'running = "demo"\nPID = %s\n' "$1" > "$HOME/.kovane/sandboxes/.kovane"
  printf 'PID = %s\nstarted = "%s/%s"\ngroup = %s\n' "$1" "$(cat /proc/sys/kernel/random/boot_id)" \
    "$(cut -d' ' -f22 /proc/$2/stat)" "$3" > "$HOME/.kovane/running-process"
}
sleep 1000 & bystander=$!
)sh";
  const std::string report = R"sh(
status=$?
kill -0 $bystander && echo "bystander alive"
echo "status $status"
)sh";
  struct Case {
    const char* what;
    std::string commands;
    std::string err = "Sandbox 'demo' stopped\n";
  };
  // A kept identity that names init or every process names no start of a
  // sandbox: the record is stale, and cleared without a signal.
  const std::string stale =
      "Sandbox 'demo' had stopped by itself: it is no longer recorded as running\n"
      "No sandbox is currently running.\n";
  for (const Case& c : {
           Case{"init", "record 1 1 1; \"$KOVANE\" sandbox stop", stale},
           Case{"every process", "record -1 1 1; \"$KOVANE\" sandbox stop", stale},
           Case{"the tool itself", "sh -c '. ./record.sh; record $$ $$ 0; exec \"$KOVANE\" sandbox stop'"},
           // Deleting the recorded sandbox stops it whatever the record's ID; the
           // answers: delete it, stop it, keep its distribution.
           Case{"no process, from sandbox delete",
                "record 0 1 1; printf 'y\\ny\\nn\\n' | \"$KOVANE\" sandbox delete demo > /dev/null",
                "Sandbox 'demo' stopped\nSandbox 'demo' deleted.\n"},
       }) {
    writeText(runner.home() / "record.sh", writeRecord.substr(0, writeRecord.find("sleep 1000")));
    RunResult result = runProgram("/usr/bin/unshare",
                                  {"--pid", "--fork", "--mount-proc", "/bin/sh", "-c",
                                   "cd \"$HOME\"\n" + writeRecord + c.commands + report},
                                  env, "", runner.home(), 30s);
    EXPECT_EQ(result.out, "bystander alive\nstatus 0\n") << c.what;
    EXPECT_EQ(result.err, c.err) << c.what;
    EXPECT_EQ(record(), "running = \"\"\nPID = 0\n") << c.what;
  }
}

TEST_F(SandboxRun, AnAttachedRunAnswersCtrlCAndEndsWhenTheServerHas) {
  // The server shuts down on the interrupt once it may: when "release" appears.
  serverScript(R"sh(trap 'echo interrupted > marker; while [ ! -e release ]; do sleep 0.01; done; exit 0' INT
echo $$ >> pids; touch ready
while :; do sleep 0.05; done
)sh");
  auto session = startOnTerminal({"sandbox", "start", "demo"});
  ASSERT_TRUE(ready());
  ASSERT_TRUE(catchesInterrupt(session->pid()));
  EXPECT_EQ(record(), "running = \"demo\"\nPID = " + std::to_string(session->pid()) + "\n")
      << "attached, the waiting tool is recorded";
  session->send("\x03");
  ASSERT_TRUE(session->waitForError("\nGot interrupt signal, stopping sandbox 'demo'\n\n"));
  EXPECT_TRUE(eventually([&] { return record() == "running = \"\"\nPID = 0\n"; }));
  EXPECT_TRUE(eventually([&] { return !fs::exists(runner.home() / ".kovane" / "running-process"); }))
      << "the identity of the ended process goes with the record";
  ASSERT_TRUE(eventually([&] { return fs::exists(home() / "marker"); }))
      << "the server got the interrupt too";
  EXPECT_EQ(session->wait(200ms), -1) << "the tool waits for the server";
  writeText(home() / "release", "");
  EXPECT_EQ(session->wait(), 0);
  EXPECT_EQ(session->error(), "\nGot interrupt signal, stopping sandbox 'demo'\n\n");
  EXPECT_TRUE(allGone());
}

TEST_F(SandboxRun, ASecondCtrlCIsNoLongerCaught) {
  // This server notes the interrupt and carries on, so the tool cannot end because its server did.
  // What remains of the server is ended by TearDown.
  serverScript(
      "trap 'echo interrupted >> marker' INT\necho $$ >> pids; touch ready\nwhile :; do sleep 0.05; done\n");
  auto session = startOnTerminal({"sandbox", "start", "demo"});
  ASSERT_TRUE(ready());
  ASSERT_TRUE(catchesInterrupt(session->pid()));
  session->send("\x03");
  ASSERT_TRUE(session->waitForError("stopping sandbox 'demo'\n\n"));
  session->send("\x03");
  // The second interrupt has its default effect and ends the tool: 128 + 2 = 130. The message is
  // not printed again.
  EXPECT_EQ(session->wait(), 128 + SIGINT);
  EXPECT_EQ(session->error(), "\nGot interrupt signal, stopping sandbox 'demo'\n\n");
}

TEST_F(SandboxRun, AnAttachedRunIsStoppedFromAnotherTerminal) {
  serverScript(treeScript);
  auto session = startOnTerminal({"sandbox", "start", "demo"});
  ASSERT_TRUE(ready());
  ASSERT_TRUE(catchesInterrupt(session->pid())) << "the tool has recorded the run and waits";
  RunResult stop = runner.run({"sandbox", "stop"});
  EXPECT_EQ(stop.status, 0) << stop.err;
  EXPECT_EQ(stop.err, "Sandbox 'demo' stopped\n");
  // The tool is the recorded process and is ended with SIGTERM, which gives 128 + 15 = 143 and not
  // the 0 of a run that ended by itself.
  EXPECT_EQ(session->wait(), 128 + SIGTERM) << "the waiting tool is ended too";
  for (pid_t pid : pids()) EXPECT_TRUE(gone(pid)) << pid << " (the double-forked one too)";
  EXPECT_EQ(record(), "running = \"\"\nPID = 0\n");
}

TEST_F(SandboxRun, ADetachedServerOutlivesTheToolsTerminal) {
  serverScript(treeScript);
  {
    // The inner block ends the session and closes its terminal. A server still tied to that
    // terminal would be hung up at this point.
    auto session = startOnTerminal({"sandbox", "start", "-d", "demo"});
    EXPECT_EQ(session->wait(), 0);
    EXPECT_EQ(session->error(), "Started sandbox 'demo' in detached mode.");
    ASSERT_TRUE(ready());
  }  // the terminal closes
  // Turned round on purpose: the wait looks for an ended process and has to fail. When all is well
  // it takes the full 300 ms.
  EXPECT_FALSE(eventually([&] { return !noneGone(); }, 300ms)) << "a process of the server has ended";
  EXPECT_EQ(runner.run({"sandbox", "stop"}).status, 0);
  EXPECT_TRUE(allGone());
}

TEST_F(SandboxRun, AScriptThatCannotBeStartedEndsWithStatus1AndRecordsNothing) {
  struct Case {
    const char* what;
    bool present;
    mode_t mode;
    std::string reason;
  };
  for (const Case& c : {Case{"not executable", true, 0644, "Permission denied"},
                        Case{"missing", false, 0, "No such file or directory"}}) {
    // Each case starts without a script, so that the first one's file is not still there for the
    // "missing" case.
    fs::remove(script());
    if (c.present) serverScript("exit 0\n", c.mode);
    // The same failure has to be reported whether the tool would have waited for the server or
    // left it running.
    for (const char* mode : {"-d", "--detach=false"}) {
      RunResult result = start({"sandbox", "start", mode, "demo"});
      EXPECT_EQ(result.status, 1) << c.what;
      EXPECT_EQ(result.err, "Could not start process: " + script().string() + " fork/exec " +
                                script().string() + ": " + c.reason + "\n")
          << c.what;
      EXPECT_EQ(record(), "") << c.what;
    }
  }
}

TEST_F(SandboxRun, AStartWhileAnotherSandboxIsRecordedAsksToStopItFirst) {
  fs::create_directories(sandboxes / "other" / "home");
  writeText(sandboxes / "other" / ".kovane", "distro = \"linux-sdk-7.0.0\"\n");
  serverScript(treeScript);
  ASSERT_EQ(start({"sandbox", "start", "-d", "other"}).status, 0);
  ASSERT_TRUE(ready("other"));
  // Kept from before the questions, so that the same processes can be checked after the refusal
  // and again after the stop.
  std::vector<pid_t> first = pids("other");

  RunResult declined = start({"sandbox", "start", "-d", "demo"}, "n\n");
  EXPECT_EQ(declined.status, 0);
  EXPECT_EQ(declined.out, "? Sandbox 'other' is running, do you want to stop it? (Y/n) \n");
  EXPECT_EQ(declined.err, "");
  // Refusing to stop the other sandbox calls off the start: the first server runs on and stays
  // recorded.
  for (pid_t pid : first) EXPECT_FALSE(gone(pid)) << pid;
  EXPECT_TRUE(record().starts_with("running = \"other\"\n"));

  // Starting the sandbox that already runs asks nothing and returns at once, even without -d.
  RunResult same = start({"sandbox", "start", "other"});
  EXPECT_EQ(same.status, 0);
  EXPECT_EQ(same.err, "Sandbox 'other' is already running");

  // Yes: the other stops, and the port is not tested before the start.
  RunResult accepted = start({"sandbox", "start", "-d", "demo"}, "y\n");
  EXPECT_EQ(accepted.status, 0) << accepted.err;
  EXPECT_EQ(accepted.out, "? Sandbox 'other' is running, do you want to stop it? (Y/n) \n");
  EXPECT_EQ(accepted.err, "Sandbox 'other' stopped\nStarted sandbox 'demo' in detached mode.");
  for (pid_t pid : first) EXPECT_TRUE(gone(pid)) << pid;
  ASSERT_TRUE(ready());
  EXPECT_EQ(runner.run({"sandbox", "stop"}).err, "Sandbox 'demo' stopped\n");
}

TEST_F(SandboxRun, AStartWithPort8080TakenSaysSoAndStartsNothing) {
  serverScript("touch started\n");
  PortTurn turn{8080};
  int listener = ::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(listener, 0);
  platform::UniqueFd owned(listener);
  sockaddr_in6 address{};
  address.sin6_family = AF_INET6;
  address.sin6_addr = in6addr_loopback;
  address.sin6_port = htons(8080);
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(listener, 1), 0);
  RunResult result = runner.run({"sandbox", "start", "-d", "demo"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "Port 8080 is not available, stop the app using it first!\n");
  EXPECT_FALSE(fs::exists(home() / "started"));
  EXPECT_EQ(record(), "");
}

}  // namespace
}  // namespace kovane::testing
