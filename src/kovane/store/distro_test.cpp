/*
 * Runs the installing, deleting and locating of distributions end to end: a curl client talks to
 * an artifact server owned by the test, and archives land in the test context's distributions
 * folder. A test first arranges what the server offers or what the folder holds, then makes one
 * call. It judges the outcome by what is left in the folder, which requests the server saw and
 * what the terminal printed. Where the call should end the process, the exit is caught and its
 * status and text are compared.
 */
#include "kovane/store/distro.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "fakes/artifact_server.hpp"
#include "fakes/fake_distribution.hpp"
#include "kovane/http/curl_http_client.hpp"
#include "kovane/store/distro_download.hpp"
#include "kovane/store/store.hpp"
#include "support/expect_exit.hpp"
#include "support/file_text.hpp"
#include "support/folder_entries.hpp"
#include "support/test_context.hpp"

namespace kovane::store {
namespace {

namespace fs = std::filesystem;

class Distros : public ::testing::Test {
 protected:
  Distros() {
    test.environment.set("KOVANE_CLI_ARTIFACTS_URL", repository.url());
    test.environment.set("CURL_CA_BUNDLE", repository.caFile().string());
    // Made after both variables are set, since the client is given this environment: the first
    // sends downloads to the test's server, the second names the CA file that its certificate is
    // checked with.
    test.http = std::make_unique<http::CurlHttpClient>(test.environment);
    ensureDirStructure(test.context());
  }

  fs::path distros() { return getDistrosDir(test.context()); }
  std::vector<std::string> entries() { return testing::entriesOf(distros()); }
  // Counts requests for the archive's exact path, so those for its ".sha256" and ".sha1" files are
  // not included.
  std::size_t downloads(const std::string& version) {
    return repository.requestsTo(testing::ArtifactServer::archivePath("linux", version)).size();
  }

  // Declared before the context so that it is destroyed after it: the client goes while the server
  // still exists.
  testing::ArtifactServer repository;
  testing::TestContext test;
};

// Only the version has to match: 7.0.0 is asked for as linux-sdk and served by a windows-server
// folder. The same call also clears the folder of the stray directory and the leftover archive.
TEST_F(Distros, APresentDistributionOfTheVersionIsUsedWhateverItsFlavour) {
  fs::create_directories(distros() / "kovane-zolt-windows-server-7.0.0");
  fs::create_directories(distros() / "stray-folder");
  testing::writeText(distros() / "kovane-zolt-linux-sdk-7.0.0.zip", "left behind");
  EnsuredDistro distro = EnsureDistroExists(test.context(), "linux-sdk-7.0.0");
  EXPECT_EQ(distro.Path, distros() / "kovane-zolt-windows-server-7.0.0");
  EXPECT_FALSE(distro.Downloaded);
  EXPECT_EQ(entries(), std::vector<std::string>{"kovane-zolt-windows-server-7.0.0"});
  // Not even a checksum was asked for, so a present distribution needs no network.
  EXPECT_TRUE(repository.requests().empty());
  EXPECT_EQ(test.terminal.out() + test.terminal.err(), "");
}

TEST_F(Distros, AMissingDistributionIsDownloadedUnpackedAndItsArchiveDeleted) {
  repository.addDistribution("linux", "7.1.0-B1");
  EnsuredDistro distro = EnsureDistroExists(test.context(), "linux-sdk-7.1.0-B1");
  EXPECT_EQ(distro.Path, distros() / "kovane-zolt-linux-sdk-7.1.0-B1");
  EXPECT_TRUE(distro.Downloaded);
  EXPECT_EQ(entries(), std::vector<std::string>{"kovane-zolt-linux-sdk-7.1.0-B1"});
  EXPECT_TRUE(fs::exists(distro.Path / "bin/server.sh"));
  EXPECT_EQ(testing::readText(distro.Path / "home/config/zolt.properties"), "zolt.http.port=8080\n");
  // Standard error carries the progress texts and standard output the download bar, so each stream
  // is checked by itself.
  EXPECT_TRUE(test.terminal.err().ends_with("\rLoading...Unzipping distro...Done\n")) << test.terminal.err();
  EXPECT_TRUE(test.terminal.out().starts_with("\rDownloading distro ")) << test.terminal.out();
  EXPECT_TRUE(test.terminal.out().ends_with("100.00%\n")) << test.terminal.out();

  auto request = repository.requestsTo(testing::ArtifactServer::archivePath("linux", "7.1.0-B1"));
  ASSERT_EQ(request.size(), 1u);
  EXPECT_FALSE(request[0].header("authorization"));

  // The second call finds the unpacked folder, so the archive's request count stays at 1.
  distro = EnsureDistroExists(test.context(), "linux-sdk-7.1.0-B1");
  EXPECT_FALSE(distro.Downloaded);
  EXPECT_EQ(downloads("7.1.0-B1"), 1u);
}

TEST_F(Distros, AFailedDownloadOrExtractionLeavesNothingBehind) {
  struct Case {
    std::string name;
    std::function<void()> arrange;
    std::string message;  // the start of the error text
  };
  // The cases share one repository, so their order matters: "not found" has to come first, while
  // no archive of 7.0.0 has been added.
  const Case cases[] = {
      {"not found", [] {}, "Could not load distro '7.0.0' from remote server: 404 Not Found\n"},
      {"cut short",
       [&] {
         repository.addDistribution("linux", "7.0.0");
         // The expected text stops at the prefix because the reason can come from the client's
         // read error or from comparing the received bytes with Content-Length.
         repository.setFault("linux", "7.0.0", testing::ArchiveFault::CutShort);
       },
       "Could not save distro: "},
      {"another top folder",
       [&] { repository.addArchive("linux", "7.0.0", testing::fakeDistributionArchive("linux", "7.0.1")); },
       "Could not install distro:  the archive has no top folder 'kovane-zolt-linux-sdk-7.0.0', the "
       "distribution of version 7.0.0\n"},
      {"top folder of no distribution",
       [&] {
         repository.addArchive("linux", "7.0.0",
                               testing::archiveBytes(testing::ZipBuilder().file("zolt/bin/server.sh", "x")));
       },
       "Could not install distro:  the archive has no top folder 'kovane-zolt-linux-sdk-7.0.0', the "
       "distribution of version 7.0.0\n"},
      {"no entries",
       [&] { repository.addArchive("linux", "7.0.0", testing::archiveBytes(testing::ZipBuilder())); },
       "Could not"},
      {"wrong checksum",
       [&] {
         // With a SHA-1 file alone, the request for ".sha256" gets a 404 and the download falls
         // back to ".sha1", which is why the message names SHA-1.
         repository.addDistribution("linux", "7.0.0", testing::Checksum::Sha1);
         repository.setFault("linux", "7.0.0", testing::ArchiveFault::WrongChecksum);
       },
       "Could not verify distro: the archive's SHA-1 digest is "},
      {"not an archive", [&] { repository.addArchive("linux", "7.0.0", "no zip"); },
       "Could not open zip file: "},
      {"an entry outside the top folder refused",
       [&] {
         repository.addArchive(
             "linux", "7.0.0",
             testing::archiveBytes(testing::fakeDistribution("linux", "7.0.0").file("../x", "x")));
       },
       "Refusing archive entry '../x': "},
  };
  for (const auto& c : cases) {
    testing::TestContext own;
    own.environment.set("KOVANE_CLI_ARTIFACTS_URL", repository.url());
    own.environment.set("CURL_CA_BUNDLE", repository.caFile().string());
    own.http = std::make_unique<http::CurlHttpClient>(own.environment);
    ensureDirStructure(own.context());
    c.arrange();
    auto exit = testing::exitOf([&] { EnsureDistroExists(own.context(), "linux-sdk-7.0.0"); });
    EXPECT_EQ(exit.status(), 1) << c.name;
    EXPECT_TRUE(exit.errorText().starts_with(c.message)) << c.name << ": " << exit.errorText();
    std::string left;
    // Reads the folder of this case's own context; entries() would look into the fixture's.
    for (const auto& entry : fs::directory_iterator(getDistrosDir(own.context())))
      left += entry.path().filename().string() + " ";
    EXPECT_EQ(left, "") << c.name;
  }
}

TEST_F(Distros, TheDownloadIsVerifiedByTheChecksumBesideItWhenThereIsOne) {
  const testing::Checksum kinds[] = {testing::Checksum::Sha256, testing::Checksum::Sha1,
                                     testing::Checksum::None};
  for (auto kind : kinds) {
    // A new context for each kind starts with no distribution installed; in a shared one the
    // second round would find 7.0.0 present and download nothing.
    testing::TestContext own;
    own.environment.set("KOVANE_CLI_ARTIFACTS_URL", repository.url());
    own.environment.set("CURL_CA_BUNDLE", repository.caFile().string());
    own.http = std::make_unique<http::CurlHttpClient>(own.environment);
    ensureDirStructure(own.context());
    repository.addDistribution("linux", "7.0.0", kind);
    EXPECT_TRUE(EnsureDistroExists(own.context(), "linux-sdk-7.0.0").Downloaded);
  }
  const std::string archive = testing::ArtifactServer::archivePath("linux", "7.0.0");
  // ".sha256" is tried in all three rounds. ".sha1" follows only after a 404, so in the Sha1 and
  // None rounds: 2 requests.
  EXPECT_EQ(repository.requestsTo(archive + ".sha256").size(), 3u);
  EXPECT_EQ(repository.requestsTo(archive + ".sha1").size(), 2u);  // only when there is no SHA-256 file
  EXPECT_EQ(repository.requestsTo(archive).size(), 3u);
}

TEST_F(Distros, FilesBesideTheTopFolderAreNotInstalled) {
  repository.addArchive(
      "linux", "7.0.0",
      testing::archiveBytes(testing::fakeDistribution("linux", "7.0.0").file("README", "x")));
  EnsuredDistro distro = EnsureDistroExists(test.context(), "linux-sdk-7.0.0");
  EXPECT_TRUE(distro.Downloaded);
  EXPECT_EQ(entries(), std::vector<std::string>{"kovane-zolt-linux-sdk-7.0.0"});
}

// The first entry's leading "./" does not count as a step, and the second entry, written without
// it, belongs to the same top folder.
TEST_F(Distros, TheTopFolderIsTheFirstStepOfTheFirstEntry) {
  // No folder entries at all, as some archivers write them.
  repository.addArchive(
      "linux", "7.0.0",
      testing::archiveBytes(testing::ZipBuilder()
                                .file("./kovane-zolt-linux-sdk-7.0.0/bin/server.sh", "x", 0755)
                                .file("kovane-zolt-linux-sdk-7.0.0/home/a", "a")));
  EnsuredDistro distro = EnsureDistroExists(test.context(), "linux-sdk-7.0.0");
  EXPECT_EQ(distro.Path, distros() / "kovane-zolt-linux-sdk-7.0.0");
  EXPECT_EQ(testing::readText(distro.Path / "home/a"), "a");
}

TEST_F(Distros, TheDownloadLimitComesFromTheEnvironment) {
  struct Case {
    std::optional<std::string> value;
    std::chrono::milliseconds limit;
  };
  // Unset and empty both give the default; "0" becomes a zero duration, which means no limit, and
  // 3600 seconds equal one hour.
  const Case cases[] = {{std::nullopt, std::chrono::minutes(5)},
                        {"", std::chrono::minutes(5)},
                        {"0", std::chrono::milliseconds(0)},
                        {"3600", std::chrono::hours(1)}};
  for (const auto& c : cases) {
    test.environment.set("KOVANE_CLI_DOWNLOAD_TIMEOUT", c.value);
    EXPECT_EQ(downloadTimeLimit(test.context()), c.limit);
  }
  // Parsing into an unsigned 32-bit number takes no minus sign and skips no leading space. "1.5"
  // and "5s" leave characters unread, and 99999999999 exceeds the largest value, 4294967295.
  for (const char* bad : {"-1", "1.5", "5s", " 5", "99999999999"}) {
    test.environment.set("KOVANE_CLI_DOWNLOAD_TIMEOUT", bad);
    EXPECT_EQ(testing::exitOf([&] { downloadTimeLimit(test.context()); }).errorText(),
              std::string("Invalid KOVANE_CLI_DOWNLOAD_TIMEOUT: '") + bad +
                  "' is not a whole number of seconds (0: no limit)\n");
  }
}

TEST_F(Distros, DeletingADistributionNeverFollowsALink) {
  testing::TempDir outside;
  testing::writeText(outside.path() / "precious", "keep");
  fs::create_directories(distros() / "kovane-zolt-linux-sdk-7.0.0/jdk");
  // The link sits inside the folder to be deleted and leads outside it: deletion must remove the
  // link itself and leave its target's content.
  fs::create_directory_symlink(outside.path(), distros() / "kovane-zolt-linux-sdk-7.0.0/jdk/out");
  // A second distribution shows that only the named version is deleted.
  fs::create_directories(distros() / "kovane-zolt-linux-sdk-7.1.0");
  deleteDistro(test.context(), "linux-sdk-7.0.0");
  EXPECT_EQ(entries(), std::vector<std::string>{"kovane-zolt-linux-sdk-7.1.0"});
  EXPECT_EQ(testing::readText(outside.path() / "precious"), "keep");
  EXPECT_EQ(test.terminal.err(), "");
}

// The name says windows, yet the path has linux: only the version is taken from the name. No such
// folder was created, so the path is composed without requiring that it exists.
TEST_F(Distros, TheJavaRuntimeLiesInTheDistributionOfTheRunningFlavour) {
  EXPECT_EQ(GetDistroJdkPath(test.context(), "windows-sdk-7.0.0"),
            distros() / "kovane-zolt-linux-sdk-7.0.0/jdk");
}

}  // namespace
}  // namespace kovane::store
