#include <signal.h>
#include <sys/stat.h>
#include <utime.h>

#include <gtest/gtest.h>

#include <random>

#include "fakes/fake_distribution.hpp"
#include "fakes/nginx_file_server.hpp"
#include "sandbox_fixture.hpp"
#include "support/eventually.hpp"
#include "support/test_certificates.hpp"

namespace kovane::testing {
namespace {

namespace fs = std::filesystem;

const std::string longName = "kovane-zolt-linux-sdk-7.0.0";

// A distribution of some 3 MB that does not compress: a cut at 60 % falls well inside it.
std::string largeArchive() {
  std::mt19937 random(25);
  std::string noise(3 << 20, '\0');
  for (char& c : noise) c = static_cast<char>(random());
  return archiveBytes(fakeDistribution("linux", "7.0.0")
                          .file(longName + "/lib/noise.bin", noise, 0644, ZipBuilder::Compression::Store));
}

std::uint64_t sizeOf(const fs::path& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 ? static_cast<std::uint64_t>(status.st_size) : 0;
}

// A user of the tool with a home (and so a cache) of its own, against one repository.
struct User {
  std::string repositoryUrl;
  std::string caFile;
  BinaryRunner runner;

  User(std::string url, std::string ca) : repositoryUrl(std::move(url)), caFile(std::move(ca)) {
    runner.setEnv("KOVANE_CLI_ARTIFACTS_URL", repositoryUrl);
    runner.setEnv("CURL_CA_BUNDLE", caFile);
  }
  fs::path partial() const {
    return runner.home() / ".cache/kovane/distributions" / (longName + ".zip.part");
  }
  fs::path cached() const { return runner.home() / ".cache/kovane/distributions" / (longName + ".zip"); }

  // Starts `sandbox create` on a terminal and kills it once the partial file
  // holds at least `bytes`; gives its size then.
  std::uint64_t createKilledAt(std::uint64_t bytes) {
    PtySession::Environment environment = PtySession::defaultEnvironment(runner.home());
    environment["KOVANE_CLI_ARTIFACTS_URL"] = repositoryUrl;
    environment["CURL_CA_BUNDLE"] = caFile;
    PtySession session(KOVANE_BINARY, {"sandbox", "create", "first", "-v", "7.0.0"}, environment,
                       runner.home());
    EXPECT_TRUE(eventually([&] { return sizeOf(partial()) >= bytes; }, std::chrono::seconds(30)))
        << session.error();
    session.signal(SIGKILL);
    EXPECT_EQ(session.wait(), 128 + SIGKILL);
    return sizeOf(partial());
  }
  RunResult create(const std::string& name) { return runner.run({"sandbox", "create", name, "-v", "7.0.0"}); }
};

class SubstituteResume : public ::testing::Test {
 protected:
  SubstituteResume() {
    repository.setVersions({"7.0.0"});
    repository.addArchive("linux", "7.0.0", archive);
    repository.setFault("linux", "7.0.0", ArchiveFault::Stall);
    repository.setStall(cut);
  }

  std::vector<RecordedRequest> archiveRequests() const {
    return repository.requestsTo(ArtifactServer::archivePath("linux", "7.0.0"));
  }
  static std::string header(const RecordedRequest& request, const std::string& name) {
    for (const auto& [key, value] : request.headers) {
      if (key == name) return value;
    }
    return "-";
  }

  const std::string archive = largeArchive();
  const std::size_t cut = archive.size() * 6 / 10;
  ArtifactServer repository;
};

TEST_F(SubstituteResume, ADownloadKilledAt60PercentAsksOnlyForTheRest) {
  User user(repository.url(), repository.caFile().string());
  ASSERT_EQ(user.createKilledAt(cut), cut);
  repository.setFault("linux", "7.0.0", ArchiveFault::None);
  const std::uint64_t before = repository.archiveBytesSent();
  RunResult result = user.create("second");
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(repository.archiveBytesSent() - before, archive.size() - cut);
  const RecordedRequest last = archiveRequests().back();
  EXPECT_EQ(header(last, "range"), "bytes=" + std::to_string(cut) + "-");
  EXPECT_EQ(header(last, "if-range").front(), '"');
  EXPECT_EQ(readText(user.cached()), archive);
  EXPECT_FALSE(fs::exists(user.partial()));
  EXPECT_TRUE(fs::exists(user.runner.home() / ".kovane/sandboxes/second/home/config/zolt.properties"));
}

TEST_F(SubstituteResume, TheWholeArchiveIsTakenWhenTheRepositorySendsItAgain) {
  struct Case {
    std::string name;
    std::function<void()> change;
  };
  const Case cases[] = {
      {"a changed ETag", [&] { repository.setETag("linux", "7.0.0", "\"another\""); }},
      {"no support for ranges", [&] { repository.setRanges(false); }},
  };
  for (const Case& c : cases) {
    repository.setFault("linux", "7.0.0", ArchiveFault::Stall);
    User user(repository.url(), repository.caFile().string());
    ASSERT_EQ(user.createKilledAt(cut), cut) << c.name;
    repository.setFault("linux", "7.0.0", ArchiveFault::None);
    c.change();
    const std::uint64_t before = repository.archiveBytesSent();
    RunResult result = user.create("second");
    EXPECT_EQ(result.status, 0) << c.name << ": " << result.err;
    EXPECT_EQ(repository.archiveBytesSent() - before, archive.size()) << c.name;
    EXPECT_EQ(readText(user.cached()), archive) << c.name;
    EXPECT_FALSE(fs::exists(user.partial())) << c.name;
  }
}

TEST_F(SubstituteResume, ARestThatDoesNotCompleteTheKeptPartIsCaughtByTheChecksum) {
  // The kept part and a rest from another archive of the same ETag: the digest of the whole is wrong.
  User user(repository.url(), repository.caFile().string());
  ASSERT_EQ(user.createKilledAt(cut), cut);
  std::string other = archive;
  other[100] ^= 1;
  repository.addArchive("linux", "7.0.0", other);
  const std::string record = readText(user.partial().string() + ".record");
  const std::size_t at = record.find("validator ") + 10;
  repository.setETag("linux", "7.0.0", record.substr(at, record.find('\n', at) - at));
  RunResult result = user.create("second");
  EXPECT_EQ(header(archiveRequests().back(), "range"), "bytes=" + std::to_string(cut) + "-");
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.err.find("Could not verify distro: the archive's SHA-256 digest is "), std::string::npos)
      << result.err;
  EXPECT_FALSE(fs::exists(user.partial()));
  EXPECT_FALSE(fs::exists(user.cached()));
}

// The same against nginx serving the repository's files.
class NginxResume : public ::testing::Test {
 protected:
  NginxResume() {
    fs::create_directories(root.path() / "api/search");
    writeText(root.path() / "api/search/versions",
              R"({"results":[{"version":"7.0.0","integration":false}]})");
    fs::path file = root.path() / ArtifactServer::archivePath("linux", "7.0.0").substr(1);
    fs::create_directories(file.parent_path());
    writeText(file, archive);
  }
  fs::path archiveFile() const {
    return root.path() / ArtifactServer::archivePath("linux", "7.0.0").substr(1);
  }
  std::vector<NginxFileServer::Served> archiveAnswers(const NginxFileServer& server) const {
    std::vector<NginxFileServer::Served> answers;
    for (auto& answer : server.served()) {
      if (answer.path == ArtifactServer::archivePath("linux", "7.0.0")) answers.push_back(answer);
    }
    return answers;
  }

  const std::string archive = largeArchive();
  TempDir root;
  TestCertificates certificates;
};

TEST_F(NginxResume, AKilledDownloadGoesOnWithARangeOrStartsAgainWhenTheFileChanged) {
  struct Case {
    std::string name;
    bool ranges;
    bool touched;  // the file changes on the server (a new ETag and Last-Modified)
    bool resumed;
  };
  const Case cases[] = {
      {"resumed", true, false, true},
      {"a changed file", true, true, false},
      {"no ranges", false, false, false},
  };
  for (const Case& c : cases) {
    std::uint64_t kept = 0;
    int port = 0;
    std::unique_ptr<User> user;
    {
      // Slow enough to be killed part way.
      NginxFileServer slow(root.path(), certificates, {.ranges = true, .rate = 512 * 1024});
      port = slow.port();
      user = std::make_unique<User>(slow.url(), certificates.authorityFile().string());
      kept = user->createKilledAt(archive.size() * 6 / 10);
      ASSERT_GE(kept, archive.size() * 6 / 10) << c.name;
      ASSERT_LT(kept, archive.size()) << c.name;
    }
    if (c.touched) {
      struct utimbuf times {
        1700000000, 1700000000
      };
      ::utime(archiveFile().c_str(), &times);
    }
    NginxFileServer server(root.path(), certificates, {.ranges = c.ranges, .port = port});
    RunResult result = user->create("second");
    EXPECT_EQ(result.status, 0) << c.name << ": " << result.err;
    auto answers = archiveAnswers(server);
    ASSERT_EQ(answers.size(), 1u) << c.name;
    EXPECT_EQ(answers[0].range, "bytes=" + std::to_string(kept) + "-") << c.name;
    EXPECT_EQ(answers[0].status, c.resumed ? 206 : 200) << c.name;
    EXPECT_EQ(answers[0].bodyBytes, c.resumed ? archive.size() - kept : archive.size()) << c.name;
    EXPECT_EQ(readText(user->cached()), archive) << c.name;
    EXPECT_FALSE(fs::exists(user->partial())) << c.name;
  }
}

}  // namespace
}  // namespace kovane::testing
