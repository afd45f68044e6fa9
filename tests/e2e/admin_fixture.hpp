#pragma once

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "fakes/management_server.hpp"
#include "support/binary_runner.hpp"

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

  ManagementServer server;
  BinaryRunner runner;
};

// Standard error without the spinner's frames and their erasures, whose number
// depends on how long a request took; its final text ("\r", the label and
// "...") stays.
inline std::string withoutSpinnerFrames(const std::string& err) {
  static const std::regex frame(R"(\r[^\r\n]*?\.{1,3} (?=\r))");
  static const std::regex erasure(R"(\r *(?=\r))");
  return std::regex_replace(std::regex_replace(err, frame, ""), erasure, "");
}

}  // namespace kovane::testing
