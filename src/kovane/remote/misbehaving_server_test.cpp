// A management server that hangs, drops the connection, or sends a body
// shorter or longer than it declares: the request ends the process with status
// 1 and a message saying what went wrong, within its time limit.
#include <gtest/gtest.h>

#include <chrono>

#include "kovane/http/curl_http_client.hpp"
#include "kovane/remote/request.hpp"
#include "kovane/remote/response.hpp"
#include "support/expect_exit.hpp"
#include "support/raw_http_server.hpp"
#include "support/test_context.hpp"

namespace kovane::remote {
namespace {

using Behaviour = testing::RawHttpServer::Behaviour;

struct Info {
  std::string Version{};
  KOVANE_FIELDS(Info, Version)
};

TEST(MisbehavingServer, EachBreakageEndsTheRequestWithStatusOneWithinItsLimit) {
  struct Case {
    Behaviour behaviour;
    std::string body;
    std::size_t declared;
    std::string message;
  };
  const Case cases[] = {
      {Behaviour::Hang, "", 0,
       "Unable to connect to remote service:  GET {url}/system/info: Operation timed out after"},
      {Behaviour::Drop, "", 0,
       "Unable to connect to remote service:  GET {url}/system/info: Empty reply from server\n"},
      {Behaviour::Short, R"({"Version":"7.3)", 40,
       "Error parsing response transfer closed with 25 bytes remaining to read\n"},
      {Behaviour::HangInBody, R"({"Version":"7.3)", 40, "Error parsing response Operation timed out after"},
      {Behaviour::Long, R"({"Version":"7.3.1"})", 8, "Error parsing response unexpected end of JSON input\n"},
  };
  constexpr auto limit = std::chrono::milliseconds(500);
  for (const Case& c : cases) {
    testing::RawHttpServer server(c.behaviour, c.body, c.declared);
    testing::TestContext test;
    test.http = std::make_unique<http::CurlHttpClient>(test.environment);
    test.environment.set("KOVANE_CLI_REMOTE_URL", server.url());
    http::HttpRequest request = doCreateRequest(test.context(), "GET", "system/info", "u", "p");
    auto start = std::chrono::steady_clock::now();
    platform::ProcessExit exit = testing::exitOf([&] {
      http::HttpResponse response = SendRequest(test.context(), request, "", limit);
      Info info;
      ParseResponse(test.context(), response, info);
    });
    auto elapsed = std::chrono::steady_clock::now() - start;
    std::string message = c.message;
    if (auto at = message.find("{url}"); at != std::string::npos) message.replace(at, 5, server.url());
    EXPECT_EQ(exit.status(), 1) << message;
    EXPECT_TRUE(exit.errorText().starts_with(message)) << exit.errorText();
    EXPECT_LT(elapsed, limit + std::chrono::seconds(2)) << message;
  }
}

}  // namespace
}  // namespace kovane::remote
