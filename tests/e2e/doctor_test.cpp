// `kovane doctor` against the substitute servers on loopback: every endpoint
// setting points at one of them (or at a loopback port that refuses), so that
// no check reaches past this machine.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "fakes/artifact_server.hpp"
#include "fakes/management_server.hpp"
#include "fakes/market_routes.hpp"
#include "fakes/nginx_git_server.hpp"
#include "fakes/squid_proxy.hpp"
#include "support/binary_runner.hpp"
#include "support/file_text.hpp"
#include "support/git_repository_builder.hpp"
#include "support/port_turn.hpp"
#include "support/raw_http_server.hpp"
#include "support/temp_dir.hpp"
#include "support/test_certificates.hpp"

namespace kovane::testing {
namespace {

namespace fs = std::filesystem;

// A loopback port where nothing listens: bound, then closed again.
int refusingPort() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t size = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
  ::close(fd);
  return ntohs(address.sin_port);
}

// The report's lines of the check `name`: its own and, below a failure, the fix;
// times are written "N ms", since they differ from run to run.
std::string linesOf(const std::string& report, const std::string& name) {
  static const std::regex time("\\(\\d+ ms\\)");
  std::string found;
  std::size_t start = 0;
  bool inCheck = false;
  while (start < report.size()) {
    std::size_t end = report.find('\n', start);
    std::string line = report.substr(start, end - start + 1);
    start = end == std::string::npos ? report.size() : end + 1;
    bool isFix = line.starts_with("      fix: ");
    if (!isFix) inCheck = line.size() > 6 && line.substr(6).starts_with(name + ": ");
    if (inCheck) found += std::regex_replace(line, time, "(N ms)");
  }
  return found;
}

class Doctor : public ::testing::Test {
 protected:
  // Every run of the doctor asks the information endpoint on the fixed port
  // 2609: it takes its turn there, so that it never reaches another test's server.
  PortTurn informationTurn_{2609};

  Doctor() {
    management.requireAuth("admin", "secret");
    management.on("GET", "/repo/list", Reply::json(nlohmann::json::array()));
    installMarketRoute(market, {});
    artifacts.setVersions({"7.0.0"});
  }

  // A runner with a home of its own whose every endpoint is one of the substitute servers.
  std::unique_ptr<BinaryRunner> configuredRunner() const {
    auto runner = std::make_unique<BinaryRunner>();
    runner->setEnv("KOVANE_CLI_ARTIFACTS_URL", artifacts.url());
    runner->setEnv("CURL_CA_BUNDLE", artifacts.caFile().string());
    runner->setEnv("KOVANE_CLI_MARKET_URL", marketUrl(market));
    runner->setEnv("KOVANE_CLI_REMOTE_URL", management.url());
    runner->setEnv("KOVANE_CLI_GIT_URL", "http://127.0.0.1:" + std::to_string(refusingPort()) + "/");
    runner->setEnv("KOVANE_CLI_REMOTE_USER", "admin");
    runner->setEnv("KOVANE_CLI_REMOTE_PASS", "secret");
    return runner;
  }

  static fs::path storeOf(const BinaryRunner& runner) { return runner.home() / ".kovane"; }

  ArtifactServer artifacts;
  ManagementServer management;
  ManagementServer market;
};

TEST_F(Doctor, EveryCheckPassesWhenEveryEndpointAnswersAndTheStoreIsSound) {
  std::unique_ptr<ManagementServer> information;
  try {
    information = std::make_unique<ManagementServer>(2609);
  } catch (const std::exception& error) {
    GTEST_SKIP() << "port 2609 is in use by another program: " << error.what();
  }
  installInfoRoute(*information);
  auto made = configuredRunner();
  BinaryRunner& runner = *made;
  const fs::path store = storeOf(runner);
  fs::create_directories(store / "sandboxes" / "demo");
  writeText(store / "sandboxes" / "demo" / ".kovane", "distro = \"7.0.0\"\n");
  fs::create_directories(store / "distributions" / "kovane-zolt-linux-sdk-7.0.0" / "bin");
  fs::create_directories(store / "distributions" / "kovane-zolt-linux-sdk-7.0.0" / "jdk");
  writeText(store / "distributions" / "kovane-zolt-linux-sdk-7.0.0" / "bin" / "server.sh", "#!/bin/sh\n");

  RunResult result = runner.run({"doctor"});
  EXPECT_EQ(result.status, 0) << result.out;
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(linesOf(result.out, "store"), "ok    store: " + store.string() + " can be written\n");
  EXPECT_EQ(linesOf(result.out, "sandboxes"), "ok    sandboxes: 1 sandbox, every data file can be read\n");
  EXPECT_EQ(linesOf(result.out, "running record"),
            "ok    running record: no sandbox is recorded as running\n");
  EXPECT_EQ(linesOf(result.out, "distributions"),
            "ok    distributions: 1 present, each with its server script and jdk folder\n");
  EXPECT_EQ(linesOf(result.out, "tls"),
            "ok    tls: " + artifacts.caFile().string() + " (chosen by CURL_CA_BUNDLE): 1 certificate\n");
  EXPECT_EQ(linesOf(result.out, "proxy for management"),
            "ok    proxy for management: " + management.url() + ": direct\n");
  EXPECT_EQ(linesOf(result.out, "management"),
            "ok    management: " + management.url() + ": answers 401 Unauthorized (N ms)\n");
  EXPECT_EQ(linesOf(result.out, "credentials"),
            "ok    credentials: " + management.url() +
                "/repo/list: the credentials from KOVANE_CLI_REMOTE_USER and KOVANE_CLI_REMOTE_PASS are "
                "accepted: 200 OK (N ms)\n");
  EXPECT_EQ(linesOf(result.out, "information"),
            "ok    information: http://localhost:2609/server: answers 200 OK (N ms)\n");
  for (const char* library : {"libcurl", "libzip", "zlib", "libgit2", "libcrypto"})
    EXPECT_TRUE(linesOf(result.out, library).starts_with(std::string("ok    ") + library + ": lib"))
        << library;
  // The credentials stay out of the report.
  EXPECT_EQ(result.out.find("secret"), std::string::npos);
}

// Writes `text` with "$STORE" standing for the store of the run.
std::string inStore(std::string text, const fs::path& store) {
  for (std::size_t at; (at = text.find("$STORE")) != std::string::npos;) text.replace(at, 6, store.string());
  return text;
}

TEST_F(Doctor, EachFailureIsReportedWithItsFixAndEndsWithStatusOne) {
  TempDir hidden;
  writeText(hidden.path() / "libzip.so.4", "");
  RawHttpServer silent(RawHttpServer::Behaviour::Hang);
  const std::string refused = std::to_string(refusingPort());
  using Arrange = std::function<void(BinaryRunner&, const fs::path&)>;
  struct Case {
    const char* what;
    Arrange arrange;
    std::string check;
    // The check's lines exactly ("$STORE" for the store), or where they hold
    // the TLS library's or a time limit's words, the fix alone.
    std::string lines;
    std::string fixOnly = {};
  };
  const std::vector<Case> cases{
      {"a library hidden from the loader",
       [&](BinaryRunner& runner, const fs::path&) {
         runner.setEnv("LD_LIBRARY_PATH", hidden.path().string());
       },
       "libzip",
       "FAIL  libzip: libzip.so.4 not found: " + (hidden.path() / "libzip.so.4").string() +
           ": file too short\n      fix: apt-get install libzip4\n"},
      {"an unreadable record",
       [](BinaryRunner&, const fs::path& store) { fs::create_directories(store / "sandboxes" / ".kovane"); },
       "running record",
       "FAIL  running record: $STORE/sandboxes/.kovane cannot be read: Is a directory\n"
       "      fix: chmod u+rw $STORE/sandboxes/.kovane\n"},
      {"a stale record",
       [](BinaryRunner&, const fs::path& store) {
         writeText(store / "sandboxes" / ".kovane", "running = \"demo\"\nPID = 1\n");
         writeText(store / "running-process", "PID = 1\nstarted = \"no-such-boot/0\"\ngroup = 0\n");
       },
       "running record",
       "FAIL  running record: stale: sandbox 'demo' is recorded as running, but process 1 of its start has "
       "ended\n      fix: kovane sandbox list (clears the stale record)\n"},
      {"an unreadable data file",
       [](BinaryRunner&, const fs::path& store) {
         fs::create_directories(store / "sandboxes" / "demo" / ".kovane");
       },
       "sandboxes",
       "FAIL  sandboxes: cannot be read: $STORE/sandboxes/demo/.kovane (Is a directory)\n"
       "      fix: chmod u+rw on each data file named, or delete its sandbox\n"},
      {"a stray entry",
       [](BinaryRunner&, const fs::path& store) { writeText(store / "sandboxes" / "notes.txt", ""); },
       "sandboxes",
       "FAIL  sandboxes: stray entries: $STORE/sandboxes/notes.txt\n"
       "      fix: move or remove each entry named\n"},
      {"a distribution without its runtime",
       [](BinaryRunner&, const fs::path& store) {
         fs::create_directories(store / "distributions" / "kovane-zolt-linux-sdk-7.0.0" / "bin");
         writeText(store / "distributions" / "kovane-zolt-linux-sdk-7.0.0" / "bin" / "server.sh", "");
       },
       "distributions",
       "FAIL  distributions: $STORE/distributions/kovane-zolt-linux-sdk-7.0.0/jdk is missing\n"
       "      fix: remove the distribution's folder; it is downloaded again when a sandbox needs it\n"},
      {"a proxy that refuses",
       [&](BinaryRunner& runner, const fs::path&) {
         runner.setEnv("https_proxy", "http://user:proxysecret@127.0.0.1:" + refused);
         // Never contacted: only the proxy in force for it is.
         runner.setEnv("KOVANE_CLI_GIT_URL", "https://git.test/");
       },
       "proxy for git",
       "FAIL  proxy for git: https://git.test/: through http://127.0.0.1:" + refused +
           " (https_proxy), which does not answer: GET http://127.0.0.1:" + refused +
           ": Failed to connect to 127.0.0.1 port " + refused +
           " after 0 ms: Couldn't connect to server\n"
           "      fix: correct or unset https_proxy, or add the host to no_proxy\n"},
      {"a proxy that never answers",
       [&](BinaryRunner& runner, const fs::path&) {
         runner.setEnv("https_proxy", silent.url());
         runner.setEnv("KOVANE_CLI_GIT_URL", "https://git.test/");
       },
       "proxy for git", "", "correct or unset https_proxy, or add the host to no_proxy"},
      {"an untrusted certificate",
       [](BinaryRunner& runner, const fs::path&) { runner.setEnv("CURL_CA_BUNDLE", std::nullopt); },
       "artifact repository", "",
       "point CURL_CA_BUNDLE at a bundle that holds the certificate authority of the server"},
      {"a server that does not answer",
       [&](BinaryRunner& runner, const fs::path&) { runner.setEnv("KOVANE_CLI_REMOTE_URL", silent.url()); },
       "management", "", "start the server, or point KOVANE_CLI_REMOTE_URL at one that answers"},
      {"refused credentials",
       [](BinaryRunner& runner, const fs::path&) { runner.setEnv("KOVANE_CLI_REMOTE_PASS", "wrong"); },
       "credentials",
       "FAIL  credentials: " + management.url() +
           "/repo/list: the credentials from KOVANE_CLI_REMOTE_USER and KOVANE_CLI_REMOTE_PASS were refused: "
           "401 "
           "Unauthorized (N ms)\n      fix: correct KOVANE_CLI_REMOTE_USER and KOVANE_CLI_REMOTE_PASS\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto runner = configuredRunner();
    const fs::path store = storeOf(*runner);
    fs::create_directories(store / "sandboxes");
    c.arrange(*runner, store);
    RunResult result = runner->run({"doctor"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "");
    std::string lines = linesOf(result.out, c.check);
    if (c.fixOnly.empty()) {
      EXPECT_EQ(lines, inStore(c.lines, store)) << result.out;
    } else {
      EXPECT_TRUE(lines.starts_with("FAIL  " + c.check + ": ")) << result.out;
      EXPECT_TRUE(lines.ends_with("\n      fix: " + c.fixOnly + "\n")) << result.out;
    }
    EXPECT_EQ(result.out.find("secret"), std::string::npos) << result.out;
  }
}

TEST_F(Doctor, InAProjectFolderTheWrapperAndTheLinkedSandboxAreChecked) {
  struct Case {
    const char* what;
    const char* wrapperMode;  // none: no wrapper, no project
    const char* dataFile;     // none: the project has no data file
    std::string lines;        // "$DIR" stands for the project folder
  };
  const std::vector<Case> cases{
      {"no project", nullptr, nullptr, "skip  project wrapper: $DIR is no project folder (no gradlew)\n"},
      {"an unlinked project", "0755", nullptr,
       "ok    project wrapper: $DIR/gradlew can be run\n"
       "ok    project sandbox: not linked to a sandbox: the next project command asks for one\n"},
      {"a wrapper that cannot be run", "0644", "sandbox = \"demo\"\n",
       "FAIL  project wrapper: $DIR/gradlew cannot be run: Permission denied\n"
       "      fix: chmod +x $DIR/gradlew\n"
       "ok    project sandbox: linked to sandbox 'demo', which exists\n"},
      {"a link to a sandbox that is gone", "0755", "sandbox = \"gone\"\n",
       "ok    project wrapper: $DIR/gradlew can be run\n"
       "FAIL  project sandbox: linked to sandbox 'gone', which does not exist\n"
       "      fix: kovane sandbox create gone, or kovane project sandbox NAME to link another\n"},
      {"a data file that does not parse", "0755", "sandbox = \n",
       "ok    project wrapper: $DIR/gradlew can be run\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto runner = configuredRunner();
    const fs::path store = storeOf(*runner);
    fs::create_directories(store / "sandboxes" / "demo");
    writeText(store / "sandboxes" / "demo" / ".kovane", "distro = \"linux-sdk-7.0.0\"\n");
    TempDir project;
    if (c.wrapperMode) {
      writeText(project.path() / "gradlew", "#!/bin/sh\n");
      fs::permissions(project.path() / "gradlew",
                      std::string(c.wrapperMode) == "0755" ? fs::perms(0755) : fs::perms(0644));
    }
    if (c.dataFile) writeText(project.path() / ".kovane", c.dataFile);
    runner->setWorkingDir(project.path());
    RunResult result = runner->run({"doctor"});
    std::string expected = c.lines;
    for (std::size_t at; (at = expected.find("$DIR")) != std::string::npos;)
      expected.replace(at, 4, project.path().string());
    std::string lines = linesOf(result.out, "project wrapper") + linesOf(result.out, "project sandbox");
    if (std::string(c.what) == "a data file that does not parse") {
      EXPECT_TRUE(lines.starts_with(expected)) << result.out;
      EXPECT_NE(
          lines.find("FAIL  project sandbox: " + (project.path() / ".kovane").string() + " does not parse: "),
          std::string::npos)
          << result.out;
    } else {
      EXPECT_EQ(lines, expected) << result.out;
    }
    // The doctor reads the project as it stands: it makes no data file.
    EXPECT_EQ(fs::exists(project.path() / ".kovane"), c.dataFile != nullptr);
  }
}

TEST_F(Doctor, ForProgramsTheReportIsOneDocumentOfChecks) {
  auto runner = configuredRunner();
  runner->setEnv("KOVANE_CLI_OUTPUT", "json");
  runner->setEnv("KOVANE_CLI_REMOTE_PASS", "wrong");
  RunResult result = runner->run({"doctor"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "");
  ASSERT_TRUE(result.out.ends_with("}\n"));
  nlohmann::json report = nlohmann::json::parse(result.out);
  ASSERT_TRUE(report["checks"].is_array());
  bool sawRefusal = false;
  for (const nlohmann::json& check : report["checks"]) {
    EXPECT_EQ(check.size(), 4u) << check;
    for (const char* key : {"name", "state", "detail", "fix"}) EXPECT_TRUE(check[key].is_string()) << check;
    if (check["name"] == "credentials") {
      sawRefusal = true;
      EXPECT_EQ(check["state"], "fail");
      EXPECT_EQ(check["fix"], "correct KOVANE_CLI_REMOTE_USER and KOVANE_CLI_REMOTE_PASS");
    }
  }
  EXPECT_TRUE(sawRefusal);
}

TEST_F(Doctor, ThroughSquidEveryEndpointOnLoopbackStaysDirectAndTheProxyAnswers) {
  std::unique_ptr<SquidProxy> squid;
  try {
    squid = std::make_unique<SquidProxy>();
  } catch (const std::exception& error) {
    GTEST_SKIP() << "squid cannot be started: " << error.what();
  }
  auto runner = configuredRunner();
  runner->setEnv("https_proxy", squid->url());
  runner->setEnv("KOVANE_CLI_GIT_URL", "https://git.test/");
  RunResult result = runner->run({"doctor"});
  EXPECT_EQ(linesOf(result.out, "proxy for git"), "ok    proxy for git: https://git.test/: through " +
                                                      squid->url() +
                                                      " (https_proxy; answers); loopback is exempt\n");
  EXPECT_EQ(
      linesOf(result.out, "proxy for artifact repository"),
      "ok    proxy for artifact repository: " + artifacts.url() +
          "/api/search/versions?g=com.kovane.zolt&a=kovane-zolt-linux-sdk: direct (loopback is exempt from "
          "the proxy)\n");
  EXPECT_EQ(linesOf(result.out, "artifact repository"),
            "ok    artifact repository: " + artifacts.url() +
                "/api/search/versions?g=com.kovane.zolt&a=kovane-zolt-linux-sdk: answers 200 OK (N ms)\n");
}

// Git's clones take the proxy of git's own configuration before the variables:
// the doctor names the one a clone goes through, and a clone goes where it said.
TEST_F(Doctor, TheProxyForGitIsTheOneOfGitsConfigurationThatTheCloneGoesThrough) {
  StarterRepository starter;
  TestCertificates named({.commonName = "git.test", .alternativeNames = "DNS:git.test"});
  NginxGitServer server(starter.builder.bare().parent_path(), named);
  const std::string url = server.httpsUrl("starter.git", "git.test");
  const std::string refused = std::to_string(refusingPort());
  struct Case {
    const char* what;
    // With "$SQUID" for the proxy's address.
    std::string gitconfig;
    bool variable;  // https_proxy names squid too
    // The check's lines, with "$SQUID" and "$HOME"; a failure's own words left out after "...".
    std::string lines;
    bool cloned;
    std::string cloneError = {};
  };
  const std::vector<Case> cases{
      {"squid in http.proxy", "[http]\n\tproxy = $SQUID\n", false,
       "ok    proxy for git: " + url +
           ": through $SQUID (http.proxy in $HOME/.gitconfig; answers); loopback is "
           "exempt\n",
       true},
      {"squid for the URL alone",
       "[http \"https://git.test:" + std::to_string(server.httpsPort()) + "\"]\n\tproxy = $SQUID\n", false,
       "ok    proxy for git: " + url + ": through $SQUID (http.https://git.test:" +
           std::to_string(server.httpsPort()) + ".proxy in $HOME/.gitconfig; answers); loopback is exempt\n",
       true},
      {"nothing listens at http.proxy, squid in the variable",
       "[http]\n\tproxy = http://127.0.0.1:" + refused + "\n", true,
       "FAIL  proxy for git: " + url + ": through http://127.0.0.1:" + refused +
           " (http.proxy in $HOME/.gitconfig), which does not answer: ...\n"
           "      fix: correct or unset http.proxy (no_proxy does not apply to it): git config --file "
           "$HOME/.gitconfig --unset http.proxy\n",
       false, "could not connect to 127.0.0.1:" + refused + ": Connection refused"},
      {"an empty http.proxy, squid in the variable", "[http]\n\tproxy =\n", true,
       "FAIL  proxy for git: " + url +
           ": http.proxy in $HOME/.gitconfig is \"\", which libgit2 does not take for a proxy's URL: every "
           "clone fails\n"
           "      fix: give http.proxy a proxy's URL (http://host:port), or unset it: git config --file "
           "$HOME/.gitconfig --unset http.proxy\n",
       false,
       "malformed URL '' (http.proxy in $HOME/.gitconfig is \"\", which libgit2 does not take for a proxy's "
       "URL)"},
      {"credentials in a value without a scheme",
       "[http]\n\tproxy = user:proxysecret@127.0.0.1:" + refused + "\n", false,
       "FAIL  proxy for git: " + url + ": http.proxy in $HOME/.gitconfig is \"127.0.0.1:" + refused +
           "\", which libgit2 does not take for a proxy's URL: every clone fails\n"
           "      fix: give http.proxy a proxy's URL (http://host:port), or unset it: git config --file "
           "$HOME/.gitconfig --unset http.proxy\n",
       false,
       "malformed URL '127.0.0.1:" + refused + "' (http.proxy in $HOME/.gitconfig is \"127.0.0.1:" + refused +
           "\", which libgit2 does not take for a proxy's URL)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<SquidProxy> squid;
    try {
      squid = std::make_unique<SquidProxy>(std::vector<std::string>{"127.0.0.1 git.test"});
    } catch (const std::exception& error) {
      GTEST_SKIP() << "squid cannot be started: " << error.what();
    }
    auto runner = configuredRunner();
    auto fill = [&](std::string text, const std::string& squidAddress) {
      for (auto [name, value] :
           {std::pair<std::string, std::string>{"$SQUID", squidAddress}, {"$HOME", runner->home().string()}})
        for (std::size_t at; (at = text.find(name)) != std::string::npos;)
          text.replace(at, name.size(), value);
      return text;
    };
    runner->setEnv("KOVANE_CLI_GIT_URL", url);
    if (c.variable) runner->setEnv("https_proxy", squid->url());
    // With credentials, which squid does not ask for and the doctor never shows.
    writeText(
        runner->home() / ".gitconfig",
        fill(c.gitconfig, "http://user:proxysecret@" + squid->url().substr(std::string("http://").size())));

    RunResult doctor = runner->run({"doctor"});
    std::string lines = linesOf(doctor.out, "proxy for git");
    std::string expected = fill(c.lines, squid->url());
    if (std::size_t cut = expected.find("...\n"); cut != std::string::npos) {
      EXPECT_TRUE(lines.starts_with(expected.substr(0, cut))) << lines;
      EXPECT_TRUE(lines.ends_with(expected.substr(cut + 4))) << lines;
    } else {
      EXPECT_EQ(lines, expected);
    }
    EXPECT_EQ(doctor.out.find("proxysecret"), std::string::npos) << doctor.out;

    runner->setEnv("CURL_CA_BUNDLE", named.authorityFile().string());
    RunResult clone =
        runner->run({"project", "create", "com.acme.shop", "-r", url, "-d", "shop", "-v", "2.0.0"});
    EXPECT_EQ(clone.status, c.cloned ? 0 : 1) << clone.err;
    if (!c.cloned) {
      EXPECT_NE(clone.err.find(fill(c.cloneError, squid->url())), std::string::npos) << clone.err;
    }
    EXPECT_EQ(clone.err.find("proxysecret"), std::string::npos) << clone.err;
    // The doctor asked squid with a request of its own; the clone tunnelled through it, or not at all.
    std::string log = squid->settledLog();
    std::string tunnel = "CONNECT git.test:" + std::to_string(server.httpsPort()) + "\n";
    EXPECT_EQ(log.find(tunnel) != std::string::npos, c.cloned) << log;
    EXPECT_EQ(log.find("CONNECT"), log.find(tunnel)) << log;
  }
}

}  // namespace
}  // namespace kovane::testing
