/*
 * Checks ParseResponse against answers from a local server. The fixture's fetch registers a reply,
 * requests it and decodes it into a TaskStatus, so each test only describes the reply and the
 * result it expects. Failures end the process by an exception, which exitOf catches so that the
 * status and the error text can be compared.
 */
#include "kovane/remote/response.hpp"

#include <gtest/gtest.h>

#include "fakes/management_server.hpp"
#include "kovane/http/curl_http_client.hpp"
#include "kovane/remote/request.hpp"
#include "kovane/remote/task.hpp"
#include "support/expect_exit.hpp"
#include "support/test_context.hpp"

namespace kovane::remote {
namespace {

class ParseResponseTest : public ::testing::Test {
 protected:
  ParseResponseTest() {
    test.http = std::make_unique<http::CurlHttpClient>(test.environment);
    // Makes the relative url "answer" in fetch lead to this fixture's server.
    test.environment.set("KOVANE_CLI_REMOTE_URL", server.url());
  }

  // Sends GET /answer to the server, which answers `reply`, and decodes into a TaskStatus.
  TaskStatus fetch(testing::Reply reply) {
    // Registered before the request is sent; the tests with several cases register the same path
    // again for each one.
    server.on("GET", "/answer", std::move(reply));
    http::HttpResponse response =
        SendRequest(test.context(), doCreateRequest(test.context(), "GET", "answer", "u", "p"), "");
    TaskStatus status;
    ParseResponse(test.context(), response, status);
    return status;
  }

  // Declared before `test`, so the server is still there while the context and its client are
  // destroyed.
  testing::ManagementServer server;
  testing::TestContext test;
};

TEST_F(ParseResponseTest, FillsTheTargetFromA200Answer) {
  // The key is written "ID" in capitals and still has to reach `Id`.
  TaskStatus status = fetch(testing::Reply::json({{"ID", "7"}, {"startTime", "2021-03-04T05:06:07Z"}}));
  EXPECT_EQ(status.Id, "7");
  EXPECT_EQ(status.StartTime.text(), "2021-03-04T05:06:07Z");
}

TEST_F(ParseResponseTest, EveryOtherAnswerEndsTheProcessWithItsLine) {
  struct Case {
    testing::Reply reply;
    const char* expected;
  };
  testing::Reply withoutStatus = testing::Reply::json({{"message", "Forbidden here"}}, 403);
  testing::Reply withoutMessage = testing::Reply::json({{"status", 404}}, 404);
  // Even 201 counts as a failure, since only 200 is decoded into the target. HTML and an empty
  // body do not decode as an error record and give the status line. Without a status in the body
  // the answer's 403 is used; without a message the status in the body is ignored too.
  const Case cases[] = {
      {testing::Reply::error(201, "Created"), "201 Created\n"},
      {testing::Reply::error(401, "Unauthorized"), "401 Unauthorized\n"},
      {testing::Reply::error(500, "Dump failed: disk full"), "500 Dump failed: disk full\n"},
      {testing::Reply::raw(500, "<html>oops</html>", "text/html"), "500 Internal Server Error\n"},
      {testing::Reply::raw(503, "", "text/plain"), "503 Service Unavailable\n"},
      {withoutStatus, "403 Forbidden here\n"},
      {withoutMessage, "404 Not Found\n"},
  };
  for (const Case& c : cases) {
    platform::ProcessExit exit = testing::exitOf([&] { fetch(c.reply); });
    EXPECT_EQ(exit.status(), 1);
    EXPECT_EQ(exit.errorText(), c.expected);
  }
}

TEST_F(ParseResponseTest, AnUndecodable200AnswerEndsTheProcessWithTheDecoderError) {
  struct Case {
    testing::Reply reply;
    const char* prefix;
  };
  // These answers have status 200, so the failure comes from decoding. "not json" starts like null
  // and breaks at its second letter, while an empty body ends before any value.
  const Case cases[] = {
      {testing::Reply::raw(200, "not json", "text/plain"),
       "Error parsing response invalid character 'o' in literal null (expecting 'u')\n"},
      {testing::Reply::raw(200, "", "application/json"),
       "Error parsing response unexpected end of JSON input\n"},
      {testing::Reply::json(nlohmann::json::array({1, 2})),
       "Error parsing response cannot decode array into the value of type object\n"},
      {testing::Reply::json({{"state", 5}}),
       "Error parsing response cannot decode number 5 into state of type string\n"},
      {testing::Reply::json({{"startTime", "yesterday"}}),
       "Error parsing response parsing time \"yesterday\" as RFC 3339: "},
  };
  for (const Case& c : cases) {
    platform::ProcessExit exit = testing::exitOf([&] { fetch(c.reply); });
    EXPECT_EQ(exit.status(), 1);
    // Only the beginning is compared, because the text after "RFC 3339: " is left open.
    EXPECT_TRUE(exit.errorText().starts_with(c.prefix)) << exit.errorText();
    EXPECT_TRUE(exit.errorText().ends_with("\n"));
  }
}

TEST_F(ParseResponseTest, AConnectionDroppedInTheMiddleOfTheAnswerIsAReadError) {
  testing::Reply reply = testing::Reply::json({{"id", std::string(5000, 'x')}});
  // The body is over 5000 bytes long, so the connection ends well before its announced end.
  reply.dropAfter = 100;
  platform::ProcessExit exit = testing::exitOf([&] { fetch(reply); });
  EXPECT_EQ(exit.status(), 1);
  EXPECT_TRUE(exit.errorText().starts_with("Error parsing response ")) << exit.errorText();
  // The read error has to be reported before any decoding; the cut text would otherwise give a
  // JSON error that hides the lost connection.
  EXPECT_NE(exit.errorText().find("remaining to read"), std::string::npos) << exit.errorText();
}

}  // namespace
}  // namespace kovane::remote
