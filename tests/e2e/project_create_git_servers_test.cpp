// `project create` against git servers as they are run: git's own http-backend
// behind Debian's nginx and fcgiwrap, with certificates made the standard way,
// and Debian's squid as the proxy of the outside world.
#include <gtest/gtest.h>

#include "fakes/nginx_git_server.hpp"
#include "fakes/squid_proxy.hpp"
#include "support/binary_runner.hpp"
#include "support/file_text.hpp"
#include "support/git_repository_builder.hpp"
#include "support/test_certificates.hpp"

namespace kovane::testing {
namespace {

namespace fs = std::filesystem;

// One starter repository, one certificate authority and one home for the command. The nginx server
// is made in each test, since its login and its certificate differ from test to test.
class ProjectCreateGitServersTest : public ::testing::Test {
 protected:
  // The members are complete before the constructor's body runs, so the authority's file can
  // already be named here.
  ProjectCreateGitServersTest() { trust(certificates); }

  // Replaces the authority trusted before, so after a second call only the new one counts.
  void trust(const TestCertificates& authority) {
    runner.setEnv("SSL_CERT_FILE", authority.authorityFile().string());
  }

  // The folder that holds the bare repository is what nginx serves, which makes the repository's
  // address end in "starter.git".
  fs::path repositories() const { return starter.builder.bare().parent_path(); }
  fs::path project(const std::string& name) const { return runner.home() / name; }

  RunResult create(const std::string& url, const std::string& folder, std::vector<std::string> more = {}) {
    // The folder is relative, so the project lands in the runner's home, where project() looks for
    // it.
    std::vector<std::string> args = {"project", "create", "com.acme.shop", "-r", url, "-d",
                                     folder,    "-v",     "2.0.0"};
    args.insert(args.end(), more.begin(), more.end());
    return runner.run(args);
  }

  // What git itself makes of the server, with the same trusted authority and the same proxies.
  RunResult gitLsRemote(const std::string& url, const TestCertificates& authority) {
    // The environment is built from nothing, so the developer's git settings have no part in the
    // answer. HOME is the command's own, which gives both the same .gitconfig, and with the prompt
    // off git fails where it would otherwise wait for a login.
    std::map<std::string, std::string> environment = {{"HOME", runner.home().string()},
                                                      {"GIT_SSL_CAINFO", authority.authorityFile().string()},
                                                      {"GIT_TERMINAL_PROMPT", "0"}};
    if (const char* path = std::getenv("PATH")) environment["PATH"] = path;
    return runProgram("/usr/bin/git", {"ls-remote", url}, environment, "", runner.home(),
                      std::chrono::seconds(60));
  }

  StarterRepository starter;
  TestCertificates certificates;
  BinaryRunner runner;
};

TEST_F(ProjectCreateGitServersTest,
       CredentialsAreAnsweredToNginxOverHttpAndHttpsWithTheConnectionKeptOrClosed) {
  // Counts on through both servers, from shop0 to shop5, because a destination that already exists
  // is refused.
  int index = 0;
  for (bool keepAlive : {true, false}) {
    NginxGitServer server(repositories(), certificates,
                          {.user = "dev", .password = "s3cret pass", .keepAlive = keepAlive});
    // The last address differs from the second only in the host name, so one certificate has to
    // serve both an address and a name.
    for (const std::string& url : {server.httpUrl("starter.git"), server.httpsUrl("starter.git"),
                                   server.httpsUrl("starter.git", "localhost")}) {
      SCOPED_TRACE(url + (keepAlive ? " kept open" : " closed"));
      std::string folder = "shop" + std::to_string(index++);
      // The password holds a blank, which has to survive the way to the server. The searches below
      // use only the part before the blank, so they also find the password where the blank is
      // written differently.
      RunResult result = create(url, folder, {"--auth", "dev:s3cret pass", "-b", "feature"});
      EXPECT_EQ(result.status, 0) << result.err;
      EXPECT_EQ(readText(project(folder) / "src" / "feature.txt"), "feature\n");
      EXPECT_EQ((result.out + result.err).find("s3cret"), std::string::npos);
      // The whole tree is read, not just the starter's own files, because a stored remote address
      // could carry the login.
      for (const auto& entry : fs::recursive_directory_iterator(project(folder))) {
        if (entry.is_regular_file()) {
          EXPECT_EQ(readText(entry.path()).find("s3cret"), std::string::npos);
        }
      }
    }
    // nginx asked each clone and each fetch first, and then served the user it knew.
    std::string log = server.accessLog();
    // The "-" is a request without a user: the first one goes out without the login, and the login
    // follows only when the server has asked for it.
    EXPECT_NE(log.find("401 - GET /starter.git/info/refs?service=git-upload-pack\n"), std::string::npos)
        << log;
    EXPECT_NE(log.find("200 dev POST /starter.git/git-upload-pack\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("s3cret"), std::string::npos) << log;
  }
}

TEST_F(ProjectCreateGitServersTest, ARepositoryThatAsksForCredentialsSaysHowToGiveThem) {
  NginxGitServer server(repositories(), certificates, {.user = "dev", .password = "s3cret"});
  const std::string url = server.httpsUrl("starter.git");
  struct Case {
    std::vector<std::string> auth;
    std::string error;
  };
  const Case cases[] = {
      {{}, "the repository asks for credentials: --auth user:password gives them"},
      {{"--auth", "dev:wrong"}, "the remote repository refused the credentials"},
  };
  for (const Case& c : cases) {
    // Both cases use the same folder, which works only because a refused creation leaves nothing
    // behind.
    RunResult result = create(url, "shop", c.auth);
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(
        result.err.ends_with("\nCould not connect to a remote repository '" + url + " " + c.error + "\n"))
        << result.err;
    EXPECT_FALSE(fs::exists(project("shop")));
  }
}

TEST_F(ProjectCreateGitServersTest, ForProgramsTheRemotesProgressIsLeftOut) {
  NginxGitServer server(repositories(), certificates);
  // This run shows that the server does send progress; without it, the missing progress in the
  // second run would prove nothing.
  RunResult forPeople = create(server.httpsUrl("starter.git"), "people");
  EXPECT_EQ(forPeople.status, 0) << forPeople.err;
  EXPECT_NE(forPeople.err.find("Counting objects"), std::string::npos) << forPeople.err;

  runner.setEnv("KOVANE_CLI_OUTPUT", "json");
  RunResult forPrograms = create(server.httpsUrl("starter.git"), "programs");
  EXPECT_EQ(forPrograms.status, 0) << forPrograms.err;
  EXPECT_EQ(forPrograms.out, "");
  // The shorter word also catches the other progress lines that speak of objects, not only the
  // counting.
  EXPECT_EQ(forPrograms.err.find("objects"), std::string::npos) << forPrograms.err;
  EXPECT_TRUE(fs::exists(project("programs") / "gradlew"));
}

// Accepted where git accepts it, refused where git refuses it: the address entries of subjectAltName
// count for an address, and a DNS entry that spells an address does not.
TEST_F(ProjectCreateGitServersTest, ServerCertificatesAreJudgedAsGitJudgesThem) {
  // A row gives the names in the certificate, the host the URL uses and whether the connection
  // must be accepted.
  struct Case {
    ServerNames names;
    std::string host;
    bool accepted;
  };
  // The first two rows show that the default names cover both the address and localhost. In the
  // others, an entry of the wrong kind or for another address is not enough, and the last row
  // shows that a fitting common name does not make up for it.
  const Case cases[] = {
      {{}, "127.0.0.1", true},
      {{}, "localhost", true},
      {{.commonName = "127.0.0.1", .alternativeNames = "DNS:127.0.0.1"}, "127.0.0.1", false},
      {{.commonName = "localhost", .alternativeNames = "DNS:localhost"}, "127.0.0.1", false},
      {{.commonName = "localhost", .alternativeNames = "IP:127.0.0.2"}, "127.0.0.1", false},
      {{.commonName = "localhost", .alternativeNames = "IP:127.0.0.1"}, "localhost", false},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.names.commonName + " / " + c.names.alternativeNames + " at " + c.host);
    TestCertificates shaped(c.names);
    NginxGitServer server(repositories(), shaped);
    const std::string url = server.httpsUrl("starter.git", c.host);
    // git is the measure for the table: when it judges a row differently, this line fails apart
    // from the command's own result below.
    EXPECT_EQ(gitLsRemote(url, shaped).status == 0, c.accepted) << "git itself";
    // Trusting the authority of this very certificate leaves the names as the only ground for a
    // refusal.
    trust(shaped);
    std::string folder = "shop" + std::to_string(index++);
    RunResult result = create(url, folder);
    EXPECT_EQ(result.status, c.accepted ? 0 : 1) << result.err;
    EXPECT_EQ(fs::exists(project(folder) / "gradlew"), c.accepted);
    if (!c.accepted) {
      EXPECT_NE(result.err.find("certificate"), std::string::npos) << result.err;
    }
  }
}

TEST_F(ProjectCreateGitServersTest, AnUntrustedCertificateForTheAddressIsStillRefused) {
  // A second authority, which did not sign the server's certificate. The names do fit the address,
  // so the refusal has to come from the signature.
  TestCertificates other;
  NginxGitServer server(repositories(), certificates);
  trust(other);
  RunResult result = create(server.httpsUrl("starter.git"), "shop");
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.err.find("not correctly signed by the trusted CA"), std::string::npos) << result.err;
  EXPECT_FALSE(fs::exists(project("shop")));
}

// Where libgit2 would end the process (a null pointer), the command fails and says why.
TEST_F(ProjectCreateGitServersTest, AnInsteadOfWithoutAValueIsReportedAndLeavesNoProject) {
  NginxGitServer server(repositories(), certificates);
  // A key without "=" is valid in a git configuration file and has no value at all, which differs
  // from an empty one. The message names the key as git normalises it, with "insteadof" in lower
  // case.
  writeText(runner.home() / ".gitconfig", "[url \"https://mirror.test/\"]\n\tinsteadOf\n");
  const std::string url = server.httpsUrl("starter.git");
  RunResult result = create(url, "shop");
  EXPECT_EQ(result.status, 1);
  EXPECT_TRUE(result.err.ends_with(
      "\nCould not connect to a remote repository '" + url + " url.https://mirror.test/.insteadof in " +
      (runner.home() / ".gitconfig").string() +
      " has no value, which libgit2 cannot read: give it the URL it stands for, or "
      "remove it\n"))
      << result.err;
  EXPECT_FALSE(fs::exists(project("shop")));
}

// The proxies in every form that git and libgit2 read: the variables and git's http.proxy.
class ProjectCreateThroughProxyTest : public ProjectCreateGitServersTest {
 protected:
  // The variables and the git setting are in force together, so a direct connection in a test
  // cannot come from one form having been left out.
  ProjectCreateThroughProxyTest() {
    for (const char* variable : {"https_proxy", "HTTPS_PROXY", "http_proxy"})
      runner.setEnv(variable, proxy.url());
    writeText(runner.home() / ".gitconfig", "[http]\n\tproxy = " + proxy.url() + "\n");
  }

  // The entry gives git.test the loopback address within the proxy, so a tunnel to that name ends
  // at the local nginx.
  SquidProxy proxy{{"127.0.0.1 git.test"}};
};

TEST_F(ProjectCreateThroughProxyTest, ClonesFromLoopbackNeverGoThroughAProxy) {
  NginxGitServer server(repositories(), certificates);
  int index = 0;
  for (const std::string& url : {server.httpsUrl("starter.git", "localhost"), server.httpsUrl("starter.git"),
                                 server.httpUrl("starter.git", "localhost")}) {
    std::string folder = "shop" + std::to_string(index++);
    RunResult result = create(url, folder, {"-b", "feature"});
    EXPECT_EQ(result.status, 0) << url << "\n" << result.err;
  }
  // The two logs belong together: the empty one shows that the proxy was passed by, the other that
  // the clones did reach the server.
  EXPECT_EQ(proxy.settledLog(), "");
  EXPECT_NE(server.accessLog(), "");
}

// The rule is for the host the clone reaches, which git's insteadOf may change.
TEST_F(ProjectCreateThroughProxyTest,
       AUrlThatInsteadOfTakesToLoopbackGoesDirectAndTheOtherWayThroughTheProxy) {
  TestCertificates named({.commonName = "git.test", .alternativeNames = "DNS:git.test,IP:127.0.0.1"});
  NginxGitServer server(repositories(), named);
  trust(named);
  const std::string port = std::to_string(server.httpsPort());
  writeText(runner.home() / ".gitconfig",
            "[http]\n\tproxy = " + proxy.url() + "\n[url \"https://127.0.0.1:" + port +
                "/\"]\n\tinsteadOf = https://git.test:" + port + "/\n[url \"https://git.test:" + port +
                "/\"]\n\tinsteadOf = https://localhost:" + port + "/\n");
  RunResult toLoopback = create("https://git.test:" + port + "/starter.git", "shop0");
  EXPECT_EQ(toLoopback.status, 0) << toLoopback.err;
  RunResult fromLoopback = create("https://localhost:" + port + "/starter.git", "shop1");
  EXPECT_EQ(fromLoopback.status, 0) << fromLoopback.err;
  // One tunnel, for the clone that reaches git.test, its two requests over the connection kept open.
  EXPECT_EQ(proxy.settledLog(), "CONNECT git.test:" + port + "\n");
}

TEST_F(ProjectCreateThroughProxyTest, OtherHostsStillGoThroughTheProxyTheUserSet) {
  TestCertificates named({.commonName = "git.test", .alternativeNames = "DNS:git.test"});
  NginxGitServer server(repositories(), named);
  trust(named);
  // Only over HTTPS: libgit2 1.5 sends a plain HTTP request meant for a proxy to the server itself.
  struct Case {
    std::string url;
    bool gitSetting;  // else only the variables
  };
  // The order matters, as the runner keeps its state from row to row. The first pass removes the
  // git setting and leaves the variables; the second removes the variables and writes the setting
  // again. The other way round, the second pass would have no proxy at all.
  const Case cases[] = {
      {server.httpsUrl("starter.git", "git.test"), false},
      {server.httpsUrl("starter.git", "git.test"), true},
  };
  int index = 0;
  for (const Case& c : cases) {
    if (!c.gitSetting) fs::remove(runner.home() / ".gitconfig");
    if (c.gitSetting) {
      for (const char* variable : {"https_proxy", "HTTPS_PROXY", "http_proxy"})
        runner.setEnv(variable, std::nullopt);
      writeText(runner.home() / ".gitconfig", "[http]\n\tproxy = " + proxy.url() + "\n");
    }
    std::string folder = "shop" + std::to_string(index++);
    RunResult result = create(c.url, folder);
    EXPECT_EQ(result.status, 0) << c.url << "\n" << result.err;
  }
  std::string log = proxy.settledLog();
  // One tunnel for each clone's two requests over the connection kept open.
  const std::string tunnel = "CONNECT git.test:" + std::to_string(server.httpsPort()) + "\n";
  // Two clones make two equal lines; a clone that went direct would leave one missing.
  EXPECT_EQ(log, tunnel + tunnel);
}

}  // namespace
}  // namespace kovane::testing
