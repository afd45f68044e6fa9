/*
 * Drives sandbox starts, stops and the stale-record check against a fake process runner, then
 * compares both record files and the terminal text. The fixture lays out the folders and sandbox
 * data a start needs. A test sets the fake's answers first, such as runs, stopOutcome or
 * startError, then acts, then looks at the starts, stops and waits the fake noted. Tests of
 * reading and stopping write the records directly through recordRunning, so they do not depend on
 * StartSandbox.
 */
#include "kovane/store/running_sandbox.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "kovane/files/data_file.hpp"
#include "kovane/store/running_process.hpp"
#include "kovane/store/sandbox_start.hpp"
#include "support/expect_exit.hpp"
#include "support/file_text.hpp"
#include "support/test_context.hpp"

namespace kovane::store {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class RunningSandbox : public ::testing::Test {
 protected:
  // The folder structure comes first because the other steps write inside it. No server.sh is put
  // into bin: the fake runner takes the path without running it.
  RunningSandbox() {
    ensureDirStructure(test.context());
    fs::create_directories(distroFolder() / "bin");
    fs::create_directories(getSandboxesDir(test.context()) / "demo" / "home");
    writeSandboxData(test.context(), demo);
  }

  fs::path distroFolder() { return getDistrosDir(test.context()) / "kovane-zolt-linux-sdk-7.0.0"; }
  SandboxesData record() { return ReadSandboxesData(test.context()); }
  RunningProcessData beside() {
    return files::readTomlRecord<RunningProcessData>(getRunningProcessPath(test.context()));
  }
  // Both files get the same process ID, which is what makes the kept identity count for the
  // record. A test that wants a mismatch overwrites the record afterwards or stops a different ID.
  void recordRunning(const std::string& name, const platform::ProcessIdentity& identity) {
    writeRunningProcess(test.context(), identity);
    writeSandboxesData(test.context(), name, identity.pid);
  }

  // Declared before processes, which refers into it: members are initialised in the order of their
  // declaration.
  testing::TestContext test;
  testing::FakeProcessRunner& processes = test.fakeProcesses;
  Sandbox demo{"demo", "linux-sdk-7.0.0"};
};

TEST_F(RunningSandbox, DetachedStartRunsTheScriptWithTheHomeAndRecordsTheScriptsSession) {
  StartSandbox(test.context(), demo, true);
  ASSERT_EQ(processes.starts.size(), 1u);
  const platform::StartOptions& started = processes.starts[0];
  EXPECT_EQ(started.program, distroFolder() / "bin" / "server.sh");
  EXPECT_EQ(started.arguments,
            std::vector<std::string>{"-Dzolt.home=" + GetSandboxHomePath(test.context(), "demo").string()});
  EXPECT_TRUE(started.detach);
  EXPECT_FALSE(started.environment.has_value()) << "the tool's own environment";
  EXPECT_TRUE(started.workingFolder.empty()) << "the tool's own working folder";
  // A detached start returns without waiting for the script.
  EXPECT_EQ(processes.waits, 0);
  EXPECT_EQ(record().Running, "demo");
  EXPECT_EQ(record().PID, 4242);
  EXPECT_EQ(beside().PID, 4242);
  EXPECT_EQ(beside().started, "boot/2000");
  // The script leads a group of its own, stored as 1, so a later stop can tell that the group's
  // members belong to this start.
  EXPECT_EQ(beside().group, 1);
  EXPECT_EQ(test.terminal.err(), "Started sandbox 'demo' in detached mode.");
  EXPECT_EQ(test.terminal.out(), "");
}

// Each case arranges the two files, reads the record once, and compares the returned value, the
// files and the message.
TEST_F(RunningSandbox, AStaleRecordIsClearedWhenReadForADecisionAndOnlyThen) {
  struct Case {
    std::string what;
    std::function<void()> arrange;
    bool runs;
    std::string running;  // the record afterwards
    std::string err;
    bool identityAfterwards = false;
  };
  const platform::ProcessIdentity start{4242, "boot/2000", true};
  const Case cases[] = {
      {"nothing recorded", [] {}, false, "", ""},
      {"a start that runs", [&] { recordRunning("demo", start); }, true, "demo", "", true},
      {"a start that has ended", [&] { recordRunning("demo", start); }, false, "",
       "Sandbox 'demo' had stopped by itself: it is no longer recorded as running\n"},
      {"a record written by hand", [&] { writeSandboxesData(test.context(), "demo", 4242); }, false, "demo",
       ""},
      {"an identity kept for another ID",
       [&] {
         // The first call writes 4242 to both files and the second changes just the record to 999.
         // The identity then no longer fits the record, so it is ignored and the record stays.
         recordRunning("demo", start);
         writeSandboxesData(test.context(), "demo", 999);
       },
       false, "demo", "", true},
      {"a record without an ID", [&] { writeSandboxesData(test.context(), "demo", 0); }, false, "demo", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Both files are reset because the case before may have left either of them behind.
    writeSandboxesData(test.context(), "", 0);
    clearRunningProcess(test.context());
    // The error text accumulates over the cases; this offset cuts out the part the current one
    // adds.
    const std::size_t before = test.terminal.err().size();
    c.arrange();
    // In the cases without a usable identity the answer would be false, yet "demo" stays recorded:
    // the read does not clear a record it has no identity to check.
    processes.runs = [&](const platform::ProcessIdentity& identity) {
      EXPECT_EQ(identity.started, start.started);
      return c.runs;
    };
    RecordedSandbox recorded = readRecordedSandbox(test.context());
    EXPECT_EQ(recorded.record.Running, c.running);
    EXPECT_EQ(record().Running, c.running);
    EXPECT_EQ(recorded.stoppedByItself, c.err.empty() ? "" : "demo");
    EXPECT_EQ(test.terminal.err().substr(before), c.err);
    EXPECT_EQ(fs::exists(getRunningProcessPath(test.context())), c.identityAfterwards)
        << "a missing identity is not made by reading";
  }
}

// The fake writes no log, so the test puts one in place before each further start and expects to
// find it moved to ".1".
TEST_F(RunningSandbox, ADetachedStartLogsToTheConsoleLogAndKeepsOnePreviousLog) {
  const fs::path log = getSandboxesDir(test.context()) / "demo" / "logs" / "console.log";
  StartSandbox(test.context(), demo, true);
  EXPECT_EQ(processes.starts.at(0).outputFile, log);
  EXPECT_EQ(fs::status(log.parent_path()).permissions(), fs::perms::owner_all);
  // The second round shows that ".1" is replaced: it then holds "second start", and no ".2"
  // appears to keep the first.
  for (const char* previous : {"first start\n", "second start\n"}) {
    testing::writeText(log, previous);
    StartSandbox(test.context(), demo, true);
    EXPECT_EQ(testing::readText(fs::path(log).concat(".1")), previous);
    EXPECT_FALSE(fs::exists(log)) << "the runner makes the new one";
  }
  EXPECT_FALSE(fs::exists(fs::path(log).concat(".2")));
  StartSandbox(test.context(), demo, false);
  EXPECT_TRUE(processes.starts.back().outputFile.empty()) << "attached, the output is the terminal's";
}

TEST_F(RunningSandbox, AStartWhoseLogCannotBeKeptGoesOnWithoutOne) {
  const fs::path logs = getSandboxesDir(test.context()) / "demo" / "logs";
  // A plain file where the logs folder belongs makes creating the folder fail with "File exists".
  testing::writeText(logs, "a file in the folder's place");
  StartSandbox(test.context(), demo, true);
  // An empty output file tells the runner that there is no log; the start itself still succeeds.
  EXPECT_TRUE(processes.starts.at(0).outputFile.empty());
  EXPECT_EQ(test.terminal.err(), "Could not keep the console log: File exists: " + logs.string() +
                                     "\nStarted sandbox 'demo' in detached mode.");
}

TEST_F(RunningSandbox, AttachedStartRecordsTheToolWhileItWaitsAndKeepsTheRecordAfterwards) {
  // This runs while StartSandbox waits for the script, the moment at which the record has to name
  // the tool's own process, 777, and no group.
  processes.whileRunning = [&] {
    EXPECT_EQ(record().Running, "demo");
    EXPECT_EQ(record().PID, 777);
    EXPECT_EQ(beside().started, "boot/1000");
    EXPECT_EQ(beside().group, 0);
  };
  processes.exitStatus = 3;  // not looked at
  StartSandbox(test.context(), demo, false);
  EXPECT_EQ(processes.waits, 1);
  EXPECT_FALSE(processes.starts.at(0).detach);
  // The start leaves the record alone here; a later readRecordedSandbox clears it once the kept
  // identity no longer runs.
  EXPECT_EQ(record().Running, "demo") << "a server that ended by itself stays recorded";
  EXPECT_EQ(test.terminal.err(), "");
}

// Unlike a server that ends by itself, an interrupted one is taken out of the record by the start
// itself.
TEST_F(RunningSandbox, AnInterruptDuringAnAttachedRunClearsTheRecordWithThreeLines) {
  processes.interruptWhileRunning = true;
  StartSandbox(test.context(), demo, false);
  EXPECT_EQ(test.terminal.err(), "\nGot interrupt signal, stopping sandbox 'demo'\n\n");
  EXPECT_EQ(record().Running, "");
  EXPECT_EQ(record().PID, 0);
}

TEST_F(RunningSandbox, AScriptThatCannotBeStartedEndsTheCommandAndRecordsNothing) {
  // The path in this text differs from the real script's on purpose of the check below: the
  // message joins the script's path with the runner's error unchanged.
  processes.startError = "fork/exec /x/server.sh: Permission denied";
  platform::ProcessExit exit = testing::exitOf([&] { StartSandbox(test.context(), demo, true); });
  EXPECT_EQ(exit.status(), 1);
  EXPECT_EQ(exit.errorText(), "Could not start process: " + (distroFolder() / "bin" / "server.sh").string() +
                                  " fork/exec /x/server.sh: Permission denied\n");
  EXPECT_EQ(record().Running, "");
  EXPECT_EQ(record().PID, 0);
}

TEST_F(RunningSandbox, StopEndsTheRecordedStartWithItsIdentityThenClearsTheRecord) {
  platform::ProcessIdentity identity{4242, "boot/2000", true};
  recordRunning("demo", identity);
  // Stale must end like Stopped: the recorded start is gone either way, so the record is cleared
  // and the same line printed.
  for (platform::StopOutcome outcome : {platform::StopOutcome::Stopped, platform::StopOutcome::Stale}) {
    processes.stopOutcome = outcome;
    // Emptied so that the count of one below refers to this round's stop.
    processes.stops.clear();
    StopSandbox(test.context(), "demo", 4242);
    ASSERT_EQ(processes.stops.size(), 1u);
    EXPECT_EQ(processes.stops[0].root.pid, 4242);
    EXPECT_EQ(processes.stops[0].root.started, "boot/2000");
    EXPECT_TRUE(processes.stops[0].root.leadsGroup);
    EXPECT_EQ(processes.stops[0].grace, 20s);
    EXPECT_EQ(record().Running, "");
    EXPECT_EQ(record().PID, 0);
    // The identity file has been removed by now, so reading it gives the default, empty values.
    EXPECT_EQ(beside().started, "") << "nothing is left to match a later process";
    // The stop has cleared both files, so the next round needs them written again.
    recordRunning("demo", identity);
  }
  EXPECT_EQ(test.terminal.err(), "Sandbox 'demo' stopped\nSandbox 'demo' stopped\n");
}

TEST_F(RunningSandbox, StopWithoutAMatchingIdentityOffersNoProofOfTheProcess) {
  // A record from another start's identity, or none at all, identifies nothing.
  recordRunning("demo", {5000, "boot/2000", true});
  StopSandbox(test.context(), "demo", 4242);
  ASSERT_EQ(processes.stops.size(), 1u);
  // The runner is still called with the requested ID, but the empty start text keeps it from
  // matching a process: 5000 is on file, 4242 was asked for.
  EXPECT_EQ(processes.stops[0].root.pid, 4242);
  EXPECT_EQ(processes.stops[0].root.started, "");
  EXPECT_FALSE(processes.stops[0].root.leadsGroup);
}

TEST_F(RunningSandbox, AStopThatLeavesProcessesBehindEndsTheCommandAndKeepsTheRecord) {
  recordRunning("demo", {4242, "boot/2000", true});
  processes.stopOutcome = platform::StopOutcome::Survived;
  platform::ProcessExit exit = testing::exitOf([&] { StopSandbox(test.context(), "demo", 4242); });
  EXPECT_EQ(exit.status(), 1);
  EXPECT_EQ(exit.errorText(), "Could not stop process 4242 some of its processes did not end\n");
  // The failure ends the command before the record is cleared, so the stop can be tried again.
  EXPECT_EQ(record().Running, "demo");
}

TEST_F(RunningSandbox, TheGracePeriodComesFromTheEnvironment) {
  struct Case {
    std::optional<std::string> value;
    std::chrono::milliseconds grace;
    bool warned;
  };
  // The values sit on both sides of each limit: 0 and 86400 are accepted, -1 and 86401 fall back
  // to 20 seconds. "5s" fails on its trailing letter and " 5" on its leading space, which
  // from_chars does not skip.
  for (const Case& c : {Case{std::nullopt, 20s, false}, Case{"", 20s, false}, Case{"5", 5s, false},
                        Case{"0", 0s, false}, Case{"86400", 86400s, false}, Case{"86401", 20s, true},
                        Case{"-1", 20s, true}, Case{"5s", 20s, true}, Case{" 5", 20s, true}}) {
    // A context for each case keeps one case's warning out of the next one's error text.
    testing::TestContext own;
    own.environment.set("KOVANE_CLI_STOP_TIMEOUT", c.value);
    EXPECT_EQ(stopGracePeriod(own.context()), c.grace) << c.value.value_or("(unset)");
    if (c.warned) {
      EXPECT_EQ(own.terminal.err(), "Ignoring KOVANE_CLI_STOP_TIMEOUT: '" + *c.value +
                                        "' is not a number of seconds from 0 to 86400, waiting 20 seconds\n");
    } else {
      EXPECT_EQ(own.terminal.err(), "");
    }
  }
}

TEST_F(RunningSandbox, AskingToStopStopsOnYesAndEndsTheCommandOnNo) {
  recordRunning("demo", {4242, "boot/2000", true});
  test.terminal.setInput("n\n");
  platform::ProcessExit exit = testing::exitOf([&] { AskToStopSandbox(test.context(), "demo", 4242); });
  EXPECT_EQ(exit.status(), 0);
  // Nothing was stopped and the record is unchanged, so answering no has no effect beyond ending
  // the command.
  EXPECT_TRUE(processes.stops.empty());
  EXPECT_EQ(record().Running, "demo");
  EXPECT_NE(test.terminal.combined().find("Sandbox 'demo' is running, do you want to stop it?"),
            std::string::npos);

  // A second context brings fresh input and an empty list of stops. Nothing is recorded in it: the
  // stop works from the name and ID passed in. The folders are still needed, because clearing the
  // record writes a file.
  testing::TestContext yes;
  ensureDirStructure(yes.context());
  yes.terminal.setInput("\n");  // the default: yes
  AskToStopSandbox(yes.context(), "demo", 4242);
  EXPECT_EQ(yes.fakeProcesses.stops.size(), 1u);
  EXPECT_NE(yes.terminal.err().find("Sandbox 'demo' stopped\n"), std::string::npos);
}

}  // namespace
}  // namespace kovane::store
