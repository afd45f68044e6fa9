/*
 * Checks how requests are built, which credentials they carry and how they are sent. The building
 * tests inspect the request object alone, with the settings given through the test context's
 * environment. The sending tests use the real curl client against a local management server or a
 * refused port, so headers, timeouts and transport errors are the real ones. The offline test
 * swaps in a client that records URLs, which lets it name outside hosts without contacting them.
 */
#include "kovane/remote/request.hpp"

#include <gtest/gtest.h>

#include "fakes/management_server.hpp"
#include "kovane/http/curl_http_client.hpp"
#include "kovane/http/loopback.hpp"
#include "support/expect_exit.hpp"
#include "support/refused_port.hpp"
#include "support/test_context.hpp"

namespace kovane::remote {
namespace {

TEST(DoCreateRequest, BuildsTheUrlFromTheRemoteOrTheAbsoluteUrl) {
  struct Case {
    std::optional<std::string> remote;
    const char* url;
    const char* sent;
  };
  // The remote with the path "/admin" separates the two relative forms: "repo/list" is appended to
  // that path, "/task/42" replaces it. User and password in the remote's URL must not reach the
  // request's URL, and "%2F" must stay escaped, since decoding it would add a path segment.
  const Case cases[] = {
      {std::nullopt, "repo/snapshot/list", "http://localhost:4848/repo/snapshot/list"},
      {std::nullopt, "/task/42", "http://localhost:4848/task/42"},
      {"http://zolt.example:9000/admin", "repo/list", "http://zolt.example:9000/admin/repo/list"},
      {"http://zolt.example:9000/admin", "/task/42", "http://zolt.example:9000/task/42"},
      {"http://zolt.example:9000/admin", "repo/list?limit=5",
       "http://zolt.example:9000/admin/repo/list?limit=5"},
      // No port: the scheme's default port.
      {"https://zolt.example", "repo/list", "https://zolt.example/repo/list"},
      {"http://u:p@zolt.example:9000", "repo/list", "http://zolt.example:9000/repo/list"},
      {"http://[::1]:9000", "repo/list", "http://[::1]:9000/repo/list"},
      {"http://zolt.example:9000/admin", "http://localhost:2609/server?x=1#top",
       "http://localhost:2609/server"},
      {std::nullopt, "https://other.example/a%2Fb", "https://other.example/a%2Fb"},
  };
  for (const Case& c : cases) {
    // A new context for each case keeps one case's remote out of the next.
    testing::TestContext test;
    test.environment.set("KOVANE_CLI_REMOTE_URL", c.remote);
    http::HttpRequest request = doCreateRequest(test.context(), "POST", c.url, "", "", std::string("{}\n"));
    EXPECT_EQ(request.url, c.sent) << c.url;
    EXPECT_EQ(request.method, "POST");
    // Looked up in lower case although it was set as "Content-Type": header names ignore case.
    EXPECT_EQ(request.header("content-type"), "application/json");
    // ASSERT stops the test here, because the next lines dereference the optional.
    ASSERT_TRUE(request.basicAuth);
    EXPECT_EQ(request.basicAuth->user, "");
    EXPECT_EQ(request.basicAuth->password, "");
    EXPECT_EQ(request.body, "{}\n");
  }
}

TEST(DoCreateRequest, EndsTheProcessOnAnUnusableUrlWithoutShowingCredentials) {
  testing::TestContext test;
  platform::ProcessExit exit =
      testing::exitOf([&] { doCreateRequest(test.context(), "GET", "http://u:secret@h:x/", "", ""); });
  EXPECT_EQ(exit.status(), 1);
  // The port "x" is not a number, so the URL is refused, and the message must show it without
  // "u:secret@".
  EXPECT_EQ(exit.errorText(), "Not a valid url: http://h:x/ invalid port \":x\" after host\n");
  exit = testing::exitOf([&] { doCreateRequest(test.context(), "GET", "repo/%zz", "", ""); });
  EXPECT_EQ(exit.errorText(), "Not a valid url: repo/%zz invalid URL escape \"%zz\"\n");
  // The path is valid here, so the exit can only come from the method check, which refuses the
  // space.
  exit = testing::exitOf([&] { doCreateRequest(test.context(), "BAD METHOD", "/x", "", ""); });
  // Two spaces are expected: the title passed to Fatal ends with one, and another separates it
  // from the error.
  EXPECT_EQ(exit.errorText(), "Params error:  invalid method \"BAD METHOD\"\n");
}

// Goes through CreateRequest, so the whole choice of credentials runs; the default URL is relative
// and therefore belongs to the remote.
class CreateRequestCredentials : public ::testing::Test {
 protected:
  http::HttpRequest create(std::string_view token, std::string_view url = "repo/list") {
    return CreateRequest(test.context(), token, "GET", url);
  }
  testing::TestContext test;
};

TEST_F(CreateRequestCredentials, TheFlagWinsOverTheEnvironment) {
  // Both variables are set, so the flag has a complete pair to win over.
  test.environment.set("KOVANE_CLI_REMOTE_USER", "envuser");
  test.environment.set("KOVANE_CLI_REMOTE_PASS", "envpass");
  http::HttpRequest request = create("flag:token");
  EXPECT_EQ(request.basicAuth->user, "flag");
  EXPECT_EQ(request.basicAuth->password, "token");
  EXPECT_EQ(test.terminal.err(), "");
}

TEST_F(CreateRequestCredentials, TheEnvironmentGivesTheTokenWhenEitherPartIsSet) {
  // With only the user set the token is "admin:", which is valid and must not lead to a prompt.
  test.environment.set("KOVANE_CLI_REMOTE_USER", "admin");
  http::HttpRequest request = create("");
  EXPECT_EQ(request.basicAuth->user, "admin");
  EXPECT_EQ(request.basicAuth->password, "");
  EXPECT_EQ(test.terminal.err(), "");
}

TEST_F(CreateRequestCredentials, AsksWhenNeitherGivesAValidToken) {
  // The answer is queued before the call, because the prompt reads it while the request is being
  // created.
  test.terminal.setInput("u:p\n");
  http::HttpRequest request = create("");
  EXPECT_EQ(request.basicAuth->user, "u");
  EXPECT_EQ(test.terminal.err(), "Enter authentication token (<user>:<password>): ");
  test.terminal.setInput("u:p\n");
  // "a:b:c" has one colon too many, so it is refused with the second wording of the prompt. The
  // terminal's error text adds up over both calls, which is why the expectation holds both
  // prompts.
  create("a:b:c");
  EXPECT_EQ(test.terminal.err(),
            "Enter authentication token (<user>:<password>): "
            "Authentication token must have the format <user>:<password>: ");
}

TEST_F(CreateRequestCredentials, TheMarketplaceEndpointNeverAsksAndSendsAnEmptyPair) {
  // A user in the environment and a token in the call are both present, and neither may reach the
  // marketplace.
  test.environment.set("KOVANE_CLI_REMOTE_USER", "admin");
  http::HttpRequest request = create("flag:token", "https://market.kovane.com/api/graphql");
  EXPECT_EQ(request.url, "https://market.kovane.com/api/graphql");
  EXPECT_EQ(request.basicAuth->user, "");
  EXPECT_EQ(request.basicAuth->password, "");
  // The override changes which address counts as the marketplace, so the same rule must now hold
  // for this URL.
  test.environment.set("KOVANE_CLI_MARKET_URL", "http://127.0.0.1:9/api/graphql");
  request = create("", "http://127.0.0.1:9/api/graphql");
  EXPECT_EQ(request.basicAuth->user, "");
  EXPECT_EQ(test.terminal.err(), "");
}

class SendRequestTest : public ::testing::Test {
 protected:
  SendRequestTest() {
    // Replaces the context's client with the real one, so these tests cover actual HTTP traffic.
    test.http = std::make_unique<http::CurlHttpClient>(test.environment);
    test.environment.set("KOVANE_CLI_REMOTE_URL", server.url());
  }
  // Declared before the context and so destroyed after it: the server outlives the client that
  // talks to it.
  testing::ManagementServer server;
  testing::TestContext test;
};

TEST_F(SendRequestTest, SendsTheMethodPathHeadersAndBodyBytes) {
  server.on("POST", "/system/dump", testing::Reply::json({{"taskId", "1"}}));
  http::HttpRequest request = doCreateRequest(test.context(), "POST", "system/dump", "user", "secret",
                                              std::string("{\"name\":\"a\"}\n"));
  http::HttpResponse response = SendRequest(test.context(), request, "");
  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(response.statusLine(), "200 OK");
  std::string body;
  // The body is a stream that has to be read out; readAll returns the error text, empty on
  // success.
  EXPECT_EQ(http::readAll(*response.body, body), "");
  EXPECT_EQ(body, R"({"taskId":"1"})");
  auto received = server.requestsTo("/system/dump");
  // Exactly one request also shows that an answer of 200 causes no resend, and it guards the
  // indexing below.
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].method, "POST");
  EXPECT_EQ(received[0].body, "{\"name\":\"a\"}\n");
  EXPECT_EQ(received[0].header("Content-Type"), "application/json");
  // Basic authentication sends the base64 form of the user, a colon and the password.
  EXPECT_EQ(received[0].header("Authorization"), "Basic dXNlcjpzZWNyZXQ=");
  // libcurl can add "Expect: 100-continue" to a request with a body by itself; the client must
  // keep it out.
  EXPECT_EQ(received[0].header("Expect"), std::nullopt);
  EXPECT_EQ(test.terminal.err(), "");
}

TEST_F(SendRequestTest, AnEmptyPairIsSentAsTheEncodingOfAColon) {
  server.on("GET", "/x", testing::Reply::json({}));
  SendRequest(test.context(), doCreateRequest(test.context(), "GET", "x", "", ""), "");
  // at() throws if no request arrived, which fails the test instead of reading past the end.
  EXPECT_EQ(server.requestsTo("/x").at(0).header("Authorization"), "Basic Og==");
}

TEST_F(SendRequestTest, TheSpinnerLeavesItsMessageAndDotsWithoutALineEnd) {
  server.on("GET", "/x", testing::Reply::json({}));
  SendRequest(test.context(), doCreateRequest(test.context(), "GET", "x", "", ""), "Loading");
  std::string err = test.terminal.err();
  // Only the end is compared, because the number of animation frames before it depends on timing.
  EXPECT_TRUE(err.ends_with("\rLoading...")) << err;
  // Progress belongs on standard error; standard output stays free for the command's result.
  EXPECT_EQ(test.terminal.out(), "");
}

TEST_F(SendRequestTest, ARefusedConnectionEndsTheProcessWithTheTransportError) {
  testing::RefusedPort refused;
  const int port = refused.port();
  // The remote is given without a scheme, and the expected message shows that http is taken for
  // it.
  test.environment.set("KOVANE_CLI_REMOTE_URL", "127.0.0.1:" + std::to_string(port));
  http::HttpRequest request =
      doCreateRequest(test.context(), "GET", "repo/list", "u", "secret", std::nullopt);
  platform::ProcessExit exit = testing::exitOf([&] { SendRequest(test.context(), request, "Loading"); });
  EXPECT_EQ(exit.status(), 1);
  std::string expected =
      "Unable to connect to remote service:  GET http://127.0.0.1:" + std::to_string(port) + "/repo/list: ";
  // Only the start is fixed, since the rest of the text is the transport's own wording.
  EXPECT_TRUE(exit.errorText().starts_with(expected)) << exit.errorText();
  EXPECT_TRUE(exit.errorText().ends_with("\n"));
  // The request carries the password "secret", which must not appear in the error.
  EXPECT_EQ(exit.errorText().find("secret"), std::string::npos);
  EXPECT_TRUE(test.terminal.err().ends_with("\rLoading..."));

  // The same request through SendRequestCustom returns the error to the caller instead of ending
  // the process.
  http::HttpResult result = SendRequestCustom(test.context(), request, "", std::chrono::seconds(5));
  EXPECT_FALSE(result.ok());
  EXPECT_TRUE(result.error.starts_with("GET http://127.0.0.1:")) << result.error;
}

TEST_F(SendRequestTest, TheTimeLimitCoversTheWholeExchange) {
  server.on("GET", "/slow", [](const testing::RecordedRequest&) {
    testing::Reply reply = testing::Reply::json({});
    // The answer takes 400 ms against a limit of 100 ms, so the limit runs out well before it
    // arrives.
    reply.delay = std::chrono::milliseconds(400);
    return reply;
  });
  http::HttpRequest request = doCreateRequest(test.context(), "GET", "slow", "", "");
  http::HttpResult result = SendRequestCustom(test.context(), request, "", std::chrono::milliseconds(100));
  ASSERT_FALSE(result.ok());
  // Leaving out the first letter matches both "Timed out" and "timed out".
  EXPECT_NE(result.error.find("imed out"), std::string::npos) << result.error;
}

}  // namespace
}  // namespace kovane::remote

namespace kovane::remote {
namespace {

// Keeps the URL of every request it is given and answers 204.
class RecordingHttpClient : public http::HttpClient {
 public:
  http::HttpResult send(const http::HttpRequest& request, std::chrono::milliseconds) override {
    sent.push_back(request.url);
    http::HttpResponse response;
    response.status = 204;
    // The answer counts as ok and is not a 401, so SendRequestCustom does not try to renew a
    // login.
    return {.response = std::move(response), .error = {}};
  }
  std::vector<std::string> sent;
};

TEST(OfflineMode, OnlyThisMachineIsAskedWhileItIsOn) {
  struct Case {
    const char* url;
    const char* offline;  // KOVANE_CLI_OFFLINE
    bool sent;
  };
  const Case cases[] = {
      {"https://repo.example/x", "", true},   {"https://repo.example/x", "1", false},
      {"http://localhost:4848/x", "1", true}, {"http://127.0.0.2:4848/x", "1", true},
      {"http://[::1]:4848/x", "1", true},     {"http://localhost.example/x", "1", false},
      {"https://10.0.0.1/x", "yes", false},
  };
  for (const Case& c : cases) {
    testing::TestContext test;
    auto client = std::make_unique<RecordingHttpClient>();
    // Taken before the pointer is moved into the context; the object stays where it is, so the
    // reference holds as long as the context owns the client.
    RecordingHttpClient& recorded = *client;
    test.http = std::move(client);
    test.environment.set("KOVANE_CLI_OFFLINE", std::string(c.offline));
    // Filled in by hand without basic authentication, so the renewal step before sending is
    // skipped.
    http::HttpRequest request;
    request.url = c.url;
    if (c.sent) {
      EXPECT_TRUE(SendRequestCustom(test.context(), request, "", std::chrono::seconds(1)).ok()) << c.url;
      EXPECT_EQ(recorded.sent, std::vector<std::string>{c.url});
    } else {
      platform::ProcessExit exit =
          testing::exitOf([&] { SendRequestCustom(test.context(), request, "", std::chrono::seconds(1)); });
      EXPECT_EQ(exit.status(), 1) << c.url;
      EXPECT_EQ(exit.errorText(), "Could not send a request to " + *http::urlHost(c.url) +
                                      ": offline mode is on (KOVANE_CLI_OFFLINE)\n");
      // Nothing recorded means the refusal came before the client was called.
      EXPECT_EQ(recorded.sent, std::vector<std::string>{}) << c.url;
    }
  }
}

}  // namespace
}  // namespace kovane::remote
