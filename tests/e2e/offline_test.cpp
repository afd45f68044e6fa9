/*
 * Runs the command with offline mode on and compares its messages, its exit status and what it
 * leaves on disk with what the saved version list and the cached archives allow. The fixture
 * publishes two linux versions, and each test also looks at the repository's request count, since
 * a run that works but asks the network would still be wrong. An online run must come first
 * wherever a test wants something in the cache; a local archive needs neither the cache nor a
 * version list.
 */
#include <utime.h>

#include <gtest/gtest.h>

#include <ctime>

#include "fakes/fake_distribution.hpp"
#include "sandbox_fixture.hpp"

namespace kovane::testing {
namespace {

namespace fs = std::filesystem;

const std::string longName = "kovane-zolt-linux-sdk-7.0.0";

// Offline mode against a repository that must hear nothing while it is on.
class Offline : public SandboxCommandTest {
 protected:
  Offline() {
    repository.setVersions({"7.0.0", "7.0.1"});
    repository.addDistribution("linux", "7.0.0");
    repository.addDistribution("linux", "7.0.1");
  }
  fs::path cache() const { return runner.home() / ".cache/kovane"; }
  // The variable is set for this one run and taken away again, so a test can mix online and
  // offline runs on the same home.
  RunResult offline(const std::vector<std::string>& args) {
    runner.setEnv("KOVANE_CLI_OFFLINE", "1");
    RunResult result = runner.run(args);
    runner.setEnv("KOVANE_CLI_OFFLINE", std::nullopt);
    return result;
  }
};

TEST_F(Offline, TheSavedVersionListAndTheCacheServeACreate) {
  ASSERT_EQ(runner.run({"sandbox", "create", "online", "-v", "7.0.0"}).status, 0);
  EXPECT_EQ(readText(cache() / "versions-linux"), "7.0.0\n7.0.1\n");
  // With the unpacked distro gone the next create has to install it again, and only the cached zip
  // can serve that.
  fs::remove_all(distros / longName);
  // Saved three hours ago.
  const std::time_t then = std::time(nullptr) - 3 * 3600 - 30;
  // The 30 seconds beyond three hours keep the age inside the fourth hour however long the test
  // takes to get here, so the message says 3 hours.
  struct utimbuf times {
    then, then
  };
  ASSERT_EQ(::utime((cache() / "versions-linux").c_str(), &times), 0);
  // The online create has already made requests, so the offline runs are measured against this
  // count and not against zero.
  const std::size_t before = repository.requests().size();

  RunResult result = offline({"sandbox", "create", "train", "-v", "7.0.0"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err,
            "Offline: the version list saved 3 hours ago\nUsing the cached archive " +
                (cache() / "distributions" / (longName + ".zip")).string() +
                "\nUnzipping distro...Done\n\nSandbox 'train' created with distro 'linux-sdk-7.0.0'.\n");
  // A listed version the cache does not hold cannot come.
  RunResult missing = offline({"sandbox", "create", "newer", "-v", "7.0.1"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err,
            "Offline: the version list saved 3 hours ago\nCould not install distro '7.0.1': the cache "
            "holds no archive of it: offline mode is on (KOVANE_CLI_OFFLINE)\n");
  EXPECT_EQ(entriesOf(sandboxes), (std::vector<std::string>{"online", "train"}));
  EXPECT_EQ(repository.requests().size(), before) << "nothing is asked of the network";
}

TEST_F(Offline, WithoutASavedVersionListOnlyALocalArchiveInstalls) {
  RunResult refused = offline({"sandbox", "create", "train", "-v", "7.0.0"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(
      refused.err,
      "Could not load the distribution versions: the cache keeps no version list from an earlier search: "
      "offline mode is on (KOVANE_CLI_OFFLINE)\n");
  EXPECT_EQ(entriesOf(sandboxes), std::vector<std::string>{});

  // The archive lies outside the cache, so this install can succeed while the cache is still
  // without a version list.
  const fs::path file = runner.home() / (longName + ".zip");
  writeText(file, fakeDistributionArchive("linux", "7.0.0"));
  RunResult installed = offline({"sandbox", "create", "train", "--distro-file", file.string()});
  EXPECT_EQ(installed.status, 0) << installed.err;
  EXPECT_TRUE(fs::exists(sandboxes / "train/home/config/zolt.properties"));
  EXPECT_EQ(repository.requests().size(), 0u);
}

TEST_F(Offline, WithTheCacheOffNoDistributionCanCome) {
  runner.setEnv("KOVANE_CLI_CACHE_DIR", "");
  // The sandbox names a distro that is not installed, so start has to install one first and ends
  // there.
  makeSandbox("demo", "linux-sdk-7.0.0");
  RunResult result = offline({"sandbox", "start", "demo"});
  EXPECT_EQ(result.status, 1);
  EXPECT_TRUE(result.err.ends_with(
      "Could not install distro '7.0.0': the cache is off: offline mode is on (KOVANE_CLI_OFFLINE)\n"))
      << result.err;
  EXPECT_EQ(repository.requests().size(), 0u);
}

}  // namespace
}  // namespace kovane::testing
