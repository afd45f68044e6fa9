/*
 * Starts real shell scripts through `SystemProcessRunner` and checks what the child was given, how
 * its end is reported and how its identity reads. The scripts write what they see to files in the
 * test's folder, which the tests read after `wait()`, when the output is complete. Two tests also
 * use marker files to hold a child back until the test has done its part. The last test feeds
 * `parseProcStat` fixed text and needs no process.
 */
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "kovane/platform/proc_stat_linux.hpp"
#include "kovane/platform/system_process_runner.hpp"
#include "kovane/platform/unique_fd.hpp"
#include "support/file_text.hpp"
#include "support/temp_dir.hpp"

namespace kovane::platform {
namespace {

namespace fs = std::filesystem;

class ProcessStart : public ::testing::Test {
 protected:
  // A shell script of the given body in the test folder, made executable.
  fs::path script(const std::string& name, const std::string& body, mode_t mode = 0755) {
    fs::path path = folder.path() / name;
    // The temporary stream is closed at the end of this statement, so the script is complete, and
    // no longer open for writing, before it is run.
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    ::chmod(path.c_str(), mode);
    return path;
  }
  std::string read(const std::string& name) { return testing::readText(folder.path() / name); }

  testing::TempDir folder;
  SystemProcessRunner runner;
};

TEST_F(ProcessStart, PassesArgumentsEnvironmentAndWorkingFolderAsGiven) {
  fs::path work = folder.path() / "work";
  fs::create_directory(work);
  // `printf` repeats its format for each value, so every one ends in "|", starting with the
  // argument count 2. `HOME` must read "unset" because the given environment replaces the tool's
  // and is not added to it.
  fs::path program =
      script("show.sh", R"(printf '%s|' "$#" "$1" "$2" "$ONLY" "${HOME-unset}" "$PWD" > "$ONLY/out")");
  StartResult started =
      runner.Start({.program = program,
                    .arguments = {"-Dzolt.home=/a b", "\"quoted\""},
                    .environment = std::vector<std::string>{"ONLY=" + folder.path().string()},
                    .workingFolder = work});
  ASSERT_TRUE(started.ok()) << started.error;
  EXPECT_EQ(started.child->wait(), 0);
  EXPECT_EQ(read("out"),
            "2|-Dzolt.home=/a b|\"quoted\"|" + folder.path().string() + "|unset|" + work.string() + "|");
}

TEST_F(ProcessStart, ReportsTheExitStatusOr128PlusTheSignal) {
  struct Case {
    std::string body;
    int status;
  };
  // A signal's number is added to 128: TERM gives 128 + 15 = 143 and KILL gives 128 + 9 = 137.
  for (const Case& c : {Case{"exit 0", 0}, Case{"exit 7", 7}, Case{"kill -TERM $$", 128 + SIGTERM},
                        Case{"kill -KILL $$", 128 + SIGKILL}}) {
    StartResult started = runner.Start({.program = script("status.sh", c.body)});
    ASSERT_TRUE(started.ok()) << started.error;
    EXPECT_EQ(started.child->wait(), c.status) << c.body;
    // The first wait has collected the process, so the second must answer from the stored status;
    // asking the system again would fail.
    EXPECT_EQ(started.child->wait(), c.status) << "a second wait gives the same status";
  }
}

TEST_F(ProcessStart, AProgramThatCannotBeStartedGivesTheReason) {
  fs::path notExecutable = script("plain.sh", "exit 0", 0644);
  fs::path missing = folder.path() / "missing.sh";
  // This script exists and may be executed, but its interpreter does not exist; the system reports
  // that with the same "No such file or directory" as a missing script.
  fs::path noInterpreter = folder.path() / "odd.sh";
  std::ofstream(noInterpreter) << "#!/nonexistent/shell\n";
  ::chmod(noInterpreter.c_str(), 0755);
  struct Case {
    StartOptions options;
    std::string error;
  };
  for (const Case& c : {
           Case{{.program = missing}, "fork/exec " + missing.string() + ": No such file or directory"},
           Case{{.program = notExecutable}, "fork/exec " + notExecutable.string() + ": Permission denied"},
           Case{{.program = noInterpreter},
                "fork/exec " + noInterpreter.string() + ": No such file or directory"},
           Case{{.program = missing, .detach = true},
                "fork/exec " + missing.string() + ": No such file or directory"},
           Case{{.program = "/bin/true", .workingFolder = folder.path() / "gone"},
                "chdir " + (folder.path() / "gone").string() + ": No such file or directory"},
       }) {
    StartResult started = runner.Start(c.options);
    EXPECT_FALSE(started.ok());
    EXPECT_EQ(started.error, c.error);
  }
}

TEST_F(ProcessStart, AttachedChildSharesTheStreamsAndTheProcessGroup) {
  // Fields 5 and 6 of the stat line are the process group and the session. Splitting at blanks
  // works here because the script's name has none.
  fs::path program = script("where.sh", R"(set -- $(cut -d' ' -f5,6 /proc/$$/stat)
printf '%s %s\n' "$1" "$2" > "$0.out")");
  StartResult started = runner.Start({.program = program});
  ASSERT_TRUE(started.ok()) << started.error;
  EXPECT_EQ(started.child->wait(), 0);
  // Without `detach` no new session is made, so both numbers equal the test's own.
  EXPECT_EQ(testing::readText(program.string() + ".out"),
            std::to_string(::getpgrp()) + " " + std::to_string(::getsid(0)) + "\n");
  EXPECT_FALSE(started.child->identity().leadsGroup);
}

TEST_F(ProcessStart, DetachedChildLeadsItsOwnSessionWithStreamsOnTheNullDevice) {
  // A descriptor the tool holds open without close-on-exec does not reach the child either.
  UniqueFd leaked(::open(folder.path().c_str(), O_RDONLY | O_DIRECTORY));
  // The streams are looked up under `$$`, which stays the script's ID inside `$(...)`; the
  // substitution's own output is a pipe and would hide the null device. `$1` is the number of the
  // descriptor the test holds open.
  fs::path program = script("where.sh", R"(ids=$(cut -d' ' -f5,6 /proc/$$/stat)
streams=$(readlink /proc/$$/fd/0 /proc/$$/fd/1 /proc/$$/fd/2)
leaked=no; [ -e /proc/$$/fd/$1 ] && leaked=yes
printf '%s %s\n%s\n%s\n' "$$" "$ids" "$streams" "$leaked" > "$0.out")");
  StartResult started =
      runner.Start({.program = program, .arguments = {std::to_string(leaked.get())}, .detach = true});
  ASSERT_TRUE(started.ok()) << started.error;
  EXPECT_TRUE(started.child->identity().leadsGroup);
  EXPECT_EQ(started.child->wait(), 0);
  std::string pid = std::to_string(started.child->pid());
  // The ID appears three times: as the process, its group and its session, which is what leading a
  // new session means.
  EXPECT_EQ(testing::readText(program.string() + ".out"),
            pid + " " + pid + " " + pid + "\n/dev/null\n/dev/null\n/dev/null\nno\n");
}

TEST_F(ProcessStart, TheIdentityNamesTheChildAsProcStatShowsIt) {
  // The child stays alive until the ".go" file appears, so its stat entry can still be read below.
  fs::path program = script("wait.sh", R"(while [ ! -e "$0.go" ]; do sleep 0.01; done)");
  StartResult started = runner.Start({.program = program});
  ASSERT_TRUE(started.ok()) << started.error;
  ProcessIdentity identity = started.child->identity();
  auto stat = readProcStat(static_cast<pid_t>(identity.pid));
  // Creating the file releases the child. This comes before the assertion, so that a failed one
  // does not leave the script looping.
  std::ofstream(program.string() + ".go");
  ASSERT_TRUE(stat.has_value());
  EXPECT_EQ(identity.started, bootId() + "/" + std::to_string(stat->startTime));
  EXPECT_EQ(started.child->wait(), 0);
}

TEST_F(ProcessStart, TheFirstInterruptDuringTheWaitIsHandedToTheCaller) {
  // The child interrupts the tool, then waits (ten seconds at most) until the
  // caller has seen it. The interrupt is held back until the wait begins, since
  // before that it would end the test.
  fs::path program = script("interrupt.sh", R"(kill -INT $PPID
i=0; while [ ! -e "$0.seen" ] && [ $i -lt 1000 ]; do sleep 0.01; i=$((i+1)); done
exit 3)");
  sigset_t interrupt, previous;
  sigemptyset(&interrupt);
  sigaddset(&interrupt, SIGINT);
  ::pthread_sigmask(SIG_BLOCK, &interrupt, &previous);
  // The interrupt blocked above stays blocked only in this thread: `Start` gives the child an
  // empty signal mask.
  StartResult started = runner.Start({.program = program});
  ASSERT_TRUE(started.ok()) << started.error;
  int interrupts = 0;
  // The pending interrupt is read once the wait begins. The callback's ".seen" file then lets the
  // script leave its loop and exit with 3.
  EXPECT_EQ(started.child->waitCatchingInterrupt([&] {
    ++interrupts;
    std::ofstream(program.string() + ".seen");
  }),
            3);
  // The status alone proves little, since the script also exits with 3 when its loop runs out; the
  // count shows that the callback ran, and only once.
  EXPECT_EQ(interrupts, 1);
  ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

TEST(ProcStat, ReadsTheFieldsBehindANameWithBlanksAndParentheses) {
  // After the name come the state (field 3), the parent 12 (field 4), the session 14 (field 6) and
  // the start time 987654 (field 22).
  std::string fields =
      " S 12 13 14 0 -1 4194560 100 0 0 0 1 2 0 0 20 0 1 0 987654 1000 10 18446744073709551615";
  // The name runs from the first "(" to the last ")", so the inner ones belong to it.
  auto stat = parseProcStat("4321 (a) b (c)" + fields);
  ASSERT_TRUE(stat.has_value());
  EXPECT_EQ(stat->pid, 4321);
  EXPECT_EQ(stat->name, "a) b (c");
  EXPECT_EQ(stat->ppid, 12);
  EXPECT_EQ(stat->session, 14);
  EXPECT_EQ(stat->startTime, 987654u);
  // This line stops at field 5, before the session and the start time, so nothing is returned
  // instead of a partly filled result.
  EXPECT_FALSE(parseProcStat("4321 (short) S 12 13").has_value());
  EXPECT_FALSE(parseProcStat("garbage").has_value());
}

}  // namespace
}  // namespace kovane::platform
