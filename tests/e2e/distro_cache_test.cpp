/*
 * Runs the tool's sandbox create and delete commands against a substitute repository and checks
 * what the distribution cache keeps, reuses, rejects and evicts. The fixture publishes one archive
 * and gives the runner a cache folder outside its home; the tests then compare the cached bytes,
 * the record beside them, the repository's download count and the messages on standard error. To
 * exercise the cache, a test must first remove the unpacked distribution, by deleting the last
 * sandbox or its folder, so that the next create needs the archive again.
 */
#include <openssl/evp.h>

#include <gtest/gtest.h>

#include <fstream>
#include <future>

#include "fakes/fake_distribution.hpp"
#include "sandbox_fixture.hpp"
#include "support/temp_dir.hpp"

namespace kovane::testing {
namespace {

namespace fs = std::filesystem;

// Gives the digest as 64 lowercase hexadecimal digits, the form the tool writes in its record. It
// is computed here from the bytes themselves, so the tool's own result is not taken on trust.
std::string sha256Of(const std::string& bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_sha256(), nullptr);
  static constexpr char hex[] = "0123456789abcdef";
  std::string text;
  for (unsigned int i = 0; i < size; ++i) {
    // The high half of the byte comes first: 0xa7 becomes "a7". The bytes are unsigned, so the
    // shift gives an index from 0 to 15.
    text += hex[digest[i] >> 4];
    text += hex[digest[i] & 15];
  }
  return text;
}

// Names both the unpacked folder among the distributions and, with .zip added, the archive in the
// cache.
const std::string longName = "kovane-zolt-linux-sdk-7.0.0";

// Sandboxes created against the substitute repository with a cache of their own.
class DistroCacheTest : public SandboxCommandTest {
 protected:
  // Three versions are listed but only 7.0.0 gets an archive here; a test that creates a sandbox
  // of another version has to add its distribution first.
  DistroCacheTest() {
    archive = fakeDistributionArchive("linux", "7.0.0");
    repository.setVersions({"7.0.0", "7.0.1", "7.0.2"});
    repository.addArchive("linux", "7.0.0", archive);
    runner.setEnv("KOVANE_CLI_CACHE_DIR", cacheRoot.path().string());
  }

  fs::path cached(const std::string& name = longName) const {
    return cacheRoot.path() / "distributions" / (name + ".zip");
  }

  // Returns void because ASSERT_EQ needs it. A failed assertion leaves only this helper, and the
  // calling test goes on.
  void create(const std::string& name, const std::string& version = "7.0.0") {
    RunResult result = runner.run({"sandbox", "create", name, "-v", version});
    ASSERT_EQ(result.status, 0) << result.err;
  }
  // `sandbox delete` with both questions answered yes: the distribution goes with the last sandbox.
  void deleteWithDistro(const std::string& name) {
    RunResult result = runner.run({"sandbox", "delete", name}, "y\ny\n");
    ASSERT_EQ(result.status, 0) << result.err;
    // The distributions folder must end up empty, so this helper fits only when the named sandbox
    // is the last one. Otherwise a later create could use the unpacked distribution and never
    // touch the cache.
    ASSERT_EQ(entriesOf(distros), std::vector<std::string>{});
  }

  // The bytes the repository serves for 7.0.0 at the moment. A test that publishes another archive
  // must update this member too, as the comparisons read it.
  std::string archive;
  TempDir cacheRoot;
};

TEST_F(DistroCacheTest, ADownloadedArchiveIsKeptWithItsDigestAndSource) {
  create("one");
  EXPECT_EQ(readText(cached()), archive);
  EXPECT_EQ(readText(cached().string() + ".record"),
            "sha256 " + sha256Of(archive) + "\nsource " + repository.url() +
                ArtifactServer::archivePath("linux", "7.0.0") + "\n");
  // The exact listing also shows that the download left no temporary file in the folder.
  EXPECT_EQ(entriesOf(cacheRoot.path() / "distributions"),
            (std::vector<std::string>{longName + ".zip", longName + ".zip.record"}));
}

TEST_F(DistroCacheTest, ASecondCreateAfterDeleteUnpacksTheCachedArchiveWithNoDownload) {
  create("one");
  deleteWithDistro("one");
  RunResult result = runner.run({"sandbox", "create", "two", "-v", "7.0.0"});
  EXPECT_EQ(result.status, 0) << result.err;
  // The whole text is compared, so any message about a download would fail the test.
  EXPECT_EQ(withoutSpinnerFrames(result.err), "\rLoading...Using the cached archive " + cached().string() +
                                                  "\nUnzipping distro...Done\n\nSandbox 'two' created with "
                                                  "distro 'linux-sdk-7.0.0'.\n");
  EXPECT_EQ(result.out, "");
  // The one download is that of the first create.
  EXPECT_EQ(downloadsOf("7.0.0"), 1u);
  EXPECT_EQ(readText(sandboxes / "two/home/config/zolt.properties"), "zolt.http.port=8080\n");
}

TEST_F(DistroCacheTest, ACachedArchiveThatFailsVerificationIsDeletedAndDownloadedAgain) {
  struct Case {
    std::string name;
    std::function<void()> spoil;
    std::string why;  // the reason given, after "failed verification ("
  };
  // Taken before the cases run, since the last one replaces the archive while its expected message
  // still names the old digest.
  const std::string good = sha256Of(archive);
  // The damaged archive is unpacked while its digest is computed: whether that
  // extraction fails or succeeds, the verification is what is reported, and
  // nothing of the damaged archive is installed or left behind.
  const Case cases[] = {
      {"a byte changed in the cache",
       [this] {
         // Opening for both input and output keeps the contents, where output alone would truncate
         // the file. The archive's length stays the same.
         std::fstream file(cached(), std::ios::in | std::ios::out | std::ios::binary);
         file.seekp(100);
         file.put('\x5a');
       },
       "its SHA-256 digest is "},
      {"the cached archive cut in half, which cannot be unpacked",
       [this] { fs::resize_file(cached(), fs::file_size(cached()) / 2); }, "its SHA-256 digest is "},
      {"a top folder of another version in the cache",
       [this] { writeText(cached(), fakeDistributionArchive("linux", "7.0.1")); }, "its SHA-256 digest is "},
      // Last: the archives downloaded from now on are the other one.
      {"the repository publishes another archive",
       [this] {
         // The cached file is left untouched here; it becomes wrong because the repository now
         // gives another digest. Updating the member makes the checks after the second create
         // expect the new bytes.
         archive = fakeDistributionArchive("linux", "7.0.0", "--user other");
         repository.addArchive("linux", "7.0.0", archive);
       },
       "its SHA-256 digest is " + good + ", the repository gives "},
  };
  // Each round starts from the good archive the previous one left: create, delete with the
  // distribution, spoil the cache, create again.
  for (const Case& c : cases) {
    // The case's index makes the sandbox names unique, as in first0 and again0. It is a pointer
    // difference, so the loop has to take the cases by reference.
    const std::string first = "first" + std::to_string(&c - cases);
    create(first);
    deleteWithDistro(first);
    c.spoil();
    // Counted after the first create, which downloads in the first round but can use the cache in
    // later ones. The difference is then the second create's download alone.
    const std::size_t before = downloadsOf("7.0.0");
    RunResult result = runner.run({"sandbox", "create", "again" + std::to_string(&c - cases), "-v", "7.0.0"});
    EXPECT_EQ(result.status, 0) << c.name << ": " << result.err;
    const std::string line = "The cached archive of distro '7.0.0' failed verification (" + c.why;
    EXPECT_NE(result.err.find(line), std::string::npos) << c.name << ": " << result.err;
    EXPECT_NE(result.err.find("): it is deleted\n"), std::string::npos) << c.name << ": " << result.err;
    EXPECT_EQ(downloadsOf("7.0.0"), before + 1) << c.name;
    EXPECT_EQ(readText(cached()), archive) << c.name;
    // The record must be rewritten with the archive; an old digest beside new bytes would fail the
    // next verification.
    EXPECT_TRUE(readText(cached().string() + ".record").starts_with("sha256 " + sha256Of(archive) + "\n"));
    EXPECT_EQ(entriesOf(distros), std::vector<std::string>{longName}) << c.name;
    // The start script of the other archive contains "--user other", which tells which of the two
    // was installed.
    const bool servesOther = c.name == "the repository publishes another archive";
    EXPECT_EQ(readText(distros / longName / "bin/server.sh").find("--user other") != std::string::npos,
              servesOther)
        << c.name;
    // Clears the distribution away so that the next round's create needs the archive again.
    RunResult deleted = runner.run({"sandbox", "delete", "again" + std::to_string(&c - cases)}, "y\ny\n");
    ASSERT_EQ(deleted.status, 0) << deleted.err;
  }
}

TEST_F(DistroCacheTest, AFullCacheDeletesTheLeastRecentlyUsedArchivesFirst) {
  repository.addDistribution("linux", "7.0.1");
  repository.addDistribution("linux", "7.0.2");
  // The size of the 7.0.0 archive stands for all three, which are nearly alike. With 1000 bytes
  // each the limit would be 2500: two archives take 2000 and fit, a third would make 3000.
  const auto size = archive.size();
  // Room for two archives, not three.
  runner.setEnv("KOVANE_CLI_CACHE_MAX", std::to_string(size * 2 + size / 2));
  create("zero", "7.0.0");
  create("one", "7.0.1");
  // 7.0.0 is used again, from the cache: 7.0.1 is now the least recently used.
  fs::remove_all(distros / longName);
  // The unpacked folder is gone, so this create has to read the archive, and that renews its place
  // in the order of use. Without it 7.0.0 would be the oldest and the one deleted.
  create("again", "7.0.0");
  EXPECT_EQ(downloadsOf("7.0.0"), 1u);
  create("two", "7.0.2");
  // The archive of 7.0.1 is gone together with its record.
  EXPECT_EQ(entriesOf(cacheRoot.path() / "distributions"),
            (std::vector<std::string>{longName + ".zip", longName + ".zip.record",
                                      "kovane-zolt-linux-sdk-7.0.2.zip",
                                      "kovane-zolt-linux-sdk-7.0.2.zip.record"}));
  // An archive larger than the whole cache is unpacked, not kept.
  runner.setEnv("KOVANE_CLI_CACHE_MAX", "1000");
  fs::remove_all(distros / longName);
  create("small", "7.0.0");
  // The new limit applies to what was already cached as well: the 7.0.2 archive is deleted too.
  EXPECT_EQ(entriesOf(cacheRoot.path() / "distributions"), std::vector<std::string>{});
  EXPECT_TRUE(fs::exists(sandboxes / "small/home/config/zolt.properties"));
}

TEST_F(DistroCacheTest, TwoProcessesOfTwoHomesShareOneCacheAndDownloadOnce) {
  // The slow transfer keeps the first process downloading long enough for the second to find the
  // cache in use.
  repository.setFault("linux", "7.0.0", ArchiveFault::Trickle);
  repository.setTrickle(1024, std::chrono::milliseconds(50));
  // Another runner means another home, with its own sandboxes and distributions; the cache folder
  // set below is all the two processes share on disk.
  BinaryRunner other;
  other.setEnv("KOVANE_CLI_ARTIFACTS_URL", repository.url());
  other.setEnv("CURL_CA_BUNDLE", repository.caFile().string());
  other.setEnv("KOVANE_CLI_CACHE_DIR", cacheRoot.path().string());
  // The async policy starts each run on its own thread at once. A deferred run would begin only at
  // get(), one after the other, and neither would wait.
  auto first = std::async(std::launch::async, [&] {
    return runner.run({"sandbox", "create", "one", "-v", "7.0.0"});
  });
  auto second = std::async(std::launch::async, [&] {
    return other.run({"sandbox", "create", "two", "-v", "7.0.0"});
  });
  RunResult results[] = {first.get(), second.get()};
  // Which process comes first is not fixed, so the messages are counted over both results: one
  // waits and then uses the archive the other downloaded.
  int waited = 0;
  int fromCache = 0;
  for (const auto& result : results) {
    EXPECT_EQ(result.status, 0) << result.err;
    if (result.err.find("Waiting for another kovane process to finish with the distribution cache...\n") !=
        std::string::npos)
      ++waited;
    if (result.err.find("Using the cached archive ") != std::string::npos) ++fromCache;
  }
  EXPECT_EQ(waited, 1);
  EXPECT_EQ(fromCache, 1);
  EXPECT_EQ(downloadsOf("7.0.0"), 1u);
  EXPECT_TRUE(fs::exists(sandboxes / "one/home/config/zolt.properties"));
  EXPECT_TRUE(fs::exists(other.home() / ".kovane/sandboxes/two/home/config/zolt.properties"));
}

TEST_F(DistroCacheTest, ACacheFolderThatCannotBeMadeIsWarnedAboutAndDoneWithout) {
  // A regular file stands where the folder should be, so making "distributions" below it fails
  // even for root, which missing permissions would not ensure.
  const fs::path file = cacheRoot.path() / "a-file";
  writeText(file, "");
  runner.setEnv("KOVANE_CLI_CACHE_DIR", file.string());
  RunResult result = runner.run({"sandbox", "create", "one", "-v", "7.0.0"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_NE(result.err.find("Not using the distribution cache:  mkdir " + (file / "distributions").string()),
            std::string::npos)
      << result.err;
  EXPECT_EQ(entriesOf(distros), std::vector<std::string>{longName});
  EXPECT_TRUE(fs::exists(sandboxes / "one/home/config/zolt.properties"));
}

TEST_F(DistroCacheTest, TheCacheFolderComesFromTheSettingsAndAnEmptyOneKeepsNothing) {
  struct Case {
    std::string name;
    // No value leaves the variable unset, while an empty string sets it to empty. The two differ:
    // unset falls back to the next setting, empty turns the cache off.
    std::optional<std::string> cacheDir;
    std::optional<std::string> xdgCacheHome;
    std::string expected;  // the folder under which the archive is kept, relative to the home; empty: none
  };
  const Case cases[] = {
      {"the default", std::nullopt, std::nullopt, ".cache/kovane"},
      {"XDG_CACHE_HOME", std::nullopt, "XDG", "XDG/kovane"},
      {"a relative XDG_CACHE_HOME", std::nullopt, "relative", ".cache/kovane"},
      {"KOVANE_CLI_CACHE_DIR", "chosen", "XDG", "chosen"},
      {"an empty KOVANE_CLI_CACHE_DIR", "", "XDG", ""},
  };
  for (const Case& c : cases) {
    // A new home for each case, so the listing below shows only what this case made.
    BinaryRunner user;
    user.setEnv("KOVANE_CLI_ARTIFACTS_URL", repository.url());
    user.setEnv("CURL_CA_BUNDLE", repository.caFile().string());
    // An empty path and "relative" are passed on unchanged because their form is what is tested;
    // the others become absolute, so "XDG" turns into the XDG folder in this user's home.
    auto inHome = [&](const std::string& path) {
      return path.empty() || path == "relative" ? path : (user.home() / path).string();
    };
    if (c.cacheDir) user.setEnv("KOVANE_CLI_CACHE_DIR", inHome(*c.cacheDir));
    if (c.xdgCacheHome) user.setEnv("XDG_CACHE_HOME", inHome(*c.xdgCacheHome));
    RunResult result = user.run({"sandbox", "create", "one", "-v", "7.0.0"});
    EXPECT_EQ(result.status, 0) << c.name << ": " << result.err;
    EXPECT_EQ(result.err.find("cached"), std::string::npos) << c.name;
    std::vector<std::string> inHomeNow = entriesOf(user.home());
    if (c.expected.empty()) {
      // With the cache off, neither .cache nor the XDG folder may appear, though XDG_CACHE_HOME is
      // set.
      EXPECT_EQ(inHomeNow, std::vector<std::string>{".kovane"}) << c.name;
    } else {
      EXPECT_EQ(readText(user.home() / c.expected / "distributions" / (longName + ".zip")), archive)
          << c.name;
    }
  }
}

}  // namespace
}  // namespace kovane::testing
