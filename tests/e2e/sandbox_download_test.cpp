#include <signal.h>

#include <gtest/gtest.h>

#include <future>

#include "fakes/fake_distribution.hpp"
#include "sandbox_fixture.hpp"

namespace kovane::testing {
namespace {

namespace fs = std::filesystem;

class SandboxDownload : public SandboxCommandTest {
 protected:
  SandboxDownload() {
    repository.setVersions({"7.0.0"});
    repository.addDistribution("linux", "7.0.0");
  }

  // The distribution folders that count as present (what a listing keeps).
  std::vector<std::string> presentDistros() const {
    std::vector<std::string> present;
    for (const auto& entry : fs::directory_iterator(distros)) {
      std::string name = entry.path().filename();
      // The prefix leaves out the ".unpacking-" folders of an unfinished extraction, and
      // symlink_status leaves out links to folders. The order is whatever the file system gives,
      // which is enough for the tests here, as they expect one entry at most.
      if (fs::is_directory(fs::symlink_status(entry.path())) && name.starts_with("kovane-zolt-"))
        present.push_back(name);
    }
    return present;
  }
};

TEST_F(SandboxDownload, AFailedDownloadEndsWithStatusOneAndInstallsNothing) {
  struct Case {
    std::string name;
    ArchiveFault fault;
    std::string expected;  // standard error after the version search's spinner
  };
  const Case cases[] = {
      {"not found", ArchiveFault::NotFound,
       "\rLoading...Could not load distro '7.0.0' from remote server: 404 Not Found\n"},
      {"cut short", ArchiveFault::CutShort, "\rLoading...Could not save distro: "},
      {"wrong checksum", ArchiveFault::WrongChecksum,
       "\rLoading...Could not verify distro: the archive's SHA-256 digest is "},
  };
  for (const auto& c : cases) {
    repository.setFault("linux", "7.0.0", c.fault);
    RunResult result =
        runner.run({"sandbox", "create", "demo-" + std::to_string(c.expected.size()), "-v", "7.0.0"});
    EXPECT_EQ(result.status, 1) << c.name;
    std::string err = withoutSpinnerFrames(result.err);
    EXPECT_TRUE(err.starts_with("\rLoading...")) << err;
    EXPECT_NE(err.find(c.expected.substr(11)), std::string::npos) << c.name << ": " << err;
    EXPECT_EQ(entriesOf(distros), std::vector<std::string>{}) << c.name;
    EXPECT_EQ(entriesOf(sandboxes), std::vector<std::string>{}) << c.name << ": no sandbox without a home";
  }
  repository.setFault("linux", "7.0.0", ArchiveFault::None);
  RunResult result = runner.run({"sandbox", "create", "after", "-v", "7.0.0"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(presentDistros(), std::vector<std::string>{"kovane-zolt-linux-sdk-7.0.0"});
}

TEST_F(SandboxDownload, AnHttpsDownloadFollowsRedirectsOnlyToHttps) {
  // The same archive in the clear, where a redirect may send the tool: the
  // very bytes the checksum is taken from (one made a second later would
  // carry other times).
  const std::string archive = fakeDistributionArchive("linux", "7.0.0");
  repository.addArchive("linux", "7.0.0", archive);
  ManagementServer plain;
  const std::string clearPath = "/clear/kovane-zolt-linux-sdk-7.0.0.zip";
  plain.on("GET", clearPath, Reply::raw(200, archive, "application/zip"));
  const std::string clearUrl = "http://user:secret@127.0.0.1:" + std::to_string(plain.port()) + clearPath;
  repository.setRedirect("linux", "7.0.0", clearUrl);
  RunResult refused = runner.run({"sandbox", "create", "clear", "-v", "7.0.0"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find(
                "Could not load distro '7.0.0' from remote server: GET " + repository.url() +
                ArtifactServer::archivePath("linux", "7.0.0") +
                ": refused to follow the redirect to http://127.0.0.1:" + std::to_string(plain.port()) +
                clearPath + ": an HTTPS request is never sent over another protocol\n"),
            std::string::npos)
      << refused.err;
  EXPECT_EQ(refused.err.find("secret"), std::string::npos);
  EXPECT_TRUE(plain.requestsTo(clearPath).empty());
  EXPECT_EQ(entriesOf(distros), std::vector<std::string>{});

  // Another HTTPS address is followed.
  repository.addArchive("linux", "mirror", archive);
  repository.setRedirect("linux", "7.0.0", repository.url() + ArtifactServer::archivePath("linux", "mirror"));
  RunResult followed = runner.run({"sandbox", "create", "secure", "-v", "7.0.0"});
  EXPECT_EQ(followed.status, 0) << followed.err;
  EXPECT_EQ(entriesOf(distros), std::vector<std::string>{"kovane-zolt-linux-sdk-7.0.0"});
}

TEST_F(SandboxDownload, ADownloadPastItsTimeLimitFails) {
  // The archive has to arrive slowly enough for the time limit set below to pass before it is
  // complete.
  repository.setFault("linux", "7.0.0", ArchiveFault::Trickle);
  repository.setTrickle(256, std::chrono::milliseconds(200));
  runner.setEnv("KOVANE_CLI_DOWNLOAD_TIMEOUT", "1");
  RunResult result = runner.run({"sandbox", "create", "slow", "-v", "7.0.0"});
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.err.find("Could not save distro: "), std::string::npos) << result.err;
  EXPECT_NE(result.err.find("timed out"), std::string::npos) << result.err;
  EXPECT_EQ(entriesOf(distros), std::vector<std::string>{});
}

TEST_F(SandboxDownload, ARunKilledDuringTheDownloadLeavesNoDistributionAndTheNextSucceeds) {
  repository.setFault("linux", "7.0.0", ArchiveFault::Trickle);
  repository.setTrickle(256, std::chrono::milliseconds(100));
  auto session = onTerminal({"sandbox", "create", "first", "-v", "7.0.0"});
  ASSERT_TRUE(session->waitFor("Downloading distro"));
  // SIGKILL cannot be caught, so the tool gets no chance to clean up. The status is 128 + 9 = 137.
  session->signal(SIGKILL);
  EXPECT_EQ(session->wait(), 128 + SIGKILL);
  // A killed run may leave temporary entries, so just the finished distributions are counted here.
  EXPECT_EQ(presentDistros(), std::vector<std::string>{});

  repository.setFault("linux", "7.0.0", ArchiveFault::None);
  // A new name is used because the killed run may already have made the sandbox "first".
  RunResult result = runner.run({"sandbox", "create", "second", "-v", "7.0.0"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(entriesOf(distros),
            std::vector<std::string>{"kovane-zolt-linux-sdk-7.0.0"});  // the leftover went
}

TEST_F(SandboxDownload, ARunKilledDuringTheExtractionLeavesNoDistributionAndTheNextSucceeds) {
  // Tens of thousands of small files: an archive whose extraction takes seconds.
  ZipBuilder crowded = fakeDistribution("linux", "7.0.0");
  for (int index = 0; index < 60000; ++index)
    crowded.file(
        "kovane-zolt-linux-sdk-7.0.0/lib/part" + std::to_string(index % 100) + "/f" + std::to_string(index),
        "x", 0644, ZipBuilder::Compression::Store);
  repository.addArchive("linux", "7.0.0", archiveBytes(crowded));
  // What the test checks is where the kill lands, not how long the steps take:
  // on a loaded machine, staging the download's 60000 files and removing them
  // again in the next run take many times what they take alone.
  constexpr auto patience = std::chrono::seconds(120);
  auto session = onTerminal({"sandbox", "create", "first", "-v", "7.0.0"});
  ASSERT_TRUE(session->waitForError("Unzipping distro...", patience));
  session->signal(SIGKILL);
  EXPECT_EQ(session->wait(), 128 + SIGKILL);
  EXPECT_EQ(presentDistros(), std::vector<std::string>{});
  bool killedWhileUnpacking = false;
  for (const auto& name : entriesOf(distros)) killedWhileUnpacking |= name.starts_with(".unpacking-");
  EXPECT_TRUE(killedWhileUnpacking) << "the extraction ended before the kill";

  repository.addDistribution("linux", "7.0.0");
  RunResult result = runner.run({"sandbox", "create", "second", "-v", "7.0.0"}, "", patience);
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(entriesOf(distros), std::vector<std::string>{"kovane-zolt-linux-sdk-7.0.0"});
}

TEST_F(SandboxDownload, TwoRunsOfOneVersionTakeTurnsAndDownloadOnce) {
  repository.setFault("linux", "7.0.0", ArchiveFault::Trickle);
  // The slow sending keeps the run that came first busy long enough for the other to find it at
  // work.
  repository.setTrickle(2048, std::chrono::milliseconds(50));
  auto first = std::async(std::launch::async, [&] {
    return runner.run({"sandbox", "create", "one", "-v", "7.0.0"});
  });
  auto second = std::async(std::launch::async, [&] {
    return runner.run({"sandbox", "create", "two", "-v", "7.0.0"});
  });
  RunResult results[] = {first.get(), second.get()};
  const std::string waiting = "Waiting for another kovane process to finish with the distributions...\n";
  int waited = 0;
  // Which run gets the first turn is left to chance, so the test counts the waiting runs and does
  // not name one. The search from at + 1 finds a repeated message.
  for (const auto& result : results) {
    EXPECT_EQ(result.status, 0) << result.err;
    std::size_t at = result.err.find(waiting);
    if (at != std::string::npos) {
      ++waited;
      EXPECT_EQ(result.err.find(waiting, at + 1), std::string::npos) << "said more than once";
    }
  }
  EXPECT_EQ(waited, 1);
  // The run that waited has to look again once it has its turn, and then uses the distribution the
  // other installed.
  EXPECT_EQ(downloadsOf("7.0.0"), 1u);
  EXPECT_TRUE(fs::exists(sandboxes / "one/home/config/zolt.properties"));
  EXPECT_TRUE(fs::exists(sandboxes / "two/home/config/zolt.properties"));
}

}  // namespace
}  // namespace kovane::testing
