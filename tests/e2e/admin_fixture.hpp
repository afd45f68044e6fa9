#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fakes/management_server.hpp"
#include "support/binary_runner.hpp"
#include "support/pty_session.hpp"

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

// Standard error without the spinner's frames ("\r", the label, dots and a
// blank) and their erasures ("\r" and blanks), whose number depends on how long
// a request took; its final text ("\r", the label and "...") stays.
inline std::string withoutSpinnerFrames(const std::string& err) {
  std::string kept;
  std::size_t at = 0;
  while (at < err.size()) {
    if (err[at] == '\r') {
      std::size_t end = err.find_first_of("\r\n", at + 1);
      if (end != std::string::npos && err[end] == '\r') {
        std::string_view drawn(err.data() + at + 1, end - at - 1);
        if (drawn.find_first_not_of(' ') == std::string_view::npos || drawn.ends_with(". ")) {
          at = end;
          continue;
        }
      }
    }
    kept += err[at++];
  }
  return kept;
}

}  // namespace kovane::testing
