// A git server or proxy that drops the connection, sends a body shorter or
// longer than it declares, or falls silent (before it answers, in its body, in
// the TLS handshake, or before the connection is made): the clone fails with
// an error text instead of hanging or crashing, and leaves no work tree. A
// slow server that keeps sending is waited for; SSH still gets the connection.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#ifdef __SANITIZE_ADDRESS__
#include <sanitizer/lsan_interface.h>
#endif
#include <sys/socket.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <thread>

#include "fakes/git_http_server.hpp"
#include "kovane/git/libgit2_client.hpp"
#include "kovane/platform/unique_fd.hpp"
#include "support/git_repository_builder.hpp"
#include "support/loopback.hpp"
#include "support/raw_http_server.hpp"
#include "support/slow_relay.hpp"
#include "support/temp_dir.hpp"
#include "support/test_certificates.hpp"
#include "support/test_context.hpp"

namespace kovane::git {
namespace {

using Behaviour = testing::RawHttpServer::Behaviour;
using std::chrono::milliseconds;

constexpr milliseconds stallLimit{400};
// What a failing clone may take beyond its limit, sanitizer builds included.
constexpr milliseconds margin{3000};

TEST(MisbehavingGitServer, EachBreakageFailsTheCloneWithAnError) {
  struct Case {
    Behaviour behaviour;
    std::string body;
    std::size_t declared;
  };
  const Case cases[] = {
      {Behaviour::Drop, "", 0},
      {Behaviour::Short, "001e# service=git-upload-pack\n", 400},
      {Behaviour::Long, "001e# service=git-upload-pack\n0000 and more", 10},
  };
  for (const Case& c : cases) {
    testing::RawHttpServer server(c.behaviour, c.body, c.declared);
    testing::FakeEnvironment environment;
    LibGit2Client client{environment};
    testing::TempDir folder;
    CloneResult result = client.clone(server.url() + "/starter.git", folder.path() / "clone", {});
    EXPECT_FALSE(result.ok()) << c.declared;
    EXPECT_NE(result.error, "") << c.declared;
    EXPECT_GE(server.connections(), 1);
  }
}

TEST(MisbehavingGitServer, TheTraceNamesEachConnectionAndRequestOfTheTransfer) {
  testing::RawHttpServer server(Behaviour::Drop);
  testing::FakeEnvironment environment;
  testing::FakeTerminal terminal;
  LibGit2Client client{environment, &terminal};
  testing::TempDir folder;
  CloneResult result = client.clone(server.url() + "/starter.git", folder.path() / "clone", {});
  EXPECT_FALSE(result.ok());
  const std::string place = "127.0.0.1:" + std::to_string(server.port());
  EXPECT_TRUE(
      terminal.err().starts_with("git: connected to " + place + "\n" +
                                 "git: > GET /starter.git/info/refs?service=git-upload-pack HTTP/1.1\n"))
      << terminal.err();
}

// Clones `url` with the short limit: the clone fails with `error`, after the
// limit and not much later, and leaves no repository.
void expectCloneTimesOut(const std::string& url, const std::string& error) {
  testing::FakeEnvironment environment;
  LibGit2Client client{environment};
  testing::TempDir folder;
  TransferOptions options;
  options.stallLimit = stallLimit;
  const auto start = std::chrono::steady_clock::now();
  CloneResult result = client.clone(url, folder.path() / "clone", options);
  const auto elapsed = std::chrono::steady_clock::now() - start;
  EXPECT_FALSE(result.ok()) << url;
  EXPECT_EQ(result.error, error) << url;
  EXPECT_GE(elapsed, stallLimit) << url;
  EXPECT_LT(elapsed, stallLimit + margin) << url;
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "clone" / ".git")) << url;
}

TEST(MisbehavingGitServer, AServerThatFallsSilentFailsTheCloneOnceTheLimitHasPassed) {
  struct Case {
    Behaviour behaviour;
    std::string scheme;
  };
  // Over https the silence comes in the TLS handshake, which libgit2's TLS
  // stream carries on the stream it was given: its own socket stream would wait there for ever.
  const Case cases[] = {
      {Behaviour::Hang, "http"},
      {Behaviour::HangInBody, "http"},
      {Behaviour::Hang, "https"},
  };
  for (const Case& c : cases) {
    testing::RawHttpServer server(c.behaviour, "001e# service=git-upload-pack\n", 400);
    server.setContentType("application/x-git-upload-pack-advertisement");
    const std::string place = "127.0.0.1:" + std::to_string(server.port());
    expectCloneTimesOut(c.scheme + "://" + place + "/starter.git",
                        "timed out: the git server at " + place + " sent nothing for 400 milliseconds");
  }
}

// A variable of the process set (or removed) for the scope: libgit2 reads the
// proxy variables itself.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    value != nullptr ? ::setenv(name, value, 1) : ::unsetenv(name);
  }
  ~ScopedVariable() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(MisbehavingGitServer, AProxyThatFallsSilentFailsTheCloneOnceTheLimitHasPassed) {
  testing::RawHttpServer proxy(Behaviour::Hang);
  const std::string place = "127.0.0.1:" + std::to_string(proxy.port());
  ScopedVariable lower("https_proxy", ("http://" + place).c_str());
  ScopedVariable upper("HTTPS_PROXY", nullptr);
  ScopedVariable noProxy("no_proxy", nullptr);
  ScopedVariable noProxyUpper("NO_PROXY", nullptr);
  // The server is never reached, nor its name resolved: the proxy takes the CONNECT request and says
  // nothing. (A loopback server would be reached without the proxy.)
  expectCloneTimesOut("https://git.invalid:9/starter.git",
                      "timed out: the git server at " + place + " sent nothing for 400 milliseconds");
  EXPECT_EQ(proxy.connections(), 1);
}

// A listener on a free port of 127.0.0.1 that accepts only what the test does.
struct Listener {
  explicit Listener(int backlog) : socket(testing::listenOnLoopback(backlog, port)) {}

  int port = 0;
  platform::UniqueFd socket;
};

TEST(MisbehavingGitServer, AConnectionNeverMadeFailsTheCloneOnceTheLimitHasPassed) {
  // Its queue filled by one connection that is never accepted, the listener
  // gets no further connection completed.
  Listener full(0);
  platform::UniqueFd waiting{::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)};
  const sockaddr_in address = testing::loopbackAddress(full.port);
  ASSERT_EQ(::connect(waiting.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  const std::string place = "127.0.0.1:" + std::to_string(full.port);
  expectCloneTimesOut("http://" + place + "/starter.git",
                      "timed out: could not connect to " + place + " within 400 milliseconds");
}

TEST(MisbehavingGitServer, ASlowServerThatKeepsSendingIsWaitedForPastTheLimit) {
  testing::StarterRepository starter;
  testing::TestCertificates certificates;
  testing::GitHttpServer server{starter.builder.bare().parent_path(), certificates};
  // Each pause is well within the limit, leaving the server time to answer;
  // all of them together are not.
  const milliseconds limit{1000};
  testing::SlowRelay relay(server.port(), limit / 4);
  testing::FakeEnvironment environment;
  environment.set("SSL_CERT_FILE", certificates.authorityFile().string());
  LibGit2Client client{environment};
  testing::TempDir folder;
  TransferOptions options;
  options.stallLimit = limit;
  const auto start = std::chrono::steady_clock::now();
  CloneResult result = client.clone("https://127.0.0.1:" + std::to_string(relay.port()) + "/starter.git",
                                    folder.path() / "clone", options);
  ASSERT_TRUE(result.ok()) << result.error;
  EXPECT_GT(std::chrono::steady_clock::now() - start, limit);
  EXPECT_TRUE(std::filesystem::exists(folder.path() / "clone" / "src" / "version.txt"));
}

// libgit2's SSH transport hands libssh2 the descriptor it finds in the
// standard stream: the SSH greeting must reach the server on the connection
// the stream made.
TEST(MisbehavingGitServer, AnSshCloneTalksOverTheConnectionTheStreamMade) {
  Listener listener(1);
  // Reads the client's first line, then hangs up.
  std::string greeting;
  std::thread server([&] {
    pollfd incoming{listener.socket.get(), POLLIN, 0};
    if (::poll(&incoming, 1, 10000) != 1) return;
    platform::UniqueFd connection{::accept4(listener.socket.get(), nullptr, nullptr, SOCK_CLOEXEC)};
    char c = 0;
    while (connection && ::recv(connection.get(), &c, 1, 0) == 1 && c != '\n') greeting += c;
  });
  testing::FakeEnvironment environment;
  LibGit2Client client{environment};
  testing::TempDir folder;
  CloneResult result;
  {
#ifdef __SANITIZE_ADDRESS__
    // libgit2 1.5 loses a few bytes when an SSH handshake fails, over its own
    // socket stream as over this one; every other clone is still checked.
    __lsan::ScopedDisabler libgit2Loses;
#endif
    result = client.clone("ssh://git@127.0.0.1:" + std::to_string(listener.port) + "/starter.git",
                          folder.path() / "clone", {});
  }
  server.join();
  EXPECT_FALSE(result.ok());
  EXPECT_NE(result.error, "");
  EXPECT_TRUE(greeting.starts_with("SSH-2.0-")) << greeting;
}

}  // namespace
}  // namespace kovane::git
