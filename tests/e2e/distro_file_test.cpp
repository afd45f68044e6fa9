#include <gtest/gtest.h>

#include "fakes/fake_distribution.hpp"
#include "sandbox_fixture.hpp"
#include "support/zip_builder.hpp"

namespace kovane::testing {
namespace {

namespace fs = std::filesystem;

const std::string longName = "kovane-zolt-linux-sdk-7.0.0";

// Installs from a local archive: the repository is there only to show that nothing is asked of it.
class DistroFile : public SandboxCommandTest {
 protected:
  DistroFile() {
    archive = fakeDistributionArchive("linux", "7.0.0");
    repository.setVersions({"7.0.0"});
    fs::create_directories(downloads);
  }
  fs::path write(const std::string& name, const std::string& bytes) {
    writeText(downloads / name, bytes);
    return downloads / name;
  }
  fs::path cacheFolder() const { return runner.home() / ".cache/kovane/distributions"; }

  std::string archive;
  fs::path downloads = runner.home() / "Downloads";
};

TEST_F(DistroFile, AWellNamedArchiveIsInstalledAndKeptWithNoRequest) {
  const fs::path file = write(longName + ".zip", archive);
  // Relative to the current folder, as a user types it.
  runner.setWorkingDir(downloads);
  RunResult result = runner.run({"sandbox", "create", "demo", "--distro-file", longName + ".zip"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err,
            "Installing distro from " + file.string() +
                "\nUnzipping distro...Done\n\nSandbox 'demo' created with distro 'linux-sdk-7.0.0'.\n");
  EXPECT_EQ(repository.requests().size(), 0u);
  EXPECT_EQ(readText(sandboxes / "demo/home/config/zolt.properties"), "zolt.http.port=8080\n");
  EXPECT_EQ(readText(cacheFolder() / (longName + ".zip")), archive);
  EXPECT_NE(
      readText(cacheFolder() / (longName + ".zip.record")).find("\nsource file://" + file.string() + "\n"),
      std::string::npos);
  EXPECT_EQ(readText(file), archive) << "the user's file stays as it was";

  // Then the cache serves the next install of that version.
  fs::remove_all(distros / longName);
  RunResult again = runner.run({"sandbox", "create", "again", "-v", "7.0.0"});
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_NE(again.err.find("Using the cached archive "), std::string::npos) << again.err;
  EXPECT_EQ(downloadsOf("7.0.0"), 0u);
}

TEST_F(DistroFile, AnUpgradeInstallsTheArchiveBeforeTheSandboxNamesIt) {
  makeSandbox("demo", "linux-sdk-6.9.0");
  const fs::path file = write(longName + ".zip", archive);
  RunResult result = runner.run({"sandbox", "upgrade", "demo", "--distro-file", file.string()});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_TRUE(result.err.ends_with("Sandbox 'demo' distro upgraded to 'linux-sdk-7.0.0'.\n")) << result.err;
  EXPECT_EQ(readText(sandboxes / "demo/.kovane"), "distro = \"linux-sdk-7.0.0\"\n");
  EXPECT_TRUE(fs::is_directory(distros / longName));
  EXPECT_EQ(repository.requests().size(), 0u);
}

TEST_F(DistroFile, AMisnamedMissingOrHostileArchiveInstallsNothing) {
  const std::string top = longName + "/";
  struct Case {
    std::string name;
    std::string fileName;
    std::string bytes;
    std::vector<std::string> extra;  // more arguments
    std::string error;               // the end of standard error
  };
  const Case cases[] = {
      {"another name",
       "distro.zip",
       archive,
       {},
       "Could not install distro:  the file's name 'distro.zip' is no distribution's name "
       "(kovane-zolt-linux-sdk-<version>.zip)\n"},
      {"another flavour",
       "kovane-zolt-windows-sdk-7.0.0.zip",
       archive,
       {},
       "Could not install distro:  the file's name 'kovane-zolt-windows-sdk-7.0.0.zip' is no distribution's "
       "name (kovane-zolt-linux-sdk-<version>.zip)\n"},
      {"another version than asked",
       longName + ".zip",
       archive,
       {"-v", "7.0.1"},
       "Could not install distro:  the file 'kovane-zolt-linux-sdk-7.0.0.zip' brings version 7.0.0, not "
       "7.0.1\n"},
      {"no such file",
       "",
       "",
       {},
       "Could not install distro:  '" + (downloads / (longName + ".zip")).string() + "' is no file\n"},
      {"another version inside",
       longName + ".zip",
       fakeDistributionArchive("linux", "7.0.1"),
       {},
       "Could not install distro:  the archive has no top folder 'kovane-zolt-linux-sdk-7.0.0', the "
       "distribution of version 7.0.0\n"},
      {"a link leading outside",
       longName + ".zip",
       archiveBytes(ZipBuilder()
                        .folder(top)
                        .file(top + "bin/server.sh", "#!/bin/sh\n", 0755)
                        .link(top + "jdk", "/usr/lib/jvm/default-java")
                        .folder(top + "home")),
       {},
       "Refusing archive entry '" + top +
           "jdk':  its link target '/usr/lib/jvm/default-java' leads outside the destination folder\n"},
  };
  for (const Case& c : cases) {
    fs::remove_all(downloads);
    fs::create_directories(downloads);
    const fs::path file = c.fileName.empty() ? downloads / (longName + ".zip") : write(c.fileName, c.bytes);
    std::vector<std::string> args{"sandbox", "create", "demo", "--distro-file", file.string()};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    RunResult result = runner.run(args);
    EXPECT_EQ(result.status, 1) << c.name;
    EXPECT_TRUE(result.err.ends_with(c.error)) << c.name << ": " << result.err;
    EXPECT_EQ(entriesOf(distros), std::vector<std::string>{}) << c.name;
    EXPECT_EQ(entriesOf(sandboxes), std::vector<std::string>{}) << c.name;
    EXPECT_FALSE(fs::exists(cacheFolder() / (longName + ".zip")))
        << c.name << ": a refused archive is not kept";
  }
  EXPECT_EQ(repository.requests().size(), 0u);
}

}  // namespace
}  // namespace kovane::testing
