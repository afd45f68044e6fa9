// kovane-market-server: the tests' substitute marketplace, started by hand on
// loopback to try `project create` without the real catalogue.

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "fakes/market_routes.hpp"
#include "support/stop_signals.hpp"

namespace {

void usage() {
  std::fprintf(stderr,
               "usage: kovane-market-server [--port N] [--starter NAME=GIT_URL[#COMMIT]]...\n"
               "Serves a substitute marketplace catalogue on 127.0.0.1 (default: a free port) at\n"
               "/api/graphql. Each --starter adds a starter with one version 1.0.0 supporting\n"
               "server 7.0.0, whose commit is COMMIT (none when left out).\n");
}

}  // namespace

// Builds the starter list from the options, then serves it until a stop signal arrives. Returns 0
// after a normal stop or --help, 2 for wrong usage and 1 when the server cannot start.
int main(int argc, char** argv) {
  int port = 0;
  std::vector<kovane::testing::FakeStarter> starters;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    // An option given last, without a value, falls through to the usage text and status 2.
    if ((arg == "--port" || arg == "--starter") && i + 1 < argc) {
      std::string value = argv[++i];
      if (arg == "--port") {
        port = std::stoi(value);
        continue;
      }
      // The first '=' ends the name, so the URL may contain more of them.
      std::size_t equals = value.find('=');
      if (equals == std::string::npos) {
        usage();
        return 2;
      }
      std::string url = value.substr(equals + 1), commit;
      // The last '#' starts the commit: "Blog=repo.git#abc" gives the name "Blog", the URL
      // "repo.git" and the commit "abc". Without a '#' the commit stays empty and is served as an
      // empty gitTag.
      if (std::size_t hash = url.rfind('#'); hash != std::string::npos) {
        commit = url.substr(hash + 1);
        url.resize(hash);
      }
      starters.push_back({value.substr(0, equals), url, {{"1.0.0", {"7.0.0"}, commit}}});
    } else {
      usage();
      return arg == "--help" || arg == "-h" ? 0 : 2;
    }
  }

  // Wait for Ctrl+C or a termination request on this thread; the servers run on their own.
  kovane::testing::StopSignals stop;

  try {
    kovane::testing::ManagementServer server(port);
    // The starters are turned into the reply here, so the list must be complete by now.
    kovane::testing::installMarketRoute(server, starters);
    std::printf("Marketplace catalogue on %s (KOVANE_CLI_MARKET_URL)\n",
                kovane::testing::marketUrl(server).c_str());
    stop.wait();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "kovane-market-server: %s\n", error.what());
    return 1;
  }
  return 0;
}
