// KOVANE_CLI_DEBUG against the substitute servers on loopback: the trace of each
// request on standard error, with a sentinel secret that must not appear in it.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <regex>
#include <string>

#include "fakes/management_server.hpp"
#include "support/binary_runner.hpp"
#include "support/port_turn.hpp"

namespace kovane::testing {
namespace {

// Distinctive enough not to turn up in ordinary output by chance, so finding it anywhere in the
// trace means that a secret was printed.
constexpr const char* sentinel = "Sentinel-9f1c-secret";
// 19 bytes long; the trace is expected to give this size as the bytes received.
const std::string answer = R"({"Repositories":[]})";

class DebugTrace : public ::testing::Test {
 protected:
  // The sentinel travels both ways: as the password in the request's Authorization header and as a
  // cookie in the reply's Set-Cookie header. Redaction is therefore tested for sent and received
  // headers alike.
  DebugTrace() {
    server.requireAuth("admin", sentinel);
    Reply reply = Reply::raw(200, answer, "application/json");
    reply.headers = {{"Set-Cookie", std::string("session=") + sentinel}};
    server.on("GET", "/repo/list", reply);
    runner.setEnv("KOVANE_CLI_REMOTE_URL", server.url());
    runner.setEnv("KOVANE_CLI_REMOTE_USER", "admin");
    runner.setEnv("KOVANE_CLI_REMOTE_PASS", sentinel);
    runner.setEnv("KOVANE_CLI_OUTPUT", "json");
  }

  ManagementServer server;
  BinaryRunner runner;
};

TEST_F(DebugTrace, HttpTracesEachRequestWithItsHeadersAndRedactsTheSecrets) {
  // This baseline has to run before KOVANE_CLI_DEBUG is set, because the variable stays set in the
  // runner for later runs.
  RunResult plain = runner.run({"repo", "list"});
  runner.setEnv("KOVANE_CLI_DEBUG", "http");
  RunResult traced = runner.run({"repo", "list"});
  ASSERT_EQ(traced.status, 0) << traced.err;
  EXPECT_EQ(traced.out, plain.out);
  // The header lines start with "http: " too, so the pattern removes the whole trace. What remains
  // must equal the untraced standard error, which shows that tracing only adds lines.
  EXPECT_EQ(std::regex_replace(traced.err, std::regex("http: [^\n]*\n"), ""), plain.err);
  // The duration differs from run to run, so it is replaced by a fixed text before the comparison.
  std::string timed = std::regex_replace(traced.err, std::regex("\\d+ ms\n"), "N ms\n");
  // One search text covers the request line and both sent headers, so their order and adjacency
  // are checked as well. A GET has no body, hence 0 B sent.
  EXPECT_NE(timed.find("http: GET " + server.url() + "/repo/list -> 200 OK, 0 B sent, " +
                       std::to_string(answer.size()) +
                       " B received, N ms\n"
                       "http:   > Authorization: <redacted>\n"
                       "http:   > Content-Type: application/json\n"),
            std::string::npos)
      << traced.err;
  EXPECT_NE(traced.err.find("http:   < Set-Cookie: <redacted>\n"), std::string::npos) << traced.err;
  EXPECT_NE(traced.err.find("http:   < Content-Type: application/json\n"), std::string::npos) << traced.err;
  EXPECT_EQ(traced.err.find(sentinel), std::string::npos) << traced.err;
  // Nor its Basic encoding.
  EXPECT_EQ(traced.err.find("YWRtaW46"), std::string::npos) << traced.err;
}

TEST_F(DebugTrace, WithoutTheVariableOrWithAnotherValueNothingIsTraced) {
  RunResult plain = runner.run({"repo", "list"});
  // The value is matched exactly: "HTTP" in capitals traces nothing, and an empty value counts as
  // unset.
  for (const char* value : {"", "0", "yes", "HTTP"}) {
    runner.setEnv("KOVANE_CLI_DEBUG", value);
    RunResult run = runner.run({"repo", "list"});
    EXPECT_EQ(run.status, plain.status) << value;
    EXPECT_EQ(run.out, plain.out) << value;
    EXPECT_EQ(run.err, plain.err) << value;
  }
}

TEST_F(DebugTrace, ARequestWithoutAnAnswerIsTracedWithWhyAndUserInfoStripped) {
  PortTurn informationTurn(2609);  // the doctor asks the information endpoint there too
  runner.setEnv("KOVANE_CLI_DEBUG", "http");
  runner.setEnv("KOVANE_CLI_ARTIFACTS_URL", "http://user:" + std::string(sentinel) + "@127.0.0.1:9");
  runner.setEnv("KOVANE_CLI_MARKET_URL", "http://127.0.0.1:9/graphql");
  runner.setEnv("KOVANE_CLI_GIT_URL", "http://127.0.0.1:9/");
  RunResult traced = runner.run({"doctor"});
  EXPECT_NE(
      traced.err.find("http: GET http://127.0.0.1:9/api/search/versions?g=com.kovane.zolt&a=kovane-zolt-"
                      "linux-sdk -> no answer: "),
      std::string::npos)
      << traced.err;
  EXPECT_EQ(traced.err.find(sentinel), std::string::npos) << traced.err;
  // The doctor's report on standard output is searched too, since it could also name the address.
  EXPECT_EQ(traced.out.find(sentinel), std::string::npos) << traced.out;
}

TEST_F(DebugTrace, OneAddsTheDecisionsWithoutTheirSecrets) {
  runner.setEnv("KOVANE_CLI_DEBUG", "1");
  runner.setEnv("https_proxy", std::string("http://user:") + sentinel + "@127.0.0.1:9");
  RunResult traced = runner.run({"repo", "list"});
  ASSERT_EQ(traced.status, 0) << traced.err;
  EXPECT_NE(traced.err.find("debug: remote: " + server.url() + " (KOVANE_CLI_REMOTE_URL)\n"),
            std::string::npos)
      << traced.err;
  // The decision names the variables the credentials came from, not their values.
  EXPECT_NE(traced.err.find("debug: credentials: KOVANE_CLI_REMOTE_USER and KOVANE_CLI_REMOTE_PASS\n"),
            std::string::npos)
      << traced.err;
  // Loopback never goes through the proxy; the HTTP trace comes with the decisions.
  EXPECT_NE(traced.err.find("debug: certificates: the system's; proxy: none\nhttp: GET " + server.url()),
            std::string::npos)
      << traced.err;
  EXPECT_EQ(traced.err.find(sentinel), std::string::npos) << traced.err;

  // No sandbox was started in this home, so the record shows an empty name and process 0.
  RunResult listed = runner.run({"sandbox", "list"});
  EXPECT_NE(
      listed.err.find("debug: record: " + (runner.home() / ".kovane" / "sandboxes" / ".kovane").string() +
                      ": running '', process 0\n"),
      std::string::npos)
      << listed.err;
}

}  // namespace
}  // namespace kovane::testing
