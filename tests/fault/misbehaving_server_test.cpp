// The management commands against a server that drops the connection or sends
// a body shorter or longer than it declares: a clear message and status 1.
// (A server that hangs is met by each request's time limit, a minute here; the
// remote layer's own tests shorten it.)
#include "e2e/admin_fixture.hpp"
#include "support/raw_http_server.hpp"

namespace kovane::testing {
namespace {

using Behaviour = RawHttpServer::Behaviour;

TEST(MisbehavingServer, RepoListGivesAClearMessageAndStatusOne) {
  struct Case {
    Behaviour behaviour;
    std::string body;
    std::size_t declared;
    std::string err;  // after "\rLoading..."
  };
  const Case cases[] = {
      {Behaviour::Drop, "", 0,
       "Unable to connect to remote service:  GET {url}/repo/list: Empty reply from server\n"},
      {Behaviour::Short, R"({"Version":"7.3)", 40,
       "Error parsing response transfer closed with 25 bytes remaining to read\n"},
      {Behaviour::Long, R"({"Version":"7.3.1"})", 8, "Error parsing response unexpected end of JSON input\n"},
  };
  for (const Case& c : cases) {
    RawHttpServer server(c.behaviour, c.body, c.declared);
    BinaryRunner runner;
    runner.setEnv("KOVANE_CLI_REMOTE_URL", server.url());
    runner.setEnv("KOVANE_CLI_REMOTE_USER", "admin");
    runner.setEnv("KOVANE_CLI_REMOTE_PASS", "secret");
    RunResult result = runner.run({"repo", "list"});
    std::string err = c.err;
    if (auto at = err.find("{url}"); at != std::string::npos) err.replace(at, 5, server.url());
    EXPECT_EQ(result.status, 1) << err;
    EXPECT_EQ(withoutSpinnerFrames(result.err), "\rLoading..." + err);
    EXPECT_EQ(result.out, "");
  }
}

}  // namespace
}  // namespace kovane::testing
