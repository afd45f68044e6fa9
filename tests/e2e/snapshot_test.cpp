/*
 * Runs the snapshot commands as a user would, against a fake management server, and checks the
 * exit status, both output streams and the JSON bodies that reach the server. The fixture gives
 * the server three snapshots; a test that needs another answer replaces a route before it runs the
 * command. Text for the prompts is handed to the run as standard input, one line for each question
 * in the order asked. The number of spinner frames depends on timing, so most comparisons of
 * standard error drop the frames first.
 */
#include <chrono>

#include "admin_fixture.hpp"
#include "fakes/management_routes_snapshot.hpp"
#include "kovane/commands/snapshot/before_date.hpp"

namespace kovane::testing {
namespace {

class SnapshotCommand : public AdminCommandTest {
 protected:
  // The dates lie close around midnight UTC of 5 March 2019: s2 half a second before it, s3
  // exactly on it. A deletion before 2019-03-05T00:00:00Z therefore takes s1 and s2 and leaves s3,
  // which shows that the limit itself is excluded. Changing these times changes what the date
  // tests prove.
  SnapshotCommand() {
    installSnapshotRoutes(
        server, {fakeSnapshot("s1", "2019-03-01T10:00:00Z"), fakeSnapshot("s2", "2019-03-04T23:59:59.5Z"),
                 fakeSnapshot("s3", "2019-03-05T00:00:00Z")});
  }
};

// The printed record ends with its own newline and then an empty line, so the blank line before
// the closing delimiter is part of the expected text.
constexpr const char* deletedS1AndS2 = R"({
    "deletedSnapshots": [
        "s1",
        "s2"
    ]
}

)";

TEST_F(SnapshotCommand, ListWritesDoneToStandardErrorAndTheListingToStandardOutput) {
  // Installing the routes again replaces the fixture's three snapshots with this one. Its fraction
  // .250 is printed as .25: the trailing zero goes, the instant stays the same.
  installSnapshotRoutes(server, {fakeSnapshot("s1", "2019-03-01T10:00:00.250Z")});
  RunResult result = runner.run({"snapshot", "ls"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(withoutSpinnerFrames(result.err), "\rLoading snapshots...Done\n");
  EXPECT_EQ(result.out, R"({
    "results": [
        {
            "name": "s1",
            "reason": "",
            "state": "SUCCESS",
            "timestamp": "2019-03-01T10:00:00.25Z",
            "indices": [
                "search-system-repo",
                "search-com.kovane.cms"
            ]
        }
    ]
}

)");
}

TEST_F(SnapshotCommand, CreateSendsTheRepositoryOnlyWhenGiven) {
  RunResult result = runner.run({"snapshot", "create"});
  EXPECT_EQ(result.status, 0);
  // Without -r the key is left out altogether rather than sent as null or as an empty text. The
  // newline after the object belongs to the body.
  EXPECT_EQ(bodySentTo("/repo/snapshot"), "{}\n");
  EXPECT_EQ(withoutSpinnerFrames(result.err),
            "\rCreating snapshot...Done\n"
            R"({
    "name": "snapshot-4",
    "reason": "",
    "state": "SUCCESS",
    "timestamp": "2021-03-04T05:06:07.123Z",
    "indices": [
        "search-system-repo",
        "search-com.kovane.cms"
    ]
}

)");
  // Forgets the first request, so the body looked up next can only come from the second run.
  server.clearRequests();
  EXPECT_EQ(runner.run({"snapshot", "create", "-r", "com.kovane.cms"}).status, 0);
  EXPECT_EQ(bodySentTo("/repo/snapshot"), "{\"repositoryId\":\"com.kovane.cms\"}\n");
}

TEST_F(SnapshotCommand, CreateInAnotherStateThanSuccessPrintsNothingAfterTheSpinner) {
  server.on("POST", "/repo/snapshot", Reply::json({{"name", "s9"}, {"state", "IN_PROGRESS"}}));
  RunResult result = runner.run({"snapshot", "create"});
  EXPECT_EQ(result.status, 0);
  // An exact comparison: neither "Done" nor a newline nor the record follows when the state is not
  // SUCCESS, although the exit status is still 0.
  EXPECT_EQ(withoutSpinnerFrames(result.err), "\rCreating snapshot...");
  EXPECT_EQ(result.out, "");
}

TEST_F(SnapshotCommand, RestoreSendsTheNamedSnapshotAndReportsAFailedRestoreWithStatus0) {
  RunResult result = runner.run({"snapshot", "restore", "--snap", "s2", "-r", "com.kovane.cms"});
  EXPECT_EQ(result.status, 0);
  // Restore names the repository with the key "repository", where create sends "repositoryId"; the
  // two bodies are not interchangeable.
  EXPECT_EQ(bodySentTo("/repo/snapshot/restore"),
            "{\"repository\":\"com.kovane.cms\",\"snapshotName\":\"s2\"}\n");
  EXPECT_EQ(withoutSpinnerFrames(result.err),
            "\rRestoring snapshot...Done\n"
            R"({
    "message": "Restored",
    "name": "s2",
    "failed": false,
    "indices": [
        "search-system-repo",
        "search-com.kovane.cms"
    ]
}

)");
  // A name given as a flag goes to the server unchecked, without a listing first. That is why an
  // unknown name, as in the next run, is reported by the server's answer.
  EXPECT_TRUE(server.requestsTo("/repo/snapshot/list").empty());

  RunResult failed = runner.run({"snapshot", "restore", "--snapshot", "gone"});
  // The server's message takes the place of "Done" and the record says "failed": true, but the
  // status stays 0. A script has to read the record to notice the failure.
  EXPECT_EQ(failed.status, 0);
  EXPECT_EQ(withoutSpinnerFrames(failed.err),
            "\rRestoring snapshot...Snapshot [gone] not found\n"
            R"({
    "message": "Snapshot [gone] not found",
    "name": "gone",
    "failed": true,
    "indices": null
}

)");
}

TEST_F(SnapshotCommand, RestoreWithoutANameOffersTheServersSnapshots) {
  // The input line "2" picks the second entry of the menu, which is s2.
  RunResult result = runner.run({"snapshot", "restore"}, "2\n");
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(bodySentTo("/repo/snapshot/restore"), "{\"snapshotName\":\"s2\"}\n");
  EXPECT_NE(result.out.find("Select snapshot to restore"), std::string::npos);
  // The menu is written to standard output while the spinner texts go to standard error, so each
  // is looked for in its own stream.
  EXPECT_NE(result.out.find("  1) s1\n  2) s2\n  3) s3\n"), std::string::npos);
  // rfind with position 0 can match only at the very start, so a result of 0 means "begins with".
  // The listing must be finished before the restore is announced.
  EXPECT_EQ(
      withoutSpinnerFrames(result.err).rfind("\rLoading snapshots...Done\n\rRestoring snapshot...Done\n", 0),
      0u);
}

TEST_F(SnapshotCommand, WithoutCredentialsRestoreAsksForThemForTheListingAndForTheRestore) {
  runner.setEnv("KOVANE_CLI_REMOTE_USER", std::nullopt);
  runner.setEnv("KOVANE_CLI_REMOTE_PASS", std::nullopt);
  // The three lines answer three questions in order: the token for the listing, the number of the
  // snapshot, and the token again, because the first one is not kept for the restore request.
  RunResult result = runner.run({"snapshot", "restore"}, "admin:secret\n1\nadmin:secret\n");
  EXPECT_EQ(result.status, 0) << result.err;
  const std::string ask = "Enter authentication token (<user>:<password>): ";
  std::string err = withoutSpinnerFrames(result.err);
  EXPECT_EQ(err.rfind(ask + "\rLoading snapshots...Done\n" + ask + "\rRestoring snapshot...Done\n", 0), 0u)
      << err;
  EXPECT_EQ(bodySentTo("/repo/snapshot/restore"), "{\"snapshotName\":\"s1\"}\n");
}

TEST_F(SnapshotCommand, TheEndOfInputAtTheSelectionEndsTheCommandAndSendsNothing) {
  // Restore goes straight to the selection, so empty input ends there. Delete first asks whether
  // to go by name or by date; its "n" answers that, and the input then ends at the same selection.
  for (const auto& [command, input] :
       std::vector<std::pair<std::string, std::string>>{{"restore", ""}, {"delete", "n\n"}}) {
    RunResult result = runner.run({"snapshot", command}, input);
    EXPECT_EQ(result.status, 1) << command;
    EXPECT_TRUE(result.err.ends_with("No snapshot was chosen: interrupt\n")) << result.err;
  }
  EXPECT_TRUE(server.requestsTo("/repo/snapshot/restore").empty());
  EXPECT_TRUE(server.requestsTo("/repo/snapshot/delete").empty());
}

TEST_F(SnapshotCommand, NoSnapshotToChooseFromEndsWithStatus0) {
  installSnapshotRoutes(server);
  for (const char* command : {"restore", "delete"}) {
    // The "n" is needed by delete alone, to reach the listing. An empty listing is an ordinary end
    // with status 0, unlike a selection that is broken off, which gives 1.
    RunResult result = runner.run({"snapshot", command}, "n\n");
    EXPECT_EQ(result.status, 0) << command;
    EXPECT_NE(
        withoutSpinnerFrames(result.err).find("\rLoading snapshots...Done\nNo existing snapshots found\n"),
        std::string::npos)
        << result.err;
  }
  EXPECT_TRUE(server.requestsTo("/repo/snapshot/restore").empty());
  EXPECT_TRUE(server.requestsTo("/repo/snapshot/delete").empty());
}

TEST_F(SnapshotCommand, ASendFailureOfTheRestoreIsARequestError) {
  // Starts a server only to learn a URL and then stops it, so that nothing listens there any more.
  // The URL has to be read before the reset destroys the server.
  auto closed = std::make_unique<ManagementServer>();
  std::string url = closed->url();
  closed.reset();
  runner.setEnv("KOVANE_CLI_REMOTE_URL", url);
  RunResult restore = runner.run({"snapshot", "restore", "--snap", "s1"});
  EXPECT_EQ(restore.status, 1);
  // The same lost connection is worded differently by the two commands: "Request error" for the
  // restore, "Unable to connect" for the listing. What follows depends on the system, so only the
  // beginning is compared.
  EXPECT_EQ(withoutSpinnerFrames(restore.err).rfind("\rRestoring snapshot...Request error ", 0), 0u)
      << restore.err;
  RunResult list = runner.run({"snapshot", "list"});
  EXPECT_EQ(list.status, 1);
  EXPECT_EQ(
      withoutSpinnerFrames(list.err).rfind("\rLoading snapshots...Unable to connect to remote service: ", 0),
      0u)
      << list.err;
}

TEST_F(SnapshotCommand, DeleteBeforeADateSendsMidnightUtc) {
  // The month is accepted in lower case and the year has two digits: "5 mar 19" becomes
  // 2019-03-05T00:00:00Z.
  RunResult result = runner.run({"snapshot", "del", "-b", "5 mar 19"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(bodySentTo("/repo/snapshot/delete"), "{\"before\":\"2019-03-05T00:00:00Z\"}\n");
  EXPECT_EQ(withoutSpinnerFrames(result.err),
            std::string("\rDeleting snapshot(s)...2 Deleted\n") + deletedS1AndS2);
}

TEST_F(SnapshotCommand, DeleteWithADateInAnotherFormEndsBeforeAnythingIsSent) {
  // With no credentials in the environment a command that got further would ask for them. The
  // exact comparison of standard error below thus shows that the date is checked before that
  // question.
  runner.setEnv("KOVANE_CLI_REMOTE_USER", std::nullopt);
  runner.setEnv("KOVANE_CLI_REMOTE_PASS", std::nullopt);
  // A date in year-first form, a day that does not exist, and a valid date spoilt by a leading
  // space. The name given beside each does not save the command.
  for (const char* date : {"2019-03-05", "31 Feb 19", " 5 Mar 19"}) {
    RunResult result = runner.run({"snapshot", "delete", "--before", date, "--snap", "s1"});
    EXPECT_EQ(result.status, 1) << date;
    EXPECT_EQ(result.err, std::string("Parsing failed ") + date + "\n");
  }
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(SnapshotCommand, DeleteWithBothFlagsAsksNothingAndSendsBothKeys) {
  RunResult result = runner.run({"snapshot", "delete", "--snap", "s3", "-b", "1 Jan 19"});
  EXPECT_EQ(result.status, 0);
  // All three snapshots are later than 1 January 2019, so the date alone would match none; the one
  // deletion counted below comes from the name s3.
  EXPECT_EQ(bodySentTo("/repo/snapshot/delete"),
            "{\"before\":\"2019-01-01T00:00:00Z\",\"snapshotNames\":[\"s3\"]}\n");
  EXPECT_EQ(withoutSpinnerFrames(result.err).rfind("\rDeleting snapshot(s)...1 Deleted\n", 0), 0u);
}

TEST_F(SnapshotCommand, DeleteByNameOffersTheSnapshots) {
  // "x" is no valid choice and brings the second question, "n" is accepted in lower case, and the
  // snapshot is then chosen by its name instead of its number.
  RunResult result = runner.run({"snapshot", "delete"}, "x\nn\ns2\n");
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(bodySentTo("/repo/snapshot/delete"), "{\"snapshotNames\":[\"s2\"]}\n");
  EXPECT_EQ(withoutSpinnerFrames(result.err),
            "Select by [N]ame or by [D]ate? Please type \"N\" for Name or \"D\" for Date: "
            "\rLoading snapshots...Done\n"
            "\rDeleting snapshot(s)...1 Deleted\n"
            R"({
    "deletedSnapshots": [
        "s2"
    ]
}

)");
  EXPECT_NE(result.out.find("Select snapshot to restore"), std::string::npos);
}

TEST_F(SnapshotCommand, DeleteByDateAsksWithTodaysDateAsTheExample) {
  // The example comes from the same function the program offers for this format, so the expected
  // prompt follows the current day.
  std::string today = commands::snapshot::formatBeforeDateExample(std::chrono::system_clock::now());
  // A line of no-break and em spaces is as empty as an empty one.
  RunResult result =
      runner.run({"snapshot", "delete"}, "D\n\n\u00a0\u2003\n31 Feb 19\n 5 Mar 19\n5 Mar 19\n");
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(bodySentTo("/repo/snapshot/delete"), "{\"before\":\"2019-03-05T00:00:00Z\"}\n");
  // Traced by input line: "D" opens the date question, the empty line and the line of wide spaces
  // each bring "can not be empty", "31 Feb 19" and " 5 Mar 19" each bring "Not a valid date", and
  // "5 Mar 19" is taken. The prompts carry no newline because the input is not echoed here.
  EXPECT_EQ(withoutSpinnerFrames(result.err),
            "Select by [N]ame or by [D]ate? Enter date in the format " + today +
                ": Before date can not be empty. Format " + today +
                ": Before date can not be empty. Format " + today +
                ": Not a valid date: Not a valid date: \rDeleting snapshot(s)...2 Deleted\n" +
                deletedS1AndS2);
}

}  // namespace
}  // namespace kovane::testing
