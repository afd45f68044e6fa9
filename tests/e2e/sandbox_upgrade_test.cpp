/*
 * Runs `sandbox up` on sandboxes written straight to disk and checks the exit status, the message
 * and the distro line of the sandbox's data file. The fixture supplies two versions to move
 * between; one test covers the version rules, and the others cover the backup that can precede an
 * upgrade. Backups are checked by restoring them under another name, and by the absence of the
 * backups directory where none is due.
 */
#include <gtest/gtest.h>

#include "sandbox_fixture.hpp"

namespace kovane::testing {
namespace {

namespace fs = std::filesystem;

class SandboxUpgrade : public SandboxCommandTest {
 protected:
  SandboxUpgrade() {
    repository.setVersions({"7.0.0", "7.1.0"});
    repository.addDistribution("linux", "7.0.0");
    repository.addDistribution("linux", "7.1.0");
  }
};

TEST_F(SandboxUpgrade, UpgradeRewritesTheDistributionAndRefusesADowngrade) {
  struct Case {
    std::string from;
    std::string to;
    int status;
    std::string message;
    // Where the command changes nothing, this is the same value as `from`.
    std::string distro;  // in the data file afterwards
  };
  // Asking for the version already in use counts as an upgrade and reports success. A lower
  // version is turned down with a message, yet also ends with 0; only a distro that can't be
  // parsed gives 1. "windows-7.0.0" is such a one, although it ends in a version number.
  const Case cases[] = {
      {"linux-sdk-7.0.0", "7.1.0", 0, "Sandbox 'box' distro upgraded to 'linux-sdk-7.1.0'.\n",
       "linux-sdk-7.1.0"},
      {"linux-sdk-7.0.0", "7.0.0", 0, "Sandbox 'box' distro upgraded to 'linux-sdk-7.0.0'.\n",
       "linux-sdk-7.0.0"},
      {"linux-sdk-7.1.0", "7.0.0", 0, "Sandbox 'box' already has newer distro version: linux-sdk-7.1.0\n",
       "linux-sdk-7.1.0"},
      {"", "7.0.0", 1, "Could not parse sandbox distro version from:  Invalid Semantic Version\n", ""},
      {"windows-7.0.0", "7.0.0", 1,
       "Could not parse sandbox distro version from: windows-7.0.0 Invalid Semantic Version\n",
       "windows-7.0.0"},
  };
  for (const auto& c : cases) {
    // Each round reuses the name "box" with its own starting distro, so no round depends on the
    // result of the one before.
    makeSandbox("box", c.from);
    RunResult result = runner.run({"sandbox", "up", "box", "--version", c.to});
    EXPECT_EQ(result.status, c.status) << c.from << " to " << c.to;
    EXPECT_EQ(withoutSpinnerFrames(result.err), "\rLoading..." + c.message);
    EXPECT_EQ(readText(sandboxes / "box/.kovane"), "distro = \"" + c.distro + "\"\n");
  }
  // Checked once after all rounds: an upgrade rewrites the name in the data file and leaves the
  // distributions directory empty.
  EXPECT_EQ(entriesOf(distros), std::vector<std::string>{});  // nothing is downloaded
}

}  // namespace
}  // namespace kovane::testing

namespace kovane::testing {
namespace {

TEST_F(SandboxUpgrade, ABackupBeforeTheUpgradeKeepsTheSandboxAsItWas) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    // True where the environment variable, and not the flag, asks for the backup.
    bool byVariable;
  };
  const Case cases[] = {
      {"--backup", {"sandbox", "up", "box", "--version", "7.1.0", "--backup"}, false},
      {"KOVANE_CLI_BACKUP_BEFORE_UPGRADE", {"sandbox", "up", "box", "--version", "7.1.0"}, true},
  };
  const fs::path backups = runner.home() / ".kovane/backups";
  for (const Case& c : cases) {
    // Both directories go before each round. A backup left from the first round would make the
    // count below 2, and the sandbox restored as "before" would still be there.
    fs::remove_all(sandboxes);
    fs::remove_all(backups);
    makeSandbox("box", "linux-sdk-7.0.0");
    fs::create_directories(sandboxes / "box/home");
    writeText(sandboxes / "box/home/content.txt", "weeks of work\n");
    // `nullopt` leaves the variable out, so that in the first round the flag alone has to bring
    // about the backup.
    runner.setEnv("KOVANE_CLI_BACKUP_BEFORE_UPGRADE",
                  c.byVariable ? std::optional<std::string>("1") : std::nullopt);
    RunResult result = runner.run(c.args);
    ASSERT_EQ(result.status, 0) << c.what << result.err;
    // The backup's file name isn't known beforehand: it is read from the directory, then expected
    // in the message and handed to `restore`.
    std::vector<std::string> written = entriesOf(backups);
    ASSERT_EQ(written.size(), 1u) << c.what;
    EXPECT_TRUE(withoutSpinnerFrames(result.err)
                    .ends_with("Sandbox 'box' distro upgraded to 'linux-sdk-7.1.0'; its backup is '" +
                               (backups / written[0]).string() + "'.\n"))
        << c.what << result.err;
    EXPECT_EQ(readText(sandboxes / "box/.kovane"), "distro = \"linux-sdk-7.1.0\"\n") << c.what;

    // The backup holds the sandbox before the upgrade.
    RunResult restored = runner.run({"sandbox", "restore", (backups / written[0]).string(), "before"});
    ASSERT_EQ(restored.status, 0) << c.what << restored.err;
    EXPECT_EQ(readText(sandboxes / "before/.kovane"), "distro = \"linux-sdk-7.0.0\"\n") << c.what;
    EXPECT_EQ(readText(sandboxes / "before/home/content.txt"), "weeks of work\n") << c.what;
  }
}

TEST_F(SandboxUpgrade, NoBackupIsWrittenWhereTheUpgradeChangesNothingOrIsRefused) {
  const fs::path backups = runner.home() / ".kovane/backups";
  // A refused downgrade changes nothing, so it needs no copy.
  makeSandbox("box", "linux-sdk-7.1.0");
  RunResult downgrade = runner.run({"sandbox", "up", "box", "--version", "7.0.0", "--backup"});
  EXPECT_EQ(downgrade.status, 0);
  EXPECT_TRUE(withoutSpinnerFrames(downgrade.err)
                  .ends_with("Sandbox 'box' already has newer distro version: linux-sdk-7.1.0\n"));
  // Not even the directory is created, so the versions are compared before any backup is begun.
  EXPECT_FALSE(fs::exists(backups));

  // A running sandbox would give an inconsistent copy: refused before anything changes.
  makeSandbox("box", "linux-sdk-7.0.0");
  // No server is started; this record alone makes "box" count as running. The distro was set back
  // to 7.0.0 first, so 7.1.0 would be a real upgrade and the running state is the one reason to
  // refuse.
  writeText(sandboxes / ".kovane", "running = \"box\"\nPID = 1\n");
  RunResult running = runner.run({"sandbox", "up", "box", "--version", "7.1.0", "--backup"});
  EXPECT_EQ(running.status, 1);
  EXPECT_TRUE(withoutSpinnerFrames(running.err)
                  .ends_with("Sandbox 'box' is running: stop it before an upgrade with a backup\n"))
      << running.err;
  EXPECT_EQ(readText(sandboxes / "box/.kovane"), "distro = \"linux-sdk-7.0.0\"\n");
  EXPECT_FALSE(fs::exists(backups));
}

}  // namespace
}  // namespace kovane::testing
