/*
 * Runs the repo commands against a fake management server and compares both sides of each
 * exchange: the JSON body the server received and the text the user saw. Missing or refused values
 * are asked for on the error stream and read from the input text given to the run, one line per
 * question. Spinner frames are removed before exact comparisons, since their number depends on
 * timing. Some tests replace a route or clear the recorded requests midway, so the order of steps
 * within a test matters.
 */
#include "admin_fixture.hpp"
#include "fakes/management_routes_repo.hpp"

namespace kovane::testing {
namespace {

class RepoCommand : public AdminCommandTest {
 protected:
  // The base class is built first, so the server exists by the time the routes are added. A test
  // body runs later still and can replace a route, as the undecodable answers do.
  RepoCommand() { installRepoRoutes(server); }
};

TEST_F(RepoCommand, ListPrintsTheRecordUnderCapitalisedKeysRightAfterTheSpinner) {
  RunResult result = runner.run({"repo", "ls"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(withoutSpinnerFrames(result.err),
            "\rLoading..."
            R"({
    "Repositories": [
        {
            "Branches": [
                "master"
            ],
            "Id": "system-repo"
        },
        {
            "Branches": [
                "draft",
                "master"
            ],
            "Id": "com.kovane.cms"
        }
    ]
}

)");
  auto requests = server.requestsTo("/repo/list");
  // Stops the test if the count is wrong, because the lines below index the first request.
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "GET");
  EXPECT_EQ(requests[0].basicAuth(), (std::pair<std::string, std::string>{"admin", "secret"}));
}

TEST_F(RepoCommand, ReindexAsksForWhatIsMissingAndJoinsTypedBranchesWithBareCommas) {
  // The empty line is refused and the repository asked for again, so the name comes from the
  // second line. The third line is split at the commas and trimmed: " draft ,  master " is sent as
  // "draft,master".
  RunResult result = runner.run({"repo", "reindex"}, "\ncom.kovane.cms\n draft ,  master \n");
  EXPECT_EQ(result.status, 0);
  // The keys are in alphabetical order, and "initialize" is left out entirely when the flag is not
  // given.
  EXPECT_EQ(bodySentTo("/repo/index/reindex"),
            "{\"branches\":\"draft,master\",\"repository\":\"com.kovane.cms\"}\n");
  EXPECT_EQ(
      withoutSpinnerFrames(result.err),
      "Enter repository name: Repository name can not be empty: Enter comma separated list of branches: "
      "\rReindexing...Done 84 nodes\n"
      R"({
    "repositoryId": "com.kovane.cms",
    "branches": [
        "draft",
        "master"
    ],
    "numberReindexed": 84,
    "startTime": "2021-03-04T05:06:07Z",
    "endTime": "2021-03-04T05:06:08.25Z",
    "duration": "PT1.25S"
}

)");
}

TEST_F(RepoCommand, ReindexSendsFlagValuesUntouchedAndInitializeOnlyWhenAsked) {
  // Unlike typed branches, the flag's value keeps its spaces and reaches the server exactly as
  // written.
  RunResult result = runner.run({"repo", "reindex", "-r", "com.kovane.cms", "-b", " draft , master ", "-i"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(bodySentTo("/repo/index/reindex"),
            "{\"branches\":\" draft , master \",\"initialize\":true,\"repository\":\"com.kovane.cms\"}\n");
  // Makes sure the body checked next can only come from the second run.
  server.clearRequests();
  result = runner.run({"repo", "reindex", "-r", "system-repo", "-b", "master"});
  EXPECT_EQ(bodySentTo("/repo/index/reindex"), "{\"branches\":\"master\",\"repository\":\"system-repo\"}\n");
}

TEST_F(RepoCommand, ReadonlySendsTheChoiceAndNamesItInTheLabel) {
  struct {
    std::vector<std::string> args;
    std::string body;
    std::string label;
  } cases[] = {
      {{"True"}, R"({"requireClosedIndex":true,"settings":{"index":{"blocks.write":true}}})", "read only"},
      {{"0"}, R"({"requireClosedIndex":true,"settings":{"index":{"blocks.write":false}}})", "read/write"},
      {{"-r", "system-repo", "f"},
       R"({"repositoryId":"system-repo","requireClosedIndex":true,"settings":{"index":{"blocks.write":false}}})",
       "read/write"},
  };
  for (const auto& c : cases) {
    server.clearRequests();
    std::vector<std::string> args{"repo", "readonly"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    RunResult result = runner.run(args);
    EXPECT_EQ(result.status, 0) << c.args.back();
    EXPECT_EQ(bodySentTo("/repo/index/updateSettings"), c.body + "\n");
    // More than one argument means that -r was given, and then the server lists only that
    // repository's index instead of both.
    std::string indices = c.args.size() > 1
                              ? "        \"search-system-repo\"\n"
                              : "        \"search-system-repo\",\n        \"search-com.kovane.cms\"\n";
    EXPECT_EQ(withoutSpinnerFrames(result.err), "\rSetting access to " + c.label + "...Done\n{\n" +
                                                    "    \"updatedIndexes\": [\n" + indices + "    ]\n}\n\n");
  }
}

TEST_F(RepoCommand, ReadonlyReasksForValuesOutsideTheListedSpellings) {
  // Three values are refused: "yes" from the command line, " T" because of its leading space and
  // "tRUE" because of its mixed case. The empty line is then asked about again, and the plain "T"
  // is accepted.
  RunResult result = runner.run({"repo", "readonly", "yes"}, " T\ntRUE\n\nT\n");
  EXPECT_EQ(result.status, 0);
  const std::string invalid = "Not a valid read only value. Enter 'T' for true or 'F' for false: ";
  // The three refusals must come first and directly after one another, so exactly three times the
  // message's length is compared.
  EXPECT_EQ(withoutSpinnerFrames(result.err).substr(0, 3 * invalid.size()), invalid + invalid + invalid);
  EXPECT_NE(withoutSpinnerFrames(result.err)
                .find("Enter 'T' for true or 'F' for false: \rSetting access to read only...Done\n"),
            std::string::npos);
  // Refused values are dealt with before anything is sent, so only the accepted one reaches the
  // server.
  EXPECT_EQ(server.requestsTo("/repo/index/updateSettings").size(), 1u);
}

TEST_F(RepoCommand, ReplicasAcceptsOneTo99AndQuotesEachRefusedValue) {
  // 0 and 100 lie just outside the range, 2.5 is not whole and abc is not a number. The empty line
  // gets a message of its own, and "+3" is accepted and sent as the number 3.
  RunResult result = runner.run({"repo", "replicas", "0"}, "100\n2.5\nabc\n\n+3\n");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(bodySentTo("/repo/index/updateSettings"),
            "{\"settings\":{\"index\":{\"number_of_replicas\":3}}}\n");
  EXPECT_EQ(withoutSpinnerFrames(result.err),
            "Not a valid number of replicas '0'. Use whole numbers from 1 to 99: "
            "Not a valid number of replicas '100'. Use whole numbers from 1 to 99: "
            "Not a valid number of replicas '2.5'. Use whole numbers from 1 to 99: "
            "Not a valid number of replicas 'abc'. Use whole numbers from 1 to 99: "
            "Number of replicas can not be empty: "
            "\rSetting replicas number to 3...Done\n"
            R"({
    "updatedIndexes": [
        "search-system-repo",
        "search-com.kovane.cms"
    ]
}

)");
  server.clearRequests();
  // 99 is the upper end of the range and must still be accepted. With no argument the first
  // question names the range instead of complaining about a value.
  result = runner.run({"repo", "replicas"}, "99\n");
  EXPECT_EQ(result.err.substr(0, 33), "Enter number of replicas (1-99): ");
  EXPECT_EQ(bodySentTo("/repo/index/updateSettings"),
            "{\"settings\":{\"index\":{\"number_of_replicas\":99}}}\n");
}

TEST_F(RepoCommand, AnUnansweredQuestionEndsWithStatus1AndSendsNothing) {
  // Each command lacks a usable value: readonly has none, replicas has one that is refused, and
  // reindex has its repository but no branches.
  for (std::vector<std::string> args : {std::vector<std::string>{"repo", "readonly"},
                                        {"repo", "replicas", "abc"},
                                        {"repo", "reindex", "-r", "x"}}) {
    RunResult result = runner.run(args, "");
    EXPECT_EQ(result.status, 1) << args[1];
  }
  // Checked after the loop, so it covers the three runs together.
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(RepoCommand, ServerErrorsAndUndecodableAnswersEndWithStatus1) {
  RunResult unknown = runner.run({"repo", "reindex", "-r", "nope", "-b", "master"});
  EXPECT_EQ(unknown.status, 1);
  // The status and message continue the progress line where "Done" would otherwise stand.
  EXPECT_EQ(withoutSpinnerFrames(unknown.err), "\rReindexing...404 Repository [nope] not found\n");

  // From here on the route gives answers that are valid JSON with a bad field. This start time has
  // a space in place of the T and no time zone, so it is not an RFC 3339 time.
  server.on(
      "POST", "/repo/index/reindex",
      Reply::json({{"repositoryId", "r"}, {"startTime", "2021-03-04 05:06:07"}, {"numberReindexed", 1}}));
  RunResult badTime = runner.run({"repo", "reindex", "-r", "r", "-b", "master"});
  EXPECT_EQ(badTime.status, 1);
  // Searching backwards from position 0 can match only at the very start, so this tests the
  // beginning of the text and leaves the parser's own wording open.
  EXPECT_EQ(withoutSpinnerFrames(badTime.err).rfind("\rReindexing...Error parsing response ", 0), 0u)
      << badTime.err;
  // The answer has to be decoded in full before success is announced, so "Done" must not appear
  // even though the request itself went through.
  EXPECT_EQ(badTime.err.find("Done"), std::string::npos);

  // A count below zero is refused like a malformed field instead of being printed.
  server.on("POST", "/repo/index/reindex", Reply::json({{"numberReindexed", -1}}));
  RunResult negative = runner.run({"repo", "reindex", "-r", "r", "-b", "master"});
  EXPECT_EQ(negative.status, 1);
  EXPECT_NE(negative.err.find("Error parsing response "), std::string::npos);
}

TEST_F(RepoCommand, TheAuthFlagWinsOverTheEnvironment) {
  runner.setEnv("KOVANE_CLI_REMOTE_PASS", "wrong");
  RunResult result = runner.run({"repo", "list", "--auth", "admin:secret"});
  EXPECT_EQ(result.status, 0) << result.err;
  // The same command without the flag fails, which shows that the password from the environment is
  // really used and that the flag made the first run succeed.
  RunResult refused = runner.run({"repo", "list"});
  EXPECT_EQ(refused.status, 1);
}

}  // namespace
}  // namespace kovane::testing
