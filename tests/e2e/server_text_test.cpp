// Text that a server sends reaches the user's terminal with its control
// characters escaped, so that it cannot drive the terminal; the names chosen
// from it are still sent back as they were.

#include "admin_fixture.hpp"
#include "dump_fixture.hpp"
#include "fakes/management_routes_snapshot.hpp"

namespace kovane::testing {
namespace {

// ESC sequences that would clear the screen and retitle the window, a carriage
// return that would overwrite the line, and a C1 control sequence introducer.
const std::string hostile =
    "a\x1b[2J\x1b]0;owned\x07z\r\xc2\x9b"
    "31m!";
const std::string shown = "a\\x1b[2J\\x1b]0;owned\\x07z\\x0d\\u009b31m!";

using ServerText = DumpCommandTest;

TEST_F(ServerText, MessagesFromTheServerAreShownWithEscapes) {
  server.on("GET", "/repo/snapshot/list", Reply::error(500, hostile));
  RunResult listing = runner.run({"snapshot", "list"});
  EXPECT_EQ(listing.status, 1);
  EXPECT_TRUE(listing.err.ends_with("500 " + shown + "\n")) << listing.err;

  server.onTask("POST", "/system/dump", {TaskStep::failed(hostile)});
  RunResult dump = runner.run({"dump", "create", "-d", "n"});
  EXPECT_EQ(dump.status, 0);
  EXPECT_EQ(dump.err, "\nFailed to dump repository: " + shown + "\n{\n    \"repositories\": null\n}\n\n");

  server.on("POST", "/repo/snapshot/restore",
            Reply::json({{"message", hostile}, {"name", "s"}, {"failed", true}}));
  RunResult restore = runner.run({"snapshot", "restore", "--snapshot", "s"});
  EXPECT_EQ(restore.status, 0);
  EXPECT_NE(restore.err.find("Restoring snapshot..." + shown + "\n"), std::string::npos) << restore.err;
}

TEST_F(ServerText, TheVersionsOfAnUpgradeAreShownWithEscapesOnTheirOwnLine) {
  addDump("existing");
  // A line end inside a version would start a line that looks like the tool's own.
  const std::string version = hostile + "\nDone";
  const std::string versionShown = shown + "\\x0aDone";
  struct Case {
    std::string initial;
    std::string upgraded;
    std::string line;
  };
  const Case cases[] = {
      {version, version, "You already have the latest version '" + versionShown + "'\n"},
      {version, "2" + version,
       "Upgraded from version '" + versionShown + "' to '2" + versionShown + "' in <t>\n"},
  };
  for (const Case& c : cases) {
    server.onTask(
        "POST", "/system/upgrade",
        {TaskStep::finished(
            nlohmann::json({{"initialVersion", c.initial}, {"upgradedVersion", c.upgraded}}).dump())});
    RunResult result = runner.run({"dump", "upgrade", "-d", "existing"});
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(withoutDurations(result.err).starts_with(c.line)) << result.err;
    EXPECT_EQ(result.err.find('\x1b'), std::string::npos) << result.err;
  }
}

TEST_F(ServerText, ASnapshotNameIsListedWithEscapesAndSentAsItWas) {
  installSnapshotRoutes(server, {fakeSnapshot(hostile, "2019-03-01T10:00:00Z")});
  auto session = onTerminal({"snapshot", "restore"});
  ASSERT_TRUE(session->waitFor("> " + shown)) << session->output();
  session->send("\r");
  EXPECT_EQ(session->wait(), 0) << session->error();
  EXPECT_EQ(session->output().find("\x1b[2J"), std::string::npos);
  EXPECT_NE(session->output().find("\x1b[36m" + shown + "\x1b[0m"), std::string::npos) << session->output();
  EXPECT_EQ(server.requestsTo("/repo/snapshot/restore").at(0).json()["snapshotName"], hostile);

  RunResult numbered = runner.run({"snapshot", "restore"}, "1\n");
  EXPECT_EQ(numbered.status, 0);
  EXPECT_NE(numbered.out.find("  1) " + shown + "\n"), std::string::npos) << numbered.out;
  EXPECT_EQ(numbered.out.find('\x1b'), std::string::npos) << numbered.out;
}

}  // namespace
}  // namespace kovane::testing
