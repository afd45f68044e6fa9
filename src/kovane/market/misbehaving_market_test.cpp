// A marketplace that drops the connection or sends a body shorter or longer
// than it declares: no answer leaves an empty catalogue with the advice, a
// broken answer ends the process with status 1.
#include <gtest/gtest.h>

#include "kovane/http/curl_http_client.hpp"
#include "kovane/market/catalogue.hpp"
#include "support/expect_exit.hpp"
#include "support/raw_http_server.hpp"
#include "support/test_context.hpp"

namespace kovane::market {
namespace {

using Behaviour = testing::RawHttpServer::Behaviour;

class MisbehavingMarket : public ::testing::Test {
 protected:
  MisbehavingMarket() { test.http = std::make_unique<http::CurlHttpClient>(test.environment); }
  void use(const testing::RawHttpServer& server) {
    test.environment.set("KOVANE_CLI_MARKET_URL", server.url() + "/api/graphql");
  }
  testing::TestContext test;
};

TEST_F(MisbehavingMarket, ADroppedConnectionIsNoAnswer) {
  testing::RawHttpServer server(Behaviour::Drop);
  use(server);
  EXPECT_TRUE(fetchStarters(test.context()).empty());
  EXPECT_TRUE(test.terminal.err().ends_with("Error, check your internet connection.\n"))
      << test.terminal.err();
}

TEST_F(MisbehavingMarket, ABodyShorterOrLongerThanDeclaredEndsTheProcess) {
  struct Case {
    Behaviour behaviour;
    std::string body;
    std::size_t declared;
  };
  const Case cases[] = {
      {Behaviour::Short, R"({"data":{"starters":[)", 400},
      {Behaviour::Long, R"({"data":{"starters":[]}})", 9},
  };
  for (const Case& c : cases) {
    testing::RawHttpServer server(c.behaviour, c.body, c.declared);
    use(server);
    platform::ProcessExit exit = testing::exitOf([&] { fetchStarters(test.context()); });
    EXPECT_EQ(exit.status(), 1) << c.declared;
    EXPECT_TRUE(exit.errorText().starts_with("Error parsing response ")) << exit.errorText();
  }
}

}  // namespace
}  // namespace kovane::market
