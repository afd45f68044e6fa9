/*
 * Runs `sandbox up` on a table of starting distros and requested versions, and checks the exit
 * status, the message and the data file left on disk. The fixture registers both versions with the
 * repository before the test body starts. Each row then sets up the sandbox, runs the command and
 * reads the file back.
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
    std::string distro;  // in the data file afterwards
  };
  // Versions are compared without their prefix. An equal version is rewritten and reported as an
  // upgrade, while an older one exits 0 and leaves the file alone. A distro that cannot be parsed
  // exits 1, also unchanged.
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
    makeSandbox("box", c.from);
    RunResult result = runner.run({"sandbox", "up", "box", "--version", c.to});
    EXPECT_EQ(result.status, c.status) << c.from << " to " << c.to;
    EXPECT_EQ(withoutSpinnerFrames(result.err), "\rLoading..." + c.message);
    EXPECT_EQ(readText(sandboxes / "box/.kovane"), "distro = \"" + c.distro + "\"\n");
  }
  EXPECT_EQ(entriesOf(distros), std::vector<std::string>{});  // nothing is downloaded
}

}  // namespace
}  // namespace kovane::testing
