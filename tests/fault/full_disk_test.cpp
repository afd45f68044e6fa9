// A full disk, made of a small tmpfs in a private mount namespace: a data-file
// write, a download and an extraction end with status 1 and a message naming
// the file; the old record stays, and no partial distribution is left. Needs root (or a user namespace) to
// mount; skipped otherwise.
#include <sys/wait.h>

#include "fakes/artifact_server.hpp"
#include "fakes/fake_distribution.hpp"
#include "fault_fixture.hpp"
#include "support/zip_builder.hpp"

namespace kovane::testing {
namespace {

// Uses a disk that is really full in place of the shim. The tmpfs exists inside the mount
// namespace of one shell and goes away with it, so the test process sees just an empty folder at
// disk. Whatever a test wants to check there must be printed by its script.
class FullDisk : public FaultTest {
 protected:
  void SetUp() override {
    // Tries the same kind of mount that the tests need, in a namespace of its own, so the host's
    // /mnt is not touched.
    RunResult probe =
        runProgram("/usr/bin/unshare", {"-m", "/bin/sh", "-c", "mount -t tmpfs -o size=64k none /mnt"},
                   {{"PATH", "/usr/bin:/bin"}}, "", folder.path(), std::chrono::seconds(10));
    // GTEST_SKIP returns from SetUp and keeps the test body from running, so no test goes on with
    // disk unset.
    if (probe.status != 0) GTEST_SKIP() << "cannot mount a tmpfs in a mount namespace here: " << probe.err;
    disk = folder.path() / "disk";
    std::filesystem::create_directory(disk);
  }

  // Runs `script` in a mount namespace where `disk` is a tmpfs of `size`
  // filled to the brim after `prepare` ran; the driver is $DRIVER.
  RunResult onFullDisk(const std::string& size, const std::string& prepare, const std::string& script,
                       const std::map<std::string, std::string>& extra = {}) {
    // The order matters. Under set -e a failed mount or prepare stops the shell before the script
    // can run on the wrong disk. prepare needs free space, so it comes before the filler. cat is
    // meant to run out of space, hence the "|| true", and set +e lets the script go on to print
    // the status after the driver fails.
    std::string whole = "set -e; mount -t tmpfs -o size=" + size + " none \"$DISK\"; " + prepare +
                        "; cat /dev/zero > \"$DISK/filler\" 2>/dev/null || true; set +e; " + script;
    std::map<std::string, std::string> env = {{"PATH", "/usr/bin:/bin"},
                                              {"HOME", folder.path().string()},
                                              {"DISK", disk.string()},
                                              {"DRIVER", KOVANE_FAULT_DRIVER},
                                              {"ASAN_OPTIONS", "detect_leaks=0"}};
    // Extra values replace the defaults, which is how the download test moves HOME onto the full
    // disk.
    for (const auto& [name, value] : extra) env[name] = value;
    return runProgram("/usr/bin/unshare", {"-m", "/bin/sh", "-c", whole}, env, "", folder.path(),
                      std::chrono::seconds(60));
  }

  std::filesystem::path disk;
};

TEST_F(FullDisk, ADataFileWriteFailsAndKeepsTheOldRecord) {
  // A tmpfs hands out whole pages, so a little room may remain in a page already in use. 20000
  // bytes span several 4 KiB pages and cannot fit there.
  std::string name(20000, 'n');
  RunResult result = onFullDisk("64k", "printf 'running = \"old\"\\nPID = 7\\n' > \"$DISK/.kovane\"",
                                "\"$DRIVER\" write-record \"$DISK/.kovane\" " + name +
                                    " 1; echo \"status $?\"; cat \"$DISK/.kovane\"; ls -A \"$DISK\"");
  std::string path = (disk / ".kovane").string();
  EXPECT_EQ(result.err, "Could not encode toml file:  write " + path + ": No space left on device\n");
  // ls -A also lists dot files, so a leftover temporary file would appear as an extra name.
  EXPECT_EQ(result.out, "status 1\nrunning = \"old\"\nPID = 7\n.kovane\nfiller\n");
}

TEST_F(FullDisk, AnExtractionThatCannotFitIsRefusedBeforeWriting) {
  std::filesystem::path archive = folder.path() / "distro.zip";
  std::string big(1 << 20, 'b');
  for (std::size_t i = 0; i < big.size(); i += 7) big[i] = static_cast<char>('a' + i % 23);
  ZipBuilder().folder("top").file("top/big", big).write(archive);
  RunResult result =
      onFullDisk("256k", "mkdir \"$DISK/out\"",
                 "\"$DRIVER\" unzip " + archive.string() + " \"$DISK/out\"; echo \"status $?\"");
  // Refused before anything is written, with what the archive needs and what the disk has.
  const std::string start =
      "Could not unzip the archive: its entries take 1048576 bytes unpacked, but the file "
      "system holding " +
      (disk / "out").string() + " has ";
  EXPECT_TRUE(result.err.starts_with(start)) << result.err;
  EXPECT_TRUE(result.err.ends_with(" bytes free\n")) << result.err;
  EXPECT_EQ(result.out, "status 1\n");
}

TEST_F(FullDisk, ADownloadFailsAndLeavesNoDistributionBehind) {
  ArtifactServer repository;
  std::string big(1 << 20, 'b');
  for (std::size_t i = 0; i < big.size(); i += 7) big[i] = static_cast<char>('a' + i % 23);
  repository.addArchive(
      "linux", "7.0.0",
      archiveBytes(fakeDistribution("linux", "7.0.0").file("kovane-zolt-linux-sdk-7.0.0/big", big)));
  RunResult result = onFullDisk("256k", "true",
                                "\"$DRIVER\" ensure-distro linux-sdk-7.0.0; echo \"status $?\"; "
                                "ls -A \"$DISK/.kovane/distributions\"",
                                {{"HOME", disk.string()},
                                 {"KOVANE_CLI_CACHE_DIR", ""},
                                 {"KOVANE_CLI_ARTIFACTS_URL", repository.url()},
                                 {"CURL_CA_BUNDLE", repository.caFile().string()}});
  std::string archive = (disk / ".kovane/distributions/kovane-zolt-linux-sdk-7.0.0.zip").string();
  EXPECT_NE(result.err.find("Could not save distro: "), std::string::npos) << result.err;
  EXPECT_TRUE(result.err.ends_with(archive + ": No space left on device\n")) << result.err;
  EXPECT_TRUE(result.out.ends_with("status 1\n")) << result.out;
}

}  // namespace
}  // namespace kovane::testing
