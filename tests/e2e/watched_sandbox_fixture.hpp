#pragma once

// A sandbox whose start script a test writes, run by the tool in a network
// namespace of the test's own, so that port 8080, which a start tests, and
// 2609 and 4848, which its server serves, are the test's alone.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "kovane/platform/proc_stat_linux.hpp"
#include "support/binary_runner.hpp"
#include "support/eventually.hpp"
#include "support/file_text.hpp"
#include "support/loopback_namespace.hpp"
#include "support/pty_session.hpp"

namespace kovane::testing {

class WatchedSandbox : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!network.available()) GTEST_SKIP() << network.why();
    runner.runInside(network.command());
    std::filesystem::create_directories(sandboxes / "demo" / "home");
    writeText(sandboxes / "demo" / ".kovane", "distro = \"linux-sdk-7.0.0\"\n");
    std::filesystem::create_directories(distro / "bin");
    std::filesystem::create_directories(distro / "jdk");
    runner.setEnv("KOVANE_CLI_STOP_TIMEOUT", "5");
  }
  void TearDown() override {
    // Whatever a test left running is ended, through the record it left.
    if (network.available()) runner.run({"sandbox", "stop"});
  }

  std::unique_ptr<PtySession> onTerminal(const std::vector<std::string>& args) {
    std::vector<std::string> words = network.command();
    std::string program = words.front();
    words.erase(words.begin());
    words.push_back(KOVANE_BINARY);
    words.insert(words.end(), args.begin(), args.end());
    return std::make_unique<PtySession>(program, words, PtySession::defaultEnvironment(runner.home()),
                                        runner.home());
  }

  // The distribution's start script: `body` after the line that enters the server home.
  void serverScript(const std::string& body) {
    writeText(script(), "#!/bin/sh\ncd \"${1#-Dzolt.home=}\"\n" + body);
    ::chmod(script().c_str(), 0755);
  }
  // A script that prints a line and serves the information endpoint after `delay`.
  static std::string servingAfter(const std::string& delay) {
    return "echo 'Zolt is starting'\nsleep " + delay +
           "\nexec '" KOVANE_MANAGEMENT_SERVER "' --port 0 --info-port 2609\n";
  }
  // A script that serves both ports, the management interface's and the information endpoint's.
  static std::string serving() {
    return "exec '" KOVANE_MANAGEMENT_SERVER "' --port 4848 --info-port 2609\n";
  }
  // A record, with a kept identity, of a start that has ended: a process that ran and was reaped.
  void recordEndedStart(const std::string& name = "demo") {
    pid_t child = ::fork();
    if (child == 0) {
      ::pause();
      ::_exit(0);
    }
    auto stat = platform::readProcStat(child);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ASSERT_TRUE(stat.has_value());
    writeText(sandboxes / ".kovane", "running = \"" + name + "\"\nPID = " + std::to_string(child) + "\n");
    writeText(runner.home() / ".kovane" / "running-process",
              "PID = " + std::to_string(child) + "\nstarted = \"" + platform::bootId() + "/" +
                  std::to_string(stat->startTime) + "\"\ngroup = 1\n");
  }
  std::filesystem::path script() const { return distro / "bin" / "server.sh"; }
  std::string record() const { return readText(sandboxes / ".kovane"); }
  std::filesystem::path consoleLog() const { return sandboxes / "demo" / "logs" / "console.log"; }
  // Once the tool has taken Ctrl+C for itself (its standard error, a pipe, shows nothing until it ends).
  static bool catchesInterrupt(pid_t tool) {
    return eventually([&] {
      std::string status = readText("/proc/" + std::to_string(tool) + "/status");
      std::size_t at = status.find("SigCgt:\t");
      return at != std::string::npos &&
             (std::stoull(status.substr(at + 8, 16), nullptr, 16) & (1u << (SIGINT - 1))) != 0;
    });
  }
  // The process that the record names, while it runs.
  bool recordedRuns() const {
    std::string text = record();
    std::size_t at = text.find("PID = ");
    if (at == std::string::npos) return false;
    auto stat = platform::readProcStat(std::stoi(text.substr(at + 6)));
    return stat && stat->state != 'Z';
  }

  LoopbackNamespace network;
  BinaryRunner runner;
  std::filesystem::path sandboxes = runner.home() / ".kovane" / "sandboxes";
  std::filesystem::path distro = runner.home() / ".kovane" / "distributions" / "kovane-zolt-linux-sdk-7.0.0";
};

}  // namespace kovane::testing
