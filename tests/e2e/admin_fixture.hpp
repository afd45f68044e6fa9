#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fakes/management_server.hpp"
#include "support/binary_runner.hpp"
#include "support/pty_session.hpp"
#include "support/spinner_frames.hpp"

namespace kovane::testing {

// An administration command run against a substitute management server that
// accepts only admin:secret, the credentials the environment gives.
class AdminCommandTest : public ::testing::Test {
 protected:
  AdminCommandTest() {
    server.requireAuth("admin", "secret");
    runner.setEnv("KOVANE_CLI_REMOTE_URL", server.url());
    runner.setEnv("KOVANE_CLI_REMOTE_USER", "admin");
    runner.setEnv("KOVANE_CLI_REMOTE_PASS", "secret");
  }

  // The body of the one request sent to `path`.
  std::string bodySentTo(const std::string& path) const {
    auto requests = server.requestsTo(path);
    EXPECT_EQ(requests.size(), 1u) << path;
    return requests.empty() ? std::string{} : requests.front().body;
  }

  // The command on a terminal, addressing the server, with the environment's
  // credentials only when `withCredentials`, and with the `extra` variables.
  std::unique_ptr<PtySession> onTerminal(const std::vector<std::string>& args, bool withCredentials = true,
                                         const PtySession::Environment& extra = {}) {
    PtySession::Environment environment = PtySession::defaultEnvironment(runner.home());
    for (const auto& [name, value] : extra) environment[name] = value;
    environment["KOVANE_CLI_REMOTE_URL"] = server.url();
    if (withCredentials) {
      environment["KOVANE_CLI_REMOTE_USER"] = "admin";
      environment["KOVANE_CLI_REMOTE_PASS"] = "secret";
    }
    return std::make_unique<PtySession>(KOVANE_BINARY, args, environment, runner.home());
  }

  ManagementServer server;
  BinaryRunner runner;
};

}  // namespace kovane::testing
