/*
 * Runs the git client against real repositories and checks what reaches the disk, the repository
 * handle and the error text. One fixture clones a starter repository through a file URL, the other
 * through a local HTTPS server with a test certificate authority. Most tests clone first and then
 * work on the returned handle, so they stop at once if that clone failed. Settings reach the
 * client through a fake environment that tests may change after the client is built, so it has to
 * read them when it is called. Tests about git's configuration files also redirect libgit2's
 * search folders, which are shared by the whole process, and must do so before they ask the client
 * anything.
 */
#include "kovane/git/libgit2_client.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

#include "fakes/git_http_server.hpp"
#include "kovane/git/git2_library.hpp"
#include "support/binary_runner.hpp"
#include "support/file_text.hpp"
#include "support/git_repository_builder.hpp"
#include "support/temp_dir.hpp"
#include "support/test_certificates.hpp"
#include "support/test_context.hpp"

namespace kovane::git {
namespace {

using testing::readText;

// The client is built on the environment, so the environment is declared first and destroyed after
// it.
class LibGit2ClientTest : public ::testing::Test {
 protected:
  CloneResult cloneStarter(std::string* progress = nullptr) {
    TransferOptions options;
    if (progress != nullptr) options.progress = [progress](std::string_view text) { progress->append(text); };
    return client.clone(starter.builder.fileUrl(), target(), options);
  }
  // Neither "nested" nor "clone" exists beforehand, so a clone to this path also has to create the
  // parent folder.
  std::filesystem::path target() const { return folder.path() / "nested" / "clone"; }

  testing::StarterRepository starter;
  testing::FakeEnvironment environment;
  LibGit2Client client{environment};
  testing::TempDir folder;
};

TEST_F(LibGit2ClientTest, CloneCreatesTheFolderAndChecksOutTheDefaultBranch) {
  CloneResult clone = cloneStarter();
  ASSERT_TRUE(clone.ok()) << clone.error;
  EXPECT_EQ(readText(target() / "src" / "version.txt"), "1.2.0\n");
  EXPECT_EQ(readText(target() / "docs" / "README.md"), "Nested notes\n");
  // This file belongs to the feature branch, so its absence shows that the default branch was
  // checked out.
  EXPECT_FALSE(std::filesystem::exists(target() / "src" / "feature.txt"));
  // Git records whether a file is executable; masking with the owner's execute bit checks that the
  // check-out carried it over, whatever the umask did to the other bits.
  auto mode = std::filesystem::status(target() / "gradlew").permissions();
  EXPECT_NE(mode & std::filesystem::perms::owner_exec, std::filesystem::perms::none);
  std::string error;
  auto workTree = clone.repository->workTree(error);
  ASSERT_TRUE(workTree) << error;
  // Compares the folders themselves, not their spelling, so a trailing slash or a symbolic link in
  // the temporary path makes no difference.
  EXPECT_TRUE(std::filesystem::equivalent(*workTree, target()));
}

TEST_F(LibGit2ClientTest, FetchingEveryReferenceMakesRemoteBranchesLocal) {
  CloneResult clone = cloneStarter();
  ASSERT_TRUE(clone.ok()) << clone.error;
  EXPECT_FALSE(clone.repository->hasLocalBranch("feature"));
  // A clone keeps the remote's other branches under refs/remotes/origin. The first refspec copies
  // each reference under its own name, so refs/heads/feature becomes a local branch; the second
  // stores the remote's HEAD as a branch literally called "HEAD".
  std::string error = clone.repository->fetch("origin", {"refs/*:refs/*", "HEAD:refs/heads/HEAD"}, {});
  ASSERT_EQ(error, "");
  EXPECT_TRUE(clone.repository->hasLocalBranch("feature"));
  EXPECT_TRUE(clone.repository->hasLocalBranch("HEAD"));
  EXPECT_FALSE(clone.repository->hasLocalBranch("missing"));
  // A fresh clone knows its source as "origin" alone, so a fetch from "upstream" has no remote to
  // use and must return an error text.
  EXPECT_NE(clone.repository->fetch("upstream", {"refs/*:refs/*"}, {}), "");
}

TEST_F(LibGit2ClientTest, OnlyAFullIdOfACommitInTheRepositoryNamesACommit) {
  CloneResult clone = cloneStarter();
  ASSERT_TRUE(clone.ok()) << clone.error;
  const std::string id = starter.commits.at("v1.0.0");
  struct Case {
    std::string id;
    bool found;
  };
  // An id has to be exactly 40 hexadecimal digits and name a commit that is present. The 12-digit
  // case is a true prefix of a real id and still fails; the one with "0" appended has 41
  // characters, which a check that read just the first 40 would wrongly accept.
  const Case cases[] = {
      {id, true},
      {id.substr(0, 12), false},
      {std::string(40, 'z'), false},
      {std::string(40, '0'), false},
      {"0123456789abcdef0123456789abcdef01234567", false},
      {id + "0", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(clone.repository->hasCommit(c.id), c.found) << c.id;
}

TEST_F(LibGit2ClientTest, ChecksOutACommitOrABranchReference) {
  CloneResult clone = cloneStarter();
  ASSERT_TRUE(clone.ok()) << clone.error;
  // Brings refs/heads/feature into the clone; without it the branch check-out below would have no
  // local reference to follow.
  ASSERT_EQ(clone.repository->fetch("origin", {"refs/*:refs/*"}, {}), "");

  ASSERT_EQ(clone.repository->checkoutCommit(starter.commits.at("v1.0.0")), "");
  EXPECT_EQ(readText(target() / "src" / "version.txt"), "1.0.0\n");
  // Checking out a commit detaches HEAD, so the file holds the bare id; after a branch check-out
  // it holds a "ref:" line instead, which keeps later commits on that branch.
  EXPECT_EQ(readText(target() / ".git" / "HEAD"), starter.commits.at("v1.0.0") + "\n");

  ASSERT_EQ(clone.repository->checkoutReference("refs/heads/feature"), "");
  EXPECT_EQ(readText(target() / "src" / "feature.txt"), "feature\n");
  EXPECT_EQ(readText(target() / ".git" / "HEAD"), "ref: refs/heads/feature\n");

  EXPECT_NE(clone.repository->checkoutReference("refs/heads/master"), "");
  // A refused check-out must not move HEAD: it still names the branch of the last one that
  // succeeded.
  EXPECT_EQ(readText(target() / ".git" / "HEAD"), "ref: refs/heads/feature\n");
}

TEST_F(LibGit2ClientTest, ACheckOutLeavesALocallyChangedFileAlone) {
  CloneResult clone = cloneStarter();
  ASSERT_TRUE(clone.ok()) << clone.error;
  // The file holds 1.2.0 in the clone and 1.0.0 in the target commit, so the check-out would have
  // to overwrite this edit to go through.
  testing::writeText(target() / "src" / "version.txt", "mine\n");
  EXPECT_NE(clone.repository->checkoutCommit(starter.commits.at("v1.0.0")), "");
  EXPECT_EQ(readText(target() / "src" / "version.txt"), "mine\n");
}

// A tree with a folder named ".git" is refused by the check-out, after the
// objects arrived: the clone fails as a whole and leaves nothing behind.
TEST_F(LibGit2ClientTest, AHeadThatCannotBeCheckedOutLeavesNoClone) {
  testing::GitRepositoryBuilder hostile;
  // Feeds a listing to git's mktree on standard input and returns the new tree's id. Taking 40
  // characters drops the newline after it. Trees are written directly because git's ordinary add
  // would not take a path inside ".git".
  auto mktree = [this, &hostile](const std::string& listing) {
    testing::RunResult made =
        testing::runProgram("/usr/bin/git", {"mktree"}, {{"HOME", folder.path().string()}}, listing,
                            hostile.work(), std::chrono::seconds(60));
    EXPECT_EQ(made.status, 0) << made.err;
    return made.out.substr(0, 40);
  };
  // An ordinary commit comes first so that the object store holds a blob, which both handmade
  // trees can then point at.
  hostile.write("ok.txt", "fine\n");
  hostile.commit("fine");
  std::string blob = hostile.git({"rev-parse", "HEAD:ok.txt"}).substr(0, 40);
  std::string inner = mktree("100644 blob " + blob + "\tconfig\n");
  // The top tree lists the inner tree under the name ".git", so a check-out would have to write
  // ".git/config" from repository content.
  std::string top = mktree("040000 tree " + inner + "\t.git\n100644 blob " + blob + "\tok.txt\n");
  std::string commit = hostile.git({"commit-tree", top, "-m", "hostile"}).substr(0, 40);
  // The new commit was made without touching any branch; moving main to it makes it the head that
  // a clone tries to check out.
  hostile.git({"update-ref", "refs/heads/main", commit});
  hostile.publish();

  // Cleaning up depends on what was there before: a folder the clone made must go, while one the
  // caller had already made must stay, but empty.
  for (bool existed : {false, true}) {
    std::filesystem::path target = folder.path() / (existed ? "existing" : "absent");
    if (existed) std::filesystem::create_directories(target);
    CloneResult clone = client.clone(hostile.fileUrl(), target, {});
    EXPECT_FALSE(clone.ok());
    EXPECT_NE(clone.error.find(".git"), std::string::npos) << clone.error;
    EXPECT_EQ(std::filesystem::exists(target), existed);
    if (existed) {
      EXPECT_TRUE(std::filesystem::is_empty(target));
    }
  }
}

TEST_F(LibGit2ClientTest, AMissingRepositoryIsAnError) {
  CloneResult clone = client.clone("file://" + (folder.path() / "absent.git").string(), target(), {});
  EXPECT_FALSE(clone.ok());
  EXPECT_NE(clone.error, "");
}

TEST_F(LibGit2ClientTest, AnUnreadableCertificateBundleIsAnError) {
  // The clone below uses a file URL and needs no TLS, yet it must still fail: a bundle that cannot
  // be read is reported whatever the transport.
  environment.set("SSL_CERT_FILE", (folder.path() / "absent.pem").string());
  CloneResult clone = cloneStarter();
  EXPECT_FALSE(clone.ok());
  EXPECT_NE(clone.error.find("certificates"), std::string::npos) << clone.error;
}

// libgit2's folders for the system, XDG and global files pointed at folders of
// the test for its life, then back at the defaults.
class ConfigurationFolders {
 public:
  // Creates "system", "xdg" and "home" below the root and points one level at each, so the
  // machine's own git configuration cannot affect a test. Throws when the library is unavailable,
  // before any search path has changed.
  explicit ConfigurationFolders(const std::filesystem::path& root) {
    std::string error;
    git_ = Git2Library::get(error);
    if (git_ == nullptr) throw std::runtime_error(error);
    for (auto [level, name] : levels) {
      std::filesystem::create_directories(root / name);
      git_->opts(GIT_OPT_SET_SEARCH_PATH, level, (root / name).c_str());
    }
  }
  ~ConfigurationFolders() {
    // A null path restores libgit2's default for that level. The setting outlives the object
    // otherwise, and later tests in the process would go on looking in a deleted folder.
    for (auto [level, name] : levels) git_->opts(GIT_OPT_SET_SEARCH_PATH, level, nullptr);
  }
  // A copy would reset the search paths when it was destroyed, while the first object still relied
  // on them.
  ConfigurationFolders(const ConfigurationFolders&) = delete;
  ConfigurationFolders& operator=(const ConfigurationFolders&) = delete;

 private:
  // Each level looks for a file name of its own: "gitconfig" in the system folder, "config" in the
  // XDG folder and ".gitconfig" in the home folder.
  static constexpr std::pair<git_config_level_t, const char*> levels[] = {
      {GIT_CONFIG_LEVEL_SYSTEM, "system"}, {GIT_CONFIG_LEVEL_XDG, "xdg"}, {GIT_CONFIG_LEVEL_GLOBAL, "home"}};
  const Git2Library* git_ = nullptr;
};

TEST_F(LibGit2ClientTest, TheProxyIsReadFromGitsFilesAndNamesTheFileThatSetsIt) {
  ConfigurationFolders folders(folder.path());
  const std::filesystem::path home = folder.path() / "home", xdg = folder.path() / "xdg",
                              system = folder.path() / "system";
  const std::string url = "https://git.test/org/repo.git";
  environment.set("https_proxy", "http://127.0.0.1:2");

  // No configuration file exists yet, so the environment variable decides.
  EXPECT_EQ(client.proxyFor(url).setting, "https_proxy");

  testing::writeText(system / "gitconfig", "[http]\n\tproxy = http://127.0.0.1:3\n");
  // Three candidates now compete: port 2 from the environment, port 3 from the general http.proxy
  // and port 4 from the key for this host. Port 4 has to win, and the result names its key and
  // file.
  testing::writeText(xdg / "config", "[http \"https://git.test\"]\n\tproxy = http://127.0.0.1:4\n");
  GitProxy proxy = client.proxyFor(url);
  EXPECT_EQ(proxy.url, "http://127.0.0.1:4");
  EXPECT_EQ(proxy.setting, "http.https://git.test.proxy");
  EXPECT_EQ(proxy.origin, (xdg / "config").string());

  // The global file over the others; a key without a value is passed over.
  testing::writeText(home / ".gitconfig", "[http \"https://git.test\"]\n\tproxy\n[include]\n\tpath = more\n");
  // The include path is relative, so it resolves beside .gitconfig. The proxy of remote "origin"
  // set there, port 5, wins over the host's key with port 4, and the origin tells the user which
  // file led to it.
  testing::writeText(home / "more", "[remote \"origin\"]\n\tproxy = http://127.0.0.1:5\n");
  proxy = client.proxyFor(url);
  EXPECT_EQ(proxy.url, "http://127.0.0.1:5");
  EXPECT_EQ(proxy.origin, "a file included from " + (home / ".gitconfig").string());

  // The section header is never closed, so the file cannot be parsed. The result must be an error
  // naming that file, not a silent return to the XDG file's proxy.
  testing::writeText(home / ".gitconfig", "[http\n");
  proxy = client.proxyFor(url);
  EXPECT_TRUE(proxy.error.starts_with("cannot read git's configuration: ")) << proxy.error;
  EXPECT_NE(proxy.error.find((home / ".gitconfig").string()), std::string::npos) << proxy.error;
}

TEST_F(LibGit2ClientTest, TheProxyIsChosenForTheUrlThatInsteadOfMakes) {
  ConfigurationFolders folders(folder.path());
  const std::filesystem::path gitconfig = folder.path() / "home" / ".gitconfig";
  testing::writeText(gitconfig,
                     "[url \"https://mirror.test/\"]\n\tinsteadOf = https://git.test/\n"
                     "[url \"https://127.0.0.1:8443/\"]\n\tinsteadOf = https://git.test/local/\n"
                     "[http \"https://mirror.test\"]\n\tproxy = http://127.0.0.1:6\n");
  GitProxy proxy = client.proxyFor("https://git.test/org/repo.git");
  EXPECT_EQ(proxy.url, "http://127.0.0.1:6");
  EXPECT_EQ(proxy.setting, "http.https://mirror.test.proxy");
  ASSERT_TRUE(proxy.rewritten && proxy.rewritten->by);
  EXPECT_EQ(proxy.rewritten->url, "https://mirror.test/org/repo.git");
  // Git ignores case in the last part of a key and libgit2 reports it in lower case, hence
  // "insteadof"; the URL in the middle is kept as written.
  EXPECT_EQ(proxy.rewritten->by->key, "url.https://mirror.test/.insteadof");
  EXPECT_EQ(proxy.rewritten->by->origin, gitconfig.string());

  proxy = client.proxyFor("https://git.test/local/repo.git");
  // Whether the address is loopback is judged after the rewrite: git.test itself is not.
  EXPECT_TRUE(proxy.loopback);
  EXPECT_EQ(proxy.rewritten->url, "https://127.0.0.1:8443/repo.git");
}

// libgit2 1.5 ends the process on such a key at its first clone or fetch: the client refuses first.
TEST_F(LibGit2ClientTest, AnInsteadOfWithoutAValueFailsTheCloneAndTheFetchInsteadOfTheProcess) {
  ConfigurationFolders folders(folder.path());
  const std::filesystem::path gitconfig = folder.path() / "home" / ".gitconfig";
  // Cloned while the configuration is still valid, because the fetch check below needs an open
  // repository and no clone succeeds once the key is in place.
  CloneResult cloned = cloneStarter();
  ASSERT_TRUE(cloned.ok()) << cloned.error;
  for (auto [key, named] : {std::pair{"insteadOf", "insteadof"}, {"pushInsteadOf", "pushinsteadof"}}) {
    SCOPED_TRACE(key);
    testing::writeText(gitconfig, std::string("[url \"https://mirror.test/\"]\n\t") + key + "\n");
    const std::string why =
        std::string("url.https://mirror.test/.") + named + " in " + gitconfig.string() +
        " has no value, which libgit2 cannot read: give it the URL it stands for, or remove it";
    EXPECT_EQ(client.proxyFor("https://git.test/r.git").error, why);
    CloneResult again = client.clone(starter.builder.fileUrl(), folder.path() / "again", {});
    EXPECT_FALSE(again.ok());
    EXPECT_EQ(again.error, why);
    // The refusal comes without leaving a destination folder behind.
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "again"));
    // This repository was opened before the bad key was written, so the check has to be made for
    // each fetch and not just on opening.
    EXPECT_EQ(cloned.repository->fetch("origin", {"+refs/heads/*:refs/remotes/origin/*"}, {}), why);
  }
}

}  // namespace
}  // namespace kovane::git

namespace kovane::git {
namespace {

// Members are built in the order declared: the server needs the starter repository and the
// certificates, and the constructor body then makes the client trust their authority. The server's
// root is the folder that holds the bare repository, so "starter.git" is a path directly below it.
class LibGit2OverHttpsTest : public ::testing::Test {
 protected:
  LibGit2OverHttpsTest() { environment.set("SSL_CERT_FILE", certificates.authorityFile().string()); }
  CloneResult cloneStarter(const TransferOptions& options = {}) {
    return client.clone(server.url("starter.git"), folder.path() / "clone", options);
  }

  testing::StarterRepository starter;
  testing::TestCertificates certificates;
  testing::GitHttpServer server{starter.builder.bare().parent_path(), certificates};
  testing::FakeEnvironment environment;
  LibGit2Client client{environment};
  testing::TempDir folder;
};

TEST_F(LibGit2OverHttpsTest, ClonesAndFetchesOverSmartHttpTrustingTheChosenAuthority) {
  std::string progress;
  TransferOptions options;
  options.progress = [&progress](std::string_view text) { progress.append(text); };
  CloneResult clone = cloneStarter(options);
  ASSERT_TRUE(clone.ok()) << clone.error;
  EXPECT_EQ(readText(folder.path() / "clone" / "src" / "version.txt"), "1.2.0\n");
  EXPECT_NE(progress, "");
  EXPECT_EQ(clone.repository->fetch("origin", {"refs/*:refs/*"}, options), "");
  EXPECT_TRUE(clone.repository->hasLocalBranch("feature"));
}

TEST_F(LibGit2OverHttpsTest, AServerOutsideTheTrustedAuthoritiesIsRefused) {
  testing::TestCertificates other;
  // The constructor pointed this variable at the server's own authority. It is removed so that the
  // unrelated authority in CURL_CA_BUNDLE is the one the client goes by.
  environment.set("SSL_CERT_FILE", std::nullopt);
  environment.set("CURL_CA_BUNDLE", other.authorityFile().string());
  CloneResult clone = cloneStarter();
  EXPECT_FALSE(clone.ok());
  EXPECT_NE(clone.error.find("certificate"), std::string::npos) << clone.error;
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "clone" / "src"));
}

TEST_F(LibGit2OverHttpsTest, CredentialsAreAnsweredOnlyToTheChallengeAndNeverInTheUrl) {
  server.requireAuth("dev", "s3cret");
  struct Case {
    std::optional<http::BasicAuth> credentials;
    bool cloned;
  };
  const Case cases[] = {{std::nullopt, false},
                        {http::BasicAuth{"dev", "wrong"}, false},
                        {http::BasicAuth{"dev", "s3cret"}, true}};
  int index = 0;
  for (const Case& c : cases) {
    TransferOptions options;
    options.credentials = c.credentials;
    CloneResult clone =
        client.clone(server.url("starter.git"), folder.path() / std::to_string(index++), options);
    EXPECT_EQ(clone.ok(), c.cloned) << clone.error;
    EXPECT_EQ(clone.error.find("s3cret"), std::string::npos);
  }
  // Basic authentication travels in a header, so neither the user name nor the password may appear
  // in a request's target.
  for (const auto& seen : server.requests()) {
    EXPECT_EQ(seen.target.find("s3cret"), std::string::npos) << seen.target;
    EXPECT_EQ(seen.target.find("dev"), std::string::npos) << seen.target;
  }
  EXPECT_EQ(server.requests().front().credentials, "");
}

}  // namespace
}  // namespace kovane::git
