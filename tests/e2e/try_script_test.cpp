// scripts/try as a newcomer runs it, on a terminal, with this build's tool and
// substitute servers (--build-dir, so that nothing is built again): each step
// shown and run, and nothing left behind, no process and no folder, whether
// the steps succeed, one fails or the run is interrupted. Its server takes the
// tool's fixed ports, so each run takes its turn on them.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "kovane/platform/unique_fd.hpp"
#include "support/file_text.hpp"
#include "support/loopback.hpp"
#include "support/port_turn.hpp"
#include "support/pty_session.hpp"
#include "support/temp_dir.hpp"

namespace kovane::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Lines = std::vector<std::string>;

const std::string createStep = "$ kovane sandbox create demo --version 7.0.0";
const std::string startStep = "$ kovane sandbox start -d --wait demo";
const std::string infoStep = "$ kovane system info";
const std::string dumpStep = "$ kovane dump create -d first";
const std::string listStep = "$ kovane sandbox list";
const std::string stopStep = "$ kovane sandbox stop";

class TryScript : public ::testing::Test {
 protected:
  // Runs the script from a shell that, like a user's, outlives it on the
  // terminal: what the script leaves behind gets no hang-up when it ends.
  void run(const std::vector<std::string>& options) {
    std::vector<std::string> args = {"-c", "trap : INT; \"$0\" \"$@\"; echo \"[status $?]\"; exec sleep 600",
                                     KOVANE_SOURCE_DIR "/scripts/try", "--build-dir", KOVANE_BUILD_DIR};
    args.insert(args.end(), options.begin(), options.end());
    PtySession::Environment environment = PtySession::defaultEnvironment(home.path());
    // Everything the script makes goes below this folder, and every process it
    // starts carries it in its environment.
    environment["TMPDIR"] = temporary.path();
    environment["NO_COLOR"] = "1";
    session = std::make_unique<PtySession>("/bin/bash", args, environment, home.path(), 120, 40);
  }

  // The script's exit status, once it has ended; -1 when it runs too long.
  int finish() {
    if (!session->waitFor("[status ", 120s) || !session->waitFor("]", 1s)) return -1;
    std::smatch found;
    std::string text = session->output();
    std::regex_search(text, found, std::regex("\\[status ([0-9]+)\\]\r\n$"));
    return found.empty() ? -1 : std::stoi(found[1]);
  }

  // The terminal's text with "\r\n" as "\n", and each progress bar that a step
  // drew, all its frames, as "<bar>".
  std::string scriptOutput() const {
    std::string text = std::regex_replace(session->output(), std::regex("\r\n"), "\n");
    text = std::regex_replace(text, std::regex("\\[status [0-9]+\\]\n$"), "");
    return std::regex_replace(
        text, std::regex("(\r(Downloading distro|Creating dump) \\[[=>-]*\\] +[0-9.]+%)+"), "<bar>");
  }

  // The folder the script worked in, as it said.
  std::string folder() const {
    std::smatch found;
    std::string text = scriptOutput();
    if (!std::regex_search(text, found, std::regex("Trying Kovane CLI in (\\S+), with"))) return "<none>";
    return found[1];
  }

  // The script's output with what differs from run to run named: <folder>, the
  // repository's <url> and <authority> (made in the folder) and this <build>.
  std::string normalOutput() const {
    std::string text = scriptOutput();
    const std::string at = folder();
    for (std::size_t found; (found = text.find(at)) != std::string::npos;)
      text.replace(found, at.size(), "<folder>");
    text = std::regex_replace(text, std::regex("https://127\\.0\\.0\\.1:[0-9]+"), "<url>");
    text = std::regex_replace(text, std::regex("<folder>/kovane-test-[^/]+/authority\\.pem"), "<authority>");
    const std::string build = KOVANE_BUILD_DIR;
    for (std::size_t found; (found = text.find(build)) != std::string::npos;)
      text.replace(found, build.size(), "<build>");
    return text;
  }

  // Each text, in this order, in what the script's steps wrote on standard error.
  ::testing::AssertionResult saidInOrder(const Lines& parts) const {
    std::size_t from = 0;
    for (const std::string& part : parts) {
      std::size_t found = session->error().find(part, from);
      if (found == std::string::npos) return ::testing::AssertionFailure() << "missing: " << part;
      from = found + part.size();
    }
    return ::testing::AssertionSuccess();
  }

  // Every process that carries the temporary folder in its environment.
  std::vector<pid_t> processesLeft() const {
    std::vector<pid_t> left;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/proc", error)) {
      std::string name = entry.path().filename();
      if (name.find_first_not_of("0123456789") != std::string::npos) continue;
      pid_t pid = std::stoi(name);
      if (pid == ::getpid() || pid == session->pid()) continue;  // the test and its shell
      if (readText(entry.path() / "environ").find(temporary.path().string()) != std::string::npos)
        left.push_back(pid);
    }
    return left;
  }

  // What the temporary folder holds, but the lock files of the script's turns.
  Lines filesLeft() const {
    Lines names;
    for (const auto& entry : fs::directory_iterator(temporary.path())) {
      std::string name = entry.path().filename();
      if (!std::regex_match(name, std::regex("kovane-e2e-port-[0-9]+\\.lock"))) names.push_back(name);
    }
    return names;
  }

  // A failed run leaves everything it found in the failure message.
  std::string context() const { return "terminal:\n" + session->output() + "\nerror:\n" + session->error(); }

  // In ascending order, as the script takes them.
  PortTurn infoTurn{2609}, managementTurn{4848}, serverTurn{8080};
  TempDir temporary, home;
  std::unique_ptr<PtySession> session;
};

// A socket listening on `port` of 127.0.0.1; none when the port is taken.
platform::UniqueFd listenOn(int port) {
  platform::UniqueFd socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  int reuse = 1;
  ::setsockopt(socket.get(), SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
  sockaddr_in address = loopbackAddress(port);
  if (!socket || ::bind(socket.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(socket.get(), 1) != 0)
    return platform::UniqueFd();
  return socket;
}

const std::string opening =
    "Trying Kovane CLI in <folder>, with a home folder of its own.\n"
    "The substitute artifact repository answers on <url>.\n"
    "\n"
    "$ export PATH=<build>:$PATH HOME=<folder>/home\n"
    "$ export KOVANE_CLI_ARTIFACTS_URL=<url> CURL_CA_BUNDLE=<authority>\n"
    "$ export KOVANE_CLI_REMOTE_USER=demo KOVANE_CLI_REMOTE_PASS=demo\n";
const std::string removed = "Stopped the substitute artifact repository and removed <folder>.\n";

TEST_F(TryScript, RunsEveryStepAsShownAndLeavesNothingBehindUnlessKept) {
  for (bool keep : {false, true}) {
    SCOPED_TRACE(keep ? "--keep" : "without --keep");
    run(keep ? Lines{"--keep"} : Lines{});
    ASSERT_EQ(finish(), 0) << context();
    const std::string at = folder();
    ASSERT_TRUE(at.starts_with(temporary.path().string() + "/kovane-try.")) << context();
    EXPECT_EQ(normalOutput(),
              opening + "\n" + createStep + "\n<bar>\n\n" + startStep + "\n\n" + infoStep + "\n\n" +
                  dumpStep + "\n<bar>\n\n" + listStep + "\n\n" + stopStep + "\n\nAll 6 steps succeeded.\n" +
                  (keep ? "\n"
                          "Kept <folder> (the tool's files are in home/.kovane there). To go on by hand:\n"
                          "  export PATH=<build>:$PATH HOME=<folder>/home\n"
                          "  export KOVANE_CLI_REMOTE_USER=demo KOVANE_CLI_REMOTE_PASS=demo\n"
                          "  kovane sandbox start -d demo\n"
                          "The substitute artifact repository is stopped; the README says how to start it by "
                          "hand.\n"
                        : removed))
        << context();
    EXPECT_TRUE(saidInOrder({"Sandbox 'demo' created with distro 'linux-sdk-7.0.0'.\n",
                             "Started sandbox 'demo' in detached mode.", "Sandbox 'demo' answered after ",
                             "    \"Installation\": \"demo\",\n", "Dumped 2 repositories in ",
                             "* demo ( linux-sdk-7.0.0 )\n", "Sandbox 'demo' stopped\n"}))
        << context();
    EXPECT_EQ(session->error().find("scripts/try"), std::string::npos) << context();
    EXPECT_EQ(processesLeft(), std::vector<pid_t>{}) << context();
    if (keep) {
      EXPECT_EQ(filesLeft(), Lines{fs::path(at).filename()});
      EXPECT_EQ(readText(fs::path(at) / "home/.kovane/sandboxes/demo/.kovane"),
                "distro = \"linux-sdk-7.0.0\"\n");
      fs::remove_all(at);
    } else {
      EXPECT_EQ(filesLeft(), Lines{}) << context();
    }
  }
}

TEST_F(TryScript, AFailedStepIsNamedAndWhatItStartedIsStopped) {
  struct Case {
    std::string fault;
    std::string steps;  // the steps shown, with the stop of the clean-up
    Lines said;         // on standard error, in this order
  };
  const Case cases[] = {
      {"7.0.0=not-found",
       createStep + "\n" + removed,
       {"Could not load distro '7.0.0' from remote server: 404 Not Found\n"
        "scripts/try: step 1 of 6 failed (exit status 1): kovane sandbox create demo --version 7.0.0; "
        "its output is above\n"}},
      // The server runs when its first request fails: the clean-up stops it.
      {"7.0.0=refusing-server",
       createStep + "\n<bar>\n\n" + startStep + "\n\n" + infoStep + "\n\n" + stopStep + "\n" + removed,
       {"Started sandbox 'demo' in detached mode.", "Sandbox 'demo' answered after ",
        "scripts/try: step 3 of 6 failed (exit status 1): kovane system info; its output is above\n",
        "Sandbox 'demo' stopped\n"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    run({"--", "--fault", c.fault});
    EXPECT_EQ(finish(), 1) << context();
    EXPECT_EQ(normalOutput(), opening + "\n" + c.steps) << context();
    EXPECT_TRUE(saidInOrder(c.said)) << context();
    EXPECT_TRUE(session->error().ends_with(c.said.back())) << context();
    EXPECT_EQ(processesLeft(), std::vector<pid_t>{}) << context();
    EXPECT_EQ(filesLeft(), Lines{}) << context();
  }
}

TEST_F(TryScript, CtrlCStopsWhatWasStartedRemovesTheFolderAndEndsAsInterrupted) {
  struct Case {
    Lines options;
    std::string during;  // the step interrupted
    std::string drawn;   // what it draws on the terminal once it runs
    // The steps shown, with the stop of the clean-up. The terminal echoes the
    // Ctrl+C; the line end before the script's message is on standard error.
    std::string steps;
    Lines said;
  };
  const Case cases[] = {
      // Before the sandbox starts, while the distribution trickles in.
      {{"--", "--fault", "7.0.0=trickle", "--trickle-pause", "1000"},
       createStep,
       "Downloading distro ",
       createStep + "\n<bar>^C" + removed,
       {"scripts/try: interrupted during step 1 of 6 (kovane sandbox create demo --version 7.0.0)\n"}},
      // While the sandbox's server runs and makes a dump.
      {{},
       dumpStep,
       "Creating dump ",
       createStep + "\n<bar>\n\n" + startStep + "\n\n" + infoStep + "\n\n" + dumpStep + "\n<bar>^C\n" +
           stopStep + "\n" + removed,
       {"scripts/try: interrupted during step 4 of 6 (kovane dump create -d first)\n",
        "Sandbox 'demo' stopped\n"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.during);
    run(c.options);
    ASSERT_TRUE(session->waitFor(c.during, 60s)) << context();
    ASSERT_TRUE(session->waitFor(c.drawn, 60s)) << context();
    session->send("\x03");
    EXPECT_EQ(finish(), 128 + SIGINT) << context();
    EXPECT_EQ(normalOutput(), opening + "\n" + c.steps) << context();
    EXPECT_TRUE(saidInOrder(c.said)) << context();
    EXPECT_EQ(processesLeft(), std::vector<pid_t>{}) << context();
    EXPECT_EQ(filesLeft(), Lines{}) << context();
  }
}

TEST_F(TryScript, AnotherProgramOnTheServersPortsStopsItBeforeAnythingStarts) {
  for (int port : {4848, 2609, 8080}) {
    SCOPED_TRACE(port);
    platform::UniqueFd taken = listenOn(port);
    ASSERT_TRUE(taken) << "port " << port << " is in use by another program";
    run({});
    EXPECT_EQ(finish(), 1) << context();
    EXPECT_EQ(scriptOutput(), "") << context();
    EXPECT_EQ(session->error(),
              "scripts/try: port " + std::to_string(port) +
                  " of this machine is in use (127.0.0.1); the demo's server needs ports 4848, "
                  "2609 and 8080\n");
    EXPECT_EQ(filesLeft(), Lines{});
  }
}

}  // namespace
}  // namespace kovane::testing
