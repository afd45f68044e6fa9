/*
 * Checks the fixed query text and then the whole fetch, with a curl client talking to the
 * fixture's server. The fetch tests set up a reply or an address, call fetchStarters, and compare
 * the starters, the recorded request, the error text or the exit status.
 */
#include "kovane/market/catalogue.hpp"

#include <gtest/gtest.h>

#include "fakes/market_routes.hpp"
#include "kovane/http/curl_http_client.hpp"
#include "support/expect_exit.hpp"
#include "support/test_context.hpp"

namespace kovane::market {
namespace {

class FetchStartersTest : public ::testing::Test {
 protected:
  FetchStartersTest() {
    test.http = std::make_unique<http::CurlHttpClient>(test.environment);
    test.environment.set("KOVANE_CLI_MARKET_URL", testing::marketUrl(server));
    // A remote user and password are configured on purpose, so that the test of the posted request
    // can show that they do not reach the marketplace.
    test.environment.set("KOVANE_CLI_REMOTE_USER", "admin");
    test.environment.set("KOVANE_CLI_REMOTE_PASS", "secret");
  }
  testing::ManagementServer server;
  testing::TestContext test;
};

TEST(StarterQuery, IsTheFixedTextOfTwentyOneLines) {
  EXPECT_EQ(starterQuery.size(), 430u);
  // The last line has no line break, so 21 lines contain 20 of them.
  EXPECT_EQ(std::count(starterQuery.begin(), starterQuery.end(), '\n'), 20);
  EXPECT_TRUE(starterQuery.starts_with(
      "{\n  market {\n    query(\n      query: \"type='com.kovane.app.market:starter'"));
  // Pins the one line that mixes tabs and blanks, which an editor or formatter could easily
  // change.
  EXPECT_NE(
      starterQuery.find("\n              supportedVersions\n\t\t\t  versionNumber\n              gitTag\n"),
      std::string_view::npos);
  EXPECT_TRUE(starterQuery.ends_with("\n    }\n  }\n}"));
}

TEST_F(FetchStartersTest, PostsTheQueryWithoutCredentialsAndDecodesTheStarters) {
  // The version entries here list number, supported versions and tag, unlike StarterVersion, which
  // declares the number last. The second starter has no versions at all.
  testing::installMarketRoute(
      server, {{"Web App", "https://git.example/web.git", {{"1.0.0", {"7.0.0", "7.1.0"}, "abc"}}},
               {"Empty", "https://git.example/empty.git", {}}});
  std::vector<Starter> starters = fetchStarters(test.context());

  ASSERT_EQ(starters.size(), 2u);
  EXPECT_EQ(starters[0].DisplayName, "Web App");
  EXPECT_EQ(starters[0].Data.GitUrl, "https://git.example/web.git");
  ASSERT_EQ(starters[0].Data.Version.size(), 1u);
  EXPECT_EQ(starters[0].Data.Version[0].VersionNumber, "1.0.0");
  EXPECT_EQ(starters[0].Data.Version[0].GitTag, "abc");
  EXPECT_EQ(starters[0].Data.Version[0].SupportedVersions, (std::vector<std::string>{"7.0.0", "7.1.0"}));
  EXPECT_EQ(starters[1].DisplayName, "Empty");

  auto requests = server.requestsTo(testing::marketPath);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "POST");
  // A plain dump can serve as the expected body because the query contains none of the characters
  // that only the writer escapes, such as '<' or '&'.
  EXPECT_EQ(requests[0].body, nlohmann::json({{"query", starterQuery}}).dump() + "\n");
  EXPECT_EQ(requests[0].header("Content-Type"), "application/json");
  auto credentials = requests[0].basicAuth();
  // Passes both when no credentials are sent and when the user and password are sent empty.
  EXPECT_TRUE(!credentials || (credentials->first.empty() && credentials->second.empty()));
  // Only the end of the error text is compared, so whatever is shown before the final message does
  // not matter.
  EXPECT_TRUE(test.terminal.err().ends_with("\rLoading starters from kovane market...Done.\n"))
      << test.terminal.err();
}

TEST_F(FetchStartersTest, KeysMatchWithoutRegardToLetterCaseAtEveryLevelAndOtherMembersAreIgnored) {
  // The names differ in case from the declared fields at each level, and the extra members
  // "errors" and "extra" must not disturb the decoding, even though the status is 200 and an error
  // is listed.
  server.on("POST", testing::marketPath,
            testing::Reply::raw(200, R"({
    "errors": [{"message": "partial"}],
    "DATA": {"Market": {"QUERY": [{"DISPLAYNAME": "A", "extra": 1,
      "Data": {"GITURL": "u", "VERSION": [{"versionnumber": "2.0.0", "GitTag": "t",
                                          "SUPPORTEDVERSIONS": ["7.2.0"]}]}}]}}})",
                                "application/json"));
  std::vector<Starter> starters = fetchStarters(test.context());
  ASSERT_EQ(starters.size(), 1u);
  EXPECT_EQ(starters[0].DisplayName, "A");
  EXPECT_EQ(starters[0].Data.GitUrl, "u");
  ASSERT_EQ(starters[0].Data.Version.size(), 1u);
  EXPECT_EQ(starters[0].Data.Version[0].VersionNumber, "2.0.0");
  EXPECT_EQ(starters[0].Data.Version[0].GitTag, "t");
  EXPECT_EQ(starters[0].Data.Version[0].SupportedVersions, std::vector<std::string>{"7.2.0"});
}

TEST_F(FetchStartersTest, NoAnswerGivesAnEmptyCatalogueAndTheAdvice) {
  // Replaces the fixture's address with loopback port 1, where normally nothing listens, so the
  // connection fails and no answer arrives.
  test.environment.set("KOVANE_CLI_MARKET_URL", "http://127.0.0.1:1/api/graphql");
  EXPECT_TRUE(fetchStarters(test.context()).empty());
  EXPECT_TRUE(test.terminal.err().ends_with(
      "\rLoading starters from kovane market...Error, check your internet connection.\n"))
      << test.terminal.err();
}

TEST_F(FetchStartersTest, AnErrorAnswerOrAnUndecodableBodyEndsTheProcess) {
  server.on("POST", testing::marketPath, testing::Reply::raw(502, "bad gateway"));
  EXPECT_EQ(testing::exitOf([&] { fetchStarters(test.context()); }).status(), 1);
  // The status is a success this time and the body breaks off after the colon, so it is the
  // decoding that has to end the process.
  server.on("POST", testing::marketPath, testing::Reply::raw(200, "{\"data\": ", "application/json"));
  EXPECT_EQ(testing::exitOf([&] { fetchStarters(test.context()); }).status(), 1);
}

}  // namespace
}  // namespace kovane::market
