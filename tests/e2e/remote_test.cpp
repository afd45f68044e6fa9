// Which server is addressed, with which credentials.
#include <fstream>
#include <sstream>
#include <thread>

#include "dump_fixture.hpp"

namespace kovane::testing {
namespace {

using RemoteAddress = DumpCommandTest;

TEST_F(RemoteAddress, AnAddressWithoutSchemeIsReachedOverHttp) {
  // The POST is answered with a task id, and the command then asks for that task's status. The
  // only step is a finished one, so a single status request is expected.
  std::string id = server.onTask("POST", "/system/dump", {TaskStep::finished("")});
  runner.setEnv("KOVANE_CLI_REMOTE_URL", "127.0.0.1:" + std::to_string(server.port()));
  RunResult result = runner.run({"dump", "create", "-d", "n"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(server.requestsTo("/task/" + id).size(), 1u);
}

TEST_F(RemoteAddress, PathsAreBelowTheRemotesPathButTheTaskStatusIsNot) {
  std::string id = server.onTask("POST", "/admin/system/dump", {TaskStep::finished("")});
  runner.setEnv("KOVANE_CLI_REMOTE_URL", server.url() + "/admin");
  RunResult result = runner.run({"dump", "create", "-d", "n"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(server.requestsTo("/admin/system/dump").size(), 1u);
  // The remote's /admin goes in front of the dump endpoint but not in front of /task, which is
  // asked for at the root of the server.
  EXPECT_EQ(server.requestsTo("/task/" + id).size(), 1u);
}

TEST_F(RemoteAddress, TheRemotesPathAndTheEndpointAreJoinedWithOneSlashAndAnySchemeCase) {
  const std::string hostAndPort = "127.0.0.1:" + std::to_string(server.port());
  struct Case {
    std::string remote;
    std::string path;
  };
  // Slashes at the end of the remote are dropped before the endpoint is added, so "/admin//" and
  // "/system/dump" give "/admin/system/dump". The scheme is recognised in upper, lower or mixed
  // case.
  const Case cases[] = {
      {"http://" + hostAndPort + "/", "/system/dump"},
      {"http://" + hostAndPort + "/admin/", "/admin/system/dump"},
      {"http://" + hostAndPort + "/admin//", "/admin/system/dump"},
      {"HTTP://" + hostAndPort, "/system/dump"},
      {"Http://" + hostAndPort + "/admin", "/admin/system/dump"},
  };
  for (const Case& c : cases) {
    // One server handles the whole loop, and several cases share a path, so old requests are
    // cleared to make the count of one hold per case.
    server.clearRequests();
    server.onTask("POST", c.path, {TaskStep::finished("")});
    runner.setEnv("KOVANE_CLI_REMOTE_URL", c.remote);
    RunResult result = runner.run({"dump", "create", "-d", "n"});
    EXPECT_EQ(result.status, 0) << c.remote << ": " << result.err;
    EXPECT_EQ(server.requestsTo(c.path).size(), 1u) << c.remote;
  }
}

TEST_F(RemoteAddress, PathsAreSentAsGivenWithTheirDotSegments) {
  // HTTP clients often resolve dot segments before sending, which would turn this path into
  // "/b/system/dump" and the task's into "/x". Neither has a route here, so the command succeeds
  // only if both paths are sent unchanged.
  server.on("POST", "/a/../b/system/dump", Reply::json({{"taskId", "../x"}}));
  server.on("GET", "/task/../x", Reply::json(TaskStep::finished("", "2020-01-01T00:00:00Z").status));
  runner.setEnv("KOVANE_CLI_REMOTE_URL", server.url() + "/a/../b");
  RunResult result = runner.run({"dump", "create", "-d", "n"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(server.requestsTo("/a/../b/system/dump").size(), 1u);
  EXPECT_EQ(server.requestsTo("/task/../x").size(), 1u);
}

TEST_F(RemoteAddress, LoopbackAddressesNeverGoThroughAProxy) {
  // A second server stands in for the proxy. It needs no routes, because the test only looks at
  // whether a request reached it.
  ManagementServer proxy;
  const std::string port = std::to_string(server.port());
  for (const char* variable : {"http_proxy", "all_proxy"}) {
    for (const std::string& remote : {"http://127.0.0.1:" + port, "http://localhost:" + port}) {
      server.clearRequests();
      server.onTask("POST", "/system/dump", {TaskStep::finished("")});
      runner.setEnv(variable, proxy.url());
      runner.setEnv("KOVANE_CLI_REMOTE_URL", remote);
      RunResult result = runner.run({"dump", "create", "-d", "n"});
      // Removed after each run so that the two proxy variables are tried one at a time.
      runner.setEnv(variable, std::nullopt);
      EXPECT_EQ(result.status, 0) << variable << " " << remote << ": " << result.err;
      EXPECT_EQ(server.requestsTo("/system/dump").size(), 1u) << variable << " " << remote;
    }
  }
  // Covers the four runs above, two variables with two spellings of the local host each.
  EXPECT_TRUE(proxy.requests().empty());

  // Other hosts still go to the proxy, which here refuses them.
  runner.setEnv("http_proxy", proxy.url());
  // Names under .invalid are reserved and never resolve, so a request for this host can only get
  // anywhere by way of the proxy. It also shows that the proxy setting works, without which the
  // empty list above would prove nothing.
  runner.setEnv("KOVANE_CLI_REMOTE_URL", "http://zolt.invalid:4848");
  RunResult result = runner.run({"dump", "create", "-d", "n"});
  EXPECT_EQ(result.status, 1);
  EXPECT_FALSE(proxy.requests().empty()) << result.err;
}

using RemoteCredentials = DumpCommandTest;

TEST_F(RemoteCredentials, TheAuthFlagWinsOverTheEnvironment) {
  server.onTask("POST", "/system/dump", {TaskStep::finished("")});
  runner.setEnv("KOVANE_CLI_REMOTE_USER", "other");
  RunResult result = runner.run({"dump", "create", "-d", "n", "-a", "admin:secret"});
  EXPECT_EQ(result.status, 0) << result.err;
  // The questions about credentials contain the word "token", so its absence shows that the flag
  // was enough and nothing was asked.
  EXPECT_EQ(result.err.find("token"), std::string::npos);
}

TEST_F(RemoteCredentials, AUserWithoutPasswordFromTheEnvironmentIsAValidToken) {
  server.requireAuth("admin", "");
  server.onTask("POST", "/system/dump", {TaskStep::finished("")});
  // With the password variable gone, the user name alone still has to be taken as complete
  // credentials instead of leading to a question.
  runner.setEnv("KOVANE_CLI_REMOTE_PASS", std::nullopt);
  RunResult result = runner.run({"dump", "create", "-d", "n"});
  EXPECT_EQ(result.status, 0) << result.err;
}

TEST_F(RemoteCredentials, AMalformedFlagTokenLeadsToThePrompt) {
  server.onTask("POST", "/system/dump", {TaskStep::finished("")});
  // "admin" has no colon and is refused, which brings the first question. The empty line brings
  // the second, with a different text, and the last line is accepted.
  RunResult result = runner.run({"dump", "create", "-d", "n", "--auth", "admin"}, "\nadmin:secret\n");
  EXPECT_EQ(result.status, 0) << result.err;
  // The questions and the result are matched as one run of text, so an extra question in between
  // would fail the test.
  EXPECT_TRUE(
      result.err.starts_with("Authentication token must have the format <user>:<password>: "
                             "Authentication token can not be empty (<user>:<password>): Dumped"))
      << result.err;
}

TEST_F(RemoteCredentials, ThePromptOnATerminalDoesNotEchoTheToken) {
  server.onTask("POST", "/system/dump", {TaskStep::finished("")});
  auto session = dumpOnTerminal({"dump", "create", "-d", "n"}, false);
  ASSERT_TRUE(session->waitForError("Enter authentication token (<user>:<password>): "));
  session->send("admin:secret\r");
  EXPECT_EQ(session->wait(), 0) << session->error();
  // The terminal's echo would land in the output stream, while the question itself goes to the
  // error stream.
  EXPECT_EQ(session->output().find("admin:secret"), std::string::npos) << session->output();
  EXPECT_NE(session->error().find("Dumped 0 repositories in "), std::string::npos) << session->error();
}

TEST_F(RemoteCredentials, TheFlagsValueIsBlankedInTheProcessArguments) {
  server.on("POST", "/system/dump", [](const RecordedRequest&) {
    Reply reply = Reply::json({{"taskId", "t"}});
    // Holds the answer back for a second and a half, so that the process is still running when its
    // arguments are read below.
    reply.delay = std::chrono::milliseconds(1500);
    return reply;
  });
  server.addTask({TaskStep::finished("")});
  auto session = dumpOnTerminal({"dump", "create", "-d", "n", "--auth", "admin:secret"}, false);
  // Polls for up to five seconds, 500 times 10 ms. Once the request has arrived, the command has
  // read its flags and the value should be gone from the arguments.
  for (int i = 0; i < 500 && server.requestsTo("/system/dump").empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // On Linux this file holds the arguments as they stand in the process's memory now, separated by
  // null bytes. The whole buffer is copied into a string because a read that stopped at the first
  // null byte would see only the program name.
  std::ifstream cmdline("/proc/" + std::to_string(session->pid()) + "/cmdline");
  std::stringstream arguments;
  arguments << cmdline.rdbuf();
  // Finding the flag's name shows that the arguments were really read. Without this check an empty
  // or unreadable file would pass the next one.
  EXPECT_NE(arguments.str().find("--auth"), std::string::npos) << session->error();
  EXPECT_EQ(arguments.str().find("admin:secret"), std::string::npos);
  session->wait();
}

}  // namespace
}  // namespace kovane::testing
