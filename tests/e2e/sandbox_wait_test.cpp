// `sandbox start --wait`: the start waits until the server answers on its
// information endpoint (port 2609 of the local machine).
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <regex>
#include <thread>

#include <gtest/gtest.h>

#include "kovane/platform/proc_stat_linux.hpp"
#include "support/binary_runner.hpp"
#include "support/eventually.hpp"
#include "support/file_text.hpp"
#include "support/loopback_namespace.hpp"
#include "support/pty_session.hpp"
#include "support/spinner_frames.hpp"
#include "watched_sandbox_fixture.hpp"

namespace kovane::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using SandboxWait = WatchedSandbox;

TEST_F(SandboxWait, AServerThatAnswersAfterTwoSecondsEndsTheWaitWithTheTimeItTook) {
  serverScript(servingAfter("2"));
  RunResult started = runner.run({"sandbox", "start", "-d", "--wait", "demo"});
  EXPECT_EQ(started.status, 0) << started.err;
  EXPECT_EQ(started.out, "");
  std::smatch time;
  std::string err = withoutSpinnerFrames(started.err);
  // The match results point into `err`, so it has to be a named string that outlives them; a
  // temporary would not do.
  ASSERT_TRUE(std::regex_match(err, time,
                               std::regex("Started sandbox 'demo' in detached mode\\.\n"
                                          "\rSandbox 'demo' answered after ([0-9]+\\.[0-9][0-9])s\n")))
      << err;
  // The lower bound is the script's own delay, since an answer can't come before it. The upper
  // bound is wide, to leave room for a slow machine.
  EXPECT_GE(std::stod(time[1]), 2.0);
  EXPECT_LT(std::stod(time[1]), 20.0);
  // Looks in the raw output, because the spinner frames have been taken out of `err`.
  EXPECT_NE(started.err.find("\rWaiting for sandbox 'demo' to answer."), std::string::npos)
      << "a spinner meanwhile";
  EXPECT_TRUE(recordedRuns());
}

TEST_F(SandboxWait, ForProgramsTheResultIsOneDocumentOnStandardOutput) {
  serverScript(servingAfter("0"));
  runner.setEnv("KOVANE_CLI_OUTPUT", "json");
  RunResult started = runner.run({"sandbox", "start", "-d", "--wait", "demo"});
  EXPECT_EQ(started.status, 0) << started.err;
  // Compared without removing spinner frames: with JSON output none may be written, and the line
  // about the start stays on standard error, away from the document.
  EXPECT_EQ(started.err, "Started sandbox 'demo' in detached mode.\n");
  EXPECT_TRUE(
      std::regex_match(started.out, std::regex("\\{\"name\":\"demo\",\"answeredAfterMs\":[0-9]+\\}\n")))
      << started.out;
}

TEST_F(SandboxWait, AServerThatExitsAtOnceShowsTheEndOfItsLogAndClearsTheRecord) {
  // Writes 31 lines, 30 to standard output and one to standard error; both streams must end up in
  // the console log, in this order.
  serverScript("seq 1 30\necho 'Error: the license file is missing' >&2\nexit 3\n");
  RunResult started = runner.run({"sandbox", "start", "-d", "--wait", "demo"});
  EXPECT_EQ(started.status, 1);
  EXPECT_EQ(started.out, "");
  std::string lastLines;
  // The message shows the last 20 lines of the log: 12 to 30 are 19 lines, and the error line is
  // the twentieth.
  for (int line = 12; line <= 30; ++line) lastLines += std::to_string(line) + "\n";
  EXPECT_EQ(withoutSpinnerFrames(started.err),
            "Started sandbox 'demo' in detached mode.\n"
            "\rSandbox 'demo' ended before its server answered. The end of its console log, " +
                consoleLog().string() + ":\n" + lastLines + "Error: the license file is missing\n");
  EXPECT_EQ(record(), "running = \"\"\nPID = 0\n");
  EXPECT_FALSE(fs::exists(runner.home() / ".kovane" / "running-process"));
}

TEST_F(SandboxWait, AServerThatNeverAnswersEndsTheWaitAtTheLimitAndRunsOn) {
  serverScript("exec sleep 1000\n");
  // The limit alone makes the start wait: the command below has no --wait.
  runner.setEnv("KOVANE_CLI_START_WAIT", "1");
  auto began = std::chrono::steady_clock::now();
  RunResult started = runner.run({"sandbox", "start", "-d", "demo"});
  EXPECT_GE(std::chrono::steady_clock::now() - began, 1s);
  EXPECT_EQ(started.status, 1);
  EXPECT_EQ(
      withoutSpinnerFrames(started.err),
      "Started sandbox 'demo' in detached mode.\n"
      "\rSandbox 'demo' did not answer within 1s; its server still runs: `kovane sandbox stop` stops it\n");
  EXPECT_TRUE(recordedRuns()) << record();
  // The failed wait leaves both server and record in place, so a plain `stop` still finds the
  // sandbox. It also keeps the sleeping script from outliving the test.
  RunResult stop = runner.run({"sandbox", "stop"});
  EXPECT_EQ(stop.err, "Sandbox 'demo' stopped\n");
}

TEST_F(SandboxWait, AMistypedLimitStartsNothing) {
  serverScript("exec sleep 1000\n");
  // Begins with a digit but is no whole number, so reading just the "2" would be wrong. The
  // missing console log below shows that the value is checked before the server is launched.
  runner.setEnv("KOVANE_CLI_START_WAIT", "2m");
  RunResult started = runner.run({"sandbox", "start", "-d", "demo"});
  EXPECT_EQ(started.status, 1);
  EXPECT_EQ(started.err, "KOVANE_CLI_START_WAIT must be a whole number of seconds (0: no limit), not '2m'\n");
  EXPECT_FALSE(fs::exists(consoleLog()));
}

TEST_F(SandboxWait, CtrlCEndsTheWaitingOnlyAndTheServerRunsOn) {
  serverScript("exec sleep 1000\n");
  auto session = onTerminal({"sandbox", "start", "-d", "--wait", "demo"});
  // The key may be sent only once the tool handles the interrupt; before that, the signal's
  // default action would end it without the message expected below.
  ASSERT_TRUE(catchesInterrupt(session->pid())) << "the tool waits for the server";
  session->send("\x03");
  // 130 is 128 plus 2, the number of SIGINT, as shells report a program ended by Ctrl-C.
  EXPECT_EQ(session->wait(), 130);
  EXPECT_TRUE(withoutSpinnerFrames(session->error())
                  .ends_with("\r\nStopped waiting for sandbox 'demo'; its server still runs: "
                             "`kovane sandbox stop` stops it\n"))
      << session->error();
  EXPECT_TRUE(recordedRuns()) << "the server, in a session of its own, got no interrupt";
  RunResult stop = runner.run({"sandbox", "stop"});
  EXPECT_EQ(stop.err, "Sandbox 'demo' stopped\n");
}

// In an attached start the server's own output appears on the terminal while the tool watches for
// the first answer and reports it on standard error.
TEST_F(SandboxWait, AnAttachedStartSaysOnceWhenTheServerFirstAnswers) {
  serverScript(servingAfter("0.3"));
  auto session = onTerminal({"sandbox", "start", "--wait", "demo"});
  ASSERT_TRUE(session->waitFor("Zolt is starting"));
  ASSERT_TRUE(session->waitForError("Sandbox 'demo' answered after "));
  // Leaves time for a second "answered" line to appear if the tool were to repeat it; the match
  // below covers the whole error text and allows just one.
  std::this_thread::sleep_for(300ms);
  session->send("\x03");  // reaches the server too, which ends
  // Here the interrupt is the normal way to end the sandbox, so the status is 0, unlike the 130 of
  // a detached start whose waiting is cut short.
  EXPECT_EQ(session->wait(), 0);
  EXPECT_TRUE(
      std::regex_match(session->error(), std::regex("Sandbox 'demo' answered after [0-9]+\\.[0-9][0-9]s\n"
                                                    "\nGot interrupt signal, stopping sandbox 'demo'\n\n")))
      << session->error();
}

}  // namespace
}  // namespace kovane::testing
