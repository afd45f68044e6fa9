// What a user sees when a request to the management interface goes wrong.
#include <optional>

#include "dump_fixture.hpp"
#include "support/loopback_namespace.hpp"
#include "support/port_turn.hpp"
#include "support/refused_port.hpp"

namespace kovane::testing {
namespace {

using BadAnswer = DumpCommandTest;

TEST_F(BadAnswer, EachAnswerToTheStartingRequestGivesItsMessageAndStatusOne) {
  struct Case {
    Reply reply;
    std::string err;
  };
  // The body is {"taskId":"..."}, 11 + 4000 + 2 = 4013 bytes. Cut off after 50, it lacks the 3963
  // bytes that the last case's message names.
  Reply dropped = Reply::json({{"taskId", std::string(4000, 'x')}});
  dropped.dropAfter = 50;
  // A well-formed task body does not help when the status is not 200: the second case has a valid
  // taskId and still fails with "201 Created". Text given through Reply::error takes the place of
  // the standard reason phrase, while a plain-text body does not.
  const Case cases[] = {
      {Reply::raw(200, "<html>busy</html>", "text/html"),
       "Error parsing response invalid character '<' looking for beginning of value\n"},
      {Reply::json({{"taskId", "1"}}, 201), "201 Created\n"},
      {Reply::error(201, "Accepted for later"), "201 Accepted for later\n"},
      {Reply::error(500, "Repository locked"), "500 Repository locked\n"},
      {Reply::raw(500, "Internal failure", "text/plain"), "500 Internal Server Error\n"},
      {Reply::json({{"taskId", 17}}),
       "Error parsing response cannot decode number 17 into taskId of type string\n"},
      {dropped, "Error parsing response transfer closed with 3963 bytes remaining to read\n"},
  };
  for (const Case& c : cases) {
    server.on("POST", "/system/dump", c.reply);
    RunResult result = runner.run({"dump", "create", "-d", "n"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(result.out, "");
  }
}

TEST_F(BadAnswer, ARedirectedWriteStaysAWriteAndKeepsItsCredentialsOnlyOnTheSameServer) {
  std::string id = server.onTask("POST", "/moved/system/dump", {TaskStep::finished("")});
  // What a write turned into a read would get, and report as its result.
  server.on("GET", "/moved/system/dump", Reply::json({{"taskId", "the-read"}}));
  ManagementServer elsewhere;
  elsewhere.on("POST", "/system/dump", Reply::json({{"taskId", id}}));
  struct Case {
    std::string location;
    const ManagementServer& target;
    std::string path;
    std::optional<std::pair<std::string, std::string>> credentials;
  };
  const Case cases[] = {
      {"/moved/system/dump", server, "/moved/system/dump", std::make_pair("admin", "secret")},
      {elsewhere.url() + "/system/dump", elsewhere, "/system/dump", std::nullopt},
  };
  for (const Case& c : cases) {
    for (int status : {301, 302, 303, 307, 308}) {
      SCOPED_TRACE(c.location + " " + std::to_string(status));
      Reply redirect = Reply::raw(status, "");
      redirect.headers = {{"Location", c.location}};
      server.on("POST", "/system/dump", redirect);
      server.clearRequests();
      elsewhere.clearRequests();
      RunResult result = runner.run({"dump", "create", "-d", "n"});
      EXPECT_EQ(result.status, 0) << result.err;
      EXPECT_TRUE(withoutDurations(result.err).starts_with("Dumped 0 repositories in <t>:\n")) << result.err;
      std::vector<RecordedRequest> sent = server.requestsTo("/system/dump");
      std::vector<RecordedRequest> redirected = c.target.requestsTo(c.path);
      ASSERT_EQ(sent.size(), 1u);
      ASSERT_EQ(redirected.size(), 1u);
      EXPECT_EQ(redirected[0].method, "POST");
      EXPECT_EQ(redirected[0].body, sent[0].body);
      EXPECT_EQ(redirected[0].header("Content-Type"), "application/json");
      EXPECT_EQ(redirected[0].basicAuth(), c.credentials);
    }
  }
}

TEST_F(BadAnswer, WrongCredentialsGiveTheServersRefusal) {
  // The task would finish at once if the request were let in, so the refusal can come from the
  // password alone.
  server.onTask("POST", "/system/dump", {TaskStep::finished("")});
  runner.setEnv("KOVANE_CLI_REMOTE_PASS", "wrong");
  RunResult result = runner.run({"dump", "create", "-d", "n"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "401 Unauthorized\n");
}

TEST_F(BadAnswer, ARefusedConnectionIsARequestError) {
  RefusedPort refused;
  const int port = refused.port();
  runner.setEnv("KOVANE_CLI_REMOTE_URL", "http://127.0.0.1:" + std::to_string(port));
  RunResult result = runner.run({"dump", "create", "-d", "n"});
  EXPECT_EQ(result.status, 1);
  std::string prefix = "Request error POST http://127.0.0.1:" + std::to_string(port) + "/system/dump: ";
  EXPECT_TRUE(result.err.starts_with(prefix)) << result.err;
  EXPECT_NE(result.err.find("Couldn't connect to server\n"), std::string::npos) << result.err;
}

TEST_F(BadAnswer, AMalformedRemoteAddressFallsBackToTheDefaultWithoutAMessage) {
  // Nothing may answer on the default port: in a network namespace of the test's
  // own nothing does, whatever else runs on the machine (scripts/try's server, a
  // substitute server started by hand); without one, the tests that serve the
  // port wait for this one's turn.
  LoopbackNamespace network;
  std::optional<PortTurn> turn;
  if (network.available()) {
    runner.runInside(network.command());
  } else {
    turn.emplace(4848);
  }
  runner.setEnv("KOVANE_CLI_REMOTE_URL", "http://127.0.0.1:port");
  RunResult result = runner.run({"dump", "create", "-d", "n"});
  EXPECT_EQ(result.status, 1);
  EXPECT_TRUE(result.err.starts_with("Request error POST http://localhost:4848/system/dump: ")) << result.err;
}

}  // namespace
}  // namespace kovane::testing
