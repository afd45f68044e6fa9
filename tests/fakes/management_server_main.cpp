// kovane-management-server: the tests' substitute management interface, started
// by hand on loopback to try the administration commands without a real server.

#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <sstream>
#include <string>

#include "fakes/management_server.hpp"
#include "kovane/json/timestamp.hpp"
#include "support/stop_signals.hpp"

namespace {

void usage() {
  std::fprintf(stderr,
               "usage: kovane-management-server [--port N] [--info-port N] [--user NAME --password SECRET]\n"
               "                                [--dump-result FILE]\n"
               "Serves a substitute management interface on 127.0.0.1 (default port 4848) and the\n"
               "information endpoint /server (default port 2609). Without --user and --password\n"
               "every set of credentials is accepted. With --dump-result, a dump task finishes at\n"
               "once with the JSON of FILE as its result (for benchmarks).\n");
}

}  // namespace

// Reads the options, starts the two servers and then blocks until a stop signal. It returns 0
// after a normal stop or for --help, 1 when the dump file or a server fails, and 2 for wrong
// usage.
int main(int argc, char** argv) {
  int port = 4848;
  int infoPort = 2609;
  std::string user, password, dumpResult;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    // Takes the argument after the current option and moves i onto it, so the loop doesn't read
    // that text as an option too. When the option comes last, it prints the usage and exits with
    // 2.
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) {
        usage();
        std::exit(2);
      }
      return argv[++i];
    };
    if (arg == "--port") {
      port = std::stoi(value());
    } else if (arg == "--info-port") {
      infoPort = std::stoi(value());
    } else if (arg == "--user") {
      user = value();
    } else if (arg == "--password") {
      password = value();
    } else if (arg == "--dump-result") {
      std::ifstream file(value(), std::ios::binary);
      std::stringstream content;
      content << file.rdbuf();
      // A file that could not be opened leaves its stream failed, which shows here after the copy.
      // value() has moved i, so argv[i] in the message is the file name.
      if (!file) {
        std::fprintf(stderr, "kovane-management-server: cannot read %s\n", argv[i]);
        return 1;
      }
      dumpResult = content.str();
    } else {
      usage();
      return arg == "--help" || arg == "-h" ? 0 : 2;
    }
  }

  // Wait for Ctrl+C or a termination request on this thread; the servers run on their own.
  kovane::testing::StopSignals stop;

  try {
    // Port 0 picks a free port, which the line printed below then shows. A port that cannot be
    // bound throws, and the handler turns that into exit status 1.
    kovane::testing::ManagementServer management(port);
    kovane::testing::ManagementServer information(infoPort);
    kovane::testing::installDemoRoutes(management);
    kovane::testing::installInfoRoute(information);
    // Comes after installDemoRoutes because a later registration replaces an earlier one for the
    // same route. An empty file counts as no option, and the demo routes stay as they are.
    if (!dumpResult.empty()) {
      // A fixed start time, so that the large answer is written only once.
      std::string started = kovane::json::Timestamp::fromTimePoint(std::chrono::system_clock::now()).text();
      management.onTask("POST", "/system/dump", {kovane::testing::TaskStep::finished(dumpResult, started)});
    }
    // One of the two options is enough to switch the check on, with the other one empty: --user
    // ann alone demands the name ann and an empty password on both servers.
    if (!user.empty() || !password.empty()) {
      management.requireAuth(user, password);
      information.requireAuth(user, password);
    }
    std::printf("Management interface on %s (KOVANE_CLI_REMOTE_URL), information endpoint on %s/server\n",
                management.url().c_str(), information.url().c_str());
    stop.wait();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "kovane-management-server: %s\n", error.what());
    return 1;
  }
  return 0;
}
