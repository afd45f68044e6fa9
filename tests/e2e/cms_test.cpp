/*
 * Runs "cms reprocess" against the substitute server and checks how a target path gets from the
 * flag or the prompts into the JSON body, and how the answer becomes a summary and a printed
 * record. The fixture's constructor adds the content routes, and single tests replace the answer
 * or take the server away. Comparisons leave out the spinner's frames, which depend on timing.
 */
#include "admin_fixture.hpp"
#include "fakes/management_routes_cms.hpp"

namespace kovane::testing {
namespace {

class CmsReprocess : public AdminCommandTest {
 protected:
  CmsReprocess() { installCmsRoutes(server); }
};

TEST_F(CmsReprocess, AValidPathIsSentWithoutAPromptAndTheSummaryContinuesTheSpinnerLine) {
  RunResult result = runner.run({"cms", "reprocess", "--path", "draft:/"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(bodySentTo("/content/reprocess"), "{\"sourceBranchPath\":\"draft:/\"}\n");
  // The summary counts come from the lists in the record: three updated paths, and a null error
  // list counted as 0.
  EXPECT_EQ(withoutSpinnerFrames(result.err),
            "\rReprocessing...Updated 3 content(s) with 0 error(s)\n"
            R"({
    "errors": null,
    "updatedContent": [
        "/",
        "/site",
        "/site/page"
    ]
}

)");
}

TEST_F(CmsReprocess, SkipChildrenIsSentOnlyWhenOn) {
  RunResult result = runner.run({"cms", "reprocess", "--path", "draft:/a", "--skip-children"});
  EXPECT_EQ(result.status, 0);
  // The first test's body has no skipChildren key at all, so the flag's absence is not sent as
  // false.
  EXPECT_EQ(bodySentTo("/content/reprocess"), "{\"skipChildren\":true,\"sourceBranchPath\":\"draft:/a\"}\n");
  EXPECT_EQ(
      withoutSpinnerFrames(result.err).rfind("\rReprocessing...Updated 1 content(s) with 0 error(s)\n", 0),
      0u);
}

TEST_F(CmsReprocess, AMissingOrMalformedPathIsAskedForAgain) {
  // "draft" lacks the colon and "draft:/a:b" has one too many; both are quoted back with the
  // format. The empty line gets a different message, and "draft:/" is accepted.
  RunResult result = runner.run({"cms", "reprocess", "--path", "draft"}, "draft:/a:b\n\ndraft:/\n");
  EXPECT_EQ(result.status, 0);
  const std::string format = "' must have the following format <branch-name>:<content-path>. e.g 'draft:/': ";
  EXPECT_EQ(withoutSpinnerFrames(result.err)
                .rfind("Target content path 'draft" + format + "Target content path 'draft:/a:b" + format +
                           "Target content path can not be empty. Format: <branch-name>:<content-path>. e.g "
                           "'draft:/': \rReprocessing...",
                       0),
            0u)
      << result.err;
  RunResult asked = runner.run({"cms", "reprocess"}, "draft:/\n");
  EXPECT_EQ(withoutSpinnerFrames(asked.err).rfind(
                "Enter target content path (<branch-name>:<content-path>): \rReprocessing...", 0),
            0u);
}

TEST_F(CmsReprocess, ErrorsListedByTheServerKeepStatus0) {
  server.on("POST", "/content/reprocess",
            Reply::json({{"errors", {"/a: bad", "/b: bad"}}, {"updatedContent", nlohmann::json::array()}}));
  RunResult result = runner.run({"cms", "reprocess", "--path", "draft:/"});
  EXPECT_EQ(result.status, 0);
  EXPECT_NE(result.err.find("Updated 0 content(s) with 2 error(s)\n"), std::string::npos);
  EXPECT_NE(result.err.find("\"updatedContent\": []"), std::string::npos);
}

TEST_F(CmsReprocess, AnUnreachableServerEndsWithStatus1) {
  // A second server is started only to obtain an address and is destroyed before the run, so
  // nothing answers there. The address must be read before the reset.
  auto closed = std::make_unique<ManagementServer>();
  runner.setEnv("KOVANE_CLI_REMOTE_URL", closed->url());
  closed.reset();
  RunResult result = runner.run({"cms", "reprocess", "--path", "draft:/"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(
      withoutSpinnerFrames(result.err).rfind("\rReprocessing...Unable to connect to remote service: ", 0), 0u)
      << result.err;
}

}  // namespace
}  // namespace kovane::testing
