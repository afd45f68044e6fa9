#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "fakes/artifact_server.hpp"
#include "support/binary_runner.hpp"
#include "support/file_text.hpp"
#include "support/folder_entries.hpp"
#include "support/pty_session.hpp"
#include "support/spinner_frames.hpp"

namespace kovane::testing {

// A sandbox command run against a substitute artifact repository on loopback,
// trusted through its test CA.
class SandboxCommandTest : public ::testing::Test {
 protected:
  SandboxCommandTest() {
    runner.setEnv("KOVANE_CLI_ARTIFACTS_URL", repository.url());
    runner.setEnv("CURL_CA_BUNDLE", repository.caFile().string());
  }

  // A terminal session gets its own environment, so what a test sets with runner.setEnv does not
  // reach it.
  std::unique_ptr<PtySession> onTerminal(const std::vector<std::string>& args) {
    PtySession::Environment environment = PtySession::defaultEnvironment(runner.home());
    environment["KOVANE_CLI_ARTIFACTS_URL"] = repository.url();
    environment["CURL_CA_BUNDLE"] = repository.caFile().string();
    return std::make_unique<PtySession>(KOVANE_BINARY, args, environment, runner.home());
  }

  // Writes the data file alone: the sandbox has no home folder, and the distribution it names need
  // not exist.
  void makeSandbox(const std::string& name, const std::string& distro = "linux-sdk-7.0.0") {
    std::filesystem::create_directories(sandboxes / name);
    writeText(sandboxes / name / ".kovane", "distro = \"" + distro + "\"\n");
  }

  static std::vector<std::string> entriesOf(const std::filesystem::path& folder) {
    return testing::entriesOf(folder);
  }

  std::size_t downloadsOf(const std::string& version) const {
    return repository.requestsTo(ArtifactServer::archivePath("linux", version)).size();
  }

  ArtifactServer repository;
  // Must stay above the two paths below, which are built from its home folder when the fixture is
  // constructed.
  BinaryRunner runner;
  std::filesystem::path sandboxes = runner.home() / ".kovane" / "sandboxes";
  std::filesystem::path distros = runner.home() / ".kovane" / "distributions";
};

}  // namespace kovane::testing
