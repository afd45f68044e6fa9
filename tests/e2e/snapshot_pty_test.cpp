/*
 * Drives `snapshot restore` and `snapshot delete` through a terminal session, where a snapshot is
 * picked with keys from a list. Each test waits for text to appear before it sends the next key,
 * then waits for the exit and checks what reached the server. The list is awaited on the output
 * stream and the typed questions on the error stream, hence the two wait calls.
 */
#include "admin_fixture.hpp"
#include "fakes/management_routes_snapshot.hpp"

namespace kovane::testing {
namespace {

class SnapshotOnTerminal : public AdminCommandTest {
 protected:
  SnapshotOnTerminal() {
    installSnapshotRoutes(
        server, {fakeSnapshot("s1", "2019-03-01T10:00:00Z"), fakeSnapshot("s2", "2019-03-04T23:59:59Z"),
                 fakeSnapshot("s3", "2019-03-05T00:00:00Z")});
  }
};

TEST_F(SnapshotOnTerminal, RestoreOffersTheSnapshotsInTheSelectionList) {
  auto session = onTerminal({"snapshot", "restore"});
  ASSERT_TRUE(session->waitFor("Select snapshot to restore"));
  // s3 is the last entry, so the list has been drawn down to its end before a key is sent.
  ASSERT_TRUE(session->waitFor("s3"));
  // ESC [ B is the down arrow. The selection starts on s1, so one step and Enter choose s2.
  session->send("\x1b[B");
  session->send("\r");
  EXPECT_EQ(session->wait(), 0) << session->error();
  EXPECT_EQ(bodySentTo("/repo/snapshot/restore"), "{\"snapshotName\":\"s2\"}\n");
  EXPECT_EQ(withoutSpinnerFrames(session->error())
                .rfind("\rLoading snapshots...Done\n\rRestoring snapshot...Done\n", 0),
            0u)
      << session->error();
}

TEST_F(SnapshotOnTerminal, AnInterruptedSelectionEndsTheCommandAndSendsNothing) {
  struct Case {
    std::vector<std::string> args;
    std::string typedFirst;
  };
  // Delete first asks whether to select by name or date, so its row answers "n" to reach the same
  // list.
  for (const Case& c : std::vector<Case>{{{"snapshot", "restore"}, ""}, {{"snapshot", "delete"}, "n\r"}}) {
    server.clearRequests();
    auto session = onTerminal(c.args);
    if (!c.typedFirst.empty()) {
      ASSERT_TRUE(session->waitForError("Select by [N]ame or by [D]ate? "));
      session->send(c.typedFirst);
    }
    ASSERT_TRUE(session->waitFor("s3")) << c.args[1];
    // Byte 0x03 is what Ctrl-C types. The selection ends as an interrupt with status 1, before a
    // restore or delete request is made.
    session->send("\x03");
    EXPECT_EQ(session->wait(), 1) << c.args[1];
    EXPECT_TRUE(session->error().ends_with("No snapshot was chosen: interrupt\n")) << session->error();
    EXPECT_TRUE(server.requestsTo("/repo/snapshot/restore").empty()) << c.args[1];
    EXPECT_TRUE(server.requestsTo("/repo/snapshot/delete").empty()) << c.args[1];
  }
}

TEST_F(SnapshotOnTerminal, CredentialsAreAskedForWithoutEchoForTheListingAndForTheRestore) {
  auto session = onTerminal({"snapshot", "restore"}, false);
  const std::string ask = "Enter authentication token (<user>:<password>): ";
  ASSERT_TRUE(session->waitForError(ask));
  session->send("admin:secret\r");
  ASSERT_TRUE(session->waitFor("s3"));
  session->send("\r");
  ASSERT_TRUE(session->waitForError(ask));
  // The answer given for the listing is not kept for the restore, so the same line is typed twice.
  session->send("admin:secret\r");
  EXPECT_EQ(session->wait(), 0) << session->error();
  EXPECT_EQ(session->output().find("admin:secret"), std::string::npos) << session->output();
  EXPECT_EQ(bodySentTo("/repo/snapshot/restore"), "{\"snapshotName\":\"s1\"}\n");
  EXPECT_EQ(server.requestsTo("/repo/snapshot/list").size(), 1u);
}

TEST_F(SnapshotOnTerminal, DeleteByNameTakesTheTypedChoiceThenTheSelection) {
  auto session = onTerminal({"snapshot", "delete"});
  ASSERT_TRUE(session->waitForError("Select by [N]ame or by [D]ate? "));
  session->send("N\r");
  ASSERT_TRUE(session->waitFor("s3"));
  // Two down arrows move from s1 to s3, and Enter confirms, all in one write.
  session->send("\x1b[B\x1b[B\r");
  EXPECT_EQ(session->wait(), 0) << session->error();
  EXPECT_EQ(bodySentTo("/repo/snapshot/delete"), "{\"snapshotNames\":[\"s3\"]}\n");
  EXPECT_NE(session->error().find("1 Deleted\n"), std::string::npos);
}

}  // namespace
}  // namespace kovane::testing
