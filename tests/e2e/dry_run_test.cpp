// Dry runs: each shows what its command would do, sends no request but reads
// (the substitute servers' request logs), changes no file (tree listings
// before and after) and ends with status 0.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "dump_fixture.hpp"
#include "fakes/management_routes_snapshot.hpp"
#include "sandbox_fixture.hpp"
#include "support/tree_listing.hpp"

namespace kovane::testing {
namespace {

namespace fs = std::filesystem;

// Runs admin and sandbox commands with --dry-run and checks the plan they print, the requests that
// reached the substitute server and the files on disk. AdminDryRun prepares snapshots and a dump
// for the commands that talk to a server, SandboxDryRun a store with a sandbox and its distro.
// Tests that look at the disk take a listing once their setup is done, run the command and compare
// a new listing with the first, so whatever the setup writes must exist before that first listing.
class AdminDryRun : public DumpCommandTest {
 protected:
  AdminDryRun() {
    // s2 lies half a second before midnight of 5 March and s3 exactly on it. The limit "5 Mar 19"
    // becomes 2019-03-05T00:00:00Z and is exclusive, so the plans below list s1 and s2 and leave
    // s3 out.
    installSnapshotRoutes(
        server, {fakeSnapshot("s1", "2019-03-01T10:00:00Z"), fakeSnapshot("s2", "2019-03-04T23:59:59.5Z"),
                 fakeSnapshot("s3", "2019-03-05T00:00:00Z")});
    addDump("nightly");
  }

  // Every request the server got was a read.
  void expectOnlyReads(const std::string& what) const {
    // An empty request log passes too, so a test that expects a certain number of reads must check
    // the count itself.
    for (const auto& request : server.requests())
      EXPECT_EQ(request.method, "GET") << what << " " << request.path;
  }
};

TEST_F(AdminDryRun, ShowsTheRequestWithoutItsCredentialsAndSendsNothing) {
  struct Case {
    std::vector<std::string> args;
    std::string out;
    std::size_t reads;  // GET requests it may send
  };
  const std::string url = server.url();
  // The load is given -y because its warning would otherwise wait for an answer. Deleting by name
  // costs no request, while deleting by date needs one GET: the plan has to find the snapshots
  // that match.
  const Case cases[] = {
      {{"dump", "load", "-d", "nightly", "-y", "--upgrade", "--dry-run"},
       "Would send POST " + url + "/system/load\nwith the body {\"name\":\"nightly\",\"upgrade\":true}\n",
       0},
      {{"dump", "upgrade", "-d", "nightly", "--dry-run"},
       "Would send POST " + url + "/system/upgrade\nwith the body {\"name\":\"nightly\"}\n",
       0},
      {{"export", "import", "-t", "site", "--path", "cms-repo:draft:/", "--dry-run"},
       "Would send POST " + url +
           "/repo/import\nwith the body {\"exportName\":\"site\",\"targetRepoPath\":\"cms-repo:draft:/\"}\n",
       0},
      {{"snapshot", "delete", "--snap", "s1", "--dry-run"}, "Would delete snapshot 's1'\n", 0},
      {{"snapshot", "delete", "--before", "5 Mar 19", "--dry-run"},
       "Would delete the 2 snapshot(s) taken before 2019-03-05T00:00:00Z:\n  s1 (2019-03-01T10:00:00Z)\n"
       "  s2 (2019-03-04T23:59:59.5Z)\n",
       1},
      {{"snapshot", "delete", "--before", "1 Jan 19", "--dry-run"},
       "No snapshot was taken before 2019-01-01T00:00:00Z: none would be deleted\n",
       1},
  };
  runner.run({"dump", "list"});  // makes the store's folders and the running-sandbox record
  // Taken after the run above, whose new files would otherwise count as a change made by the first
  // case.
  const std::string tree = treeListing(runner.home());
  for (const Case& c : cases) {
    // Emptied for each case, so that the count below is this command's alone.
    server.clearRequests();
    RunResult result = runner.run(c.args);
    EXPECT_EQ(result.status, 0) << c.args[1] << result.err;
    EXPECT_EQ(result.out, c.out) << c.args[1];
    EXPECT_EQ(server.requests().size(), c.reads) << c.args[1];
    expectOnlyReads(c.args[1]);
    EXPECT_EQ(result.out.find("secret"), std::string::npos);
    EXPECT_EQ(treeListing(runner.home()), tree) << c.args[1];
  }
}

// The comparisons are of exact bytes: keys in alphabetical order, no blanks and one closing
// newline. Without --upgrade the load's body holds the name alone.
TEST_F(AdminDryRun, ForProgramsThePlanIsOneJsonDocument) {
  runner.setEnv("KOVANE_CLI_OUTPUT", "json");
  RunResult load = runner.run({"dump", "load", "-d", "nightly", "-y", "--dry-run"});
  EXPECT_EQ(load.status, 0);
  EXPECT_EQ(load.out, "{\"body\":{\"name\":\"nightly\"},\"dryRun\":true,\"method\":\"POST\",\"url\":\"" +
                          server.url() + "/system/load\"}\n");
  RunResult before = runner.run({"snapshot", "delete", "-b", "5 Mar 19", "--dry-run"});
  EXPECT_EQ(before.status, 0);
  EXPECT_EQ(before.out,
            "{\"before\":\"2019-03-05T00:00:00Z\",\"dryRun\":true,\"snapshots\":[\"s1\",\"s2\"]}\n");
  expectOnlyReads("json");
}

TEST_F(AdminDryRun, TheQuestionsOfARealRunAreStillAsked) {
  // Declining the load's warning ends it as a real run would.
  RunResult declined = runner.run({"dump", "load", "-d", "nightly", "--dry-run"}, "n\n");
  EXPECT_EQ(declined.status, 0);
  // The plan comes after the answer, so a declined load prints none, and the status is 0 all the
  // same.
  EXPECT_EQ(declined.out.find("Would"), std::string::npos) << declined.out;
  EXPECT_TRUE(server.requests().empty());
}

class SandboxDryRun : public SandboxCommandTest {
 protected:
  // The delete test counts what is written here. a.txt has 5 bytes and b.txt 3, so of its 35 bytes
  // in 3 files the remaining 27 bytes are the file that makeSandbox adds; server.sh makes up the
  // distro's 10 bytes. Changing these texts, or what makeSandbox writes, changes the expected
  // plan.
  SandboxDryRun() {
    repository.setVersions({"7.0.0", "7.1.0"});
    repository.addDistribution("linux", "7.1.0");
    makeSandbox("box");
    fs::create_directories(sandboxes / "box/home/data");
    writeText(sandboxes / "box/home/data/a.txt", "12345");
    writeText(sandboxes / "box/home/b.txt", "123");
    fs::create_directories(distros / "kovane-zolt-linux-sdk-7.0.0/bin");
    writeText(distros / "kovane-zolt-linux-sdk-7.0.0/bin/server.sh", "#!/bin/sh\n");
    writeText(sandboxes / ".kovane", "");  // the running-sandbox record, which every read creates
    // With these two settings confirmations are answered without standard input. The test that
    // picks from a list has to take this first one back.
    runner.setEnv("KOVANE_CLI_NO_INPUT", "1");
    runner.setEnv("KOVANE_CLI_ASSUME_YES", "1");
  }

  // Only the tool's own folder is listed, so the archive that the upgrade test puts directly into
  // the home folder is not seen as a change.
  std::string store() const { return treeListing(runner.home() / ".kovane"); }
};

TEST_F(SandboxDryRun, DeleteShowsTheFoldersThatWouldGoAndKeepsThem) {
  const std::string before = store();
  RunResult alone = runner.run({"sandbox", "delete", "box", "--dry-run"});
  EXPECT_EQ(alone.status, 0) << alone.err;
  EXPECT_EQ(alone.out,
            "Would delete sandbox 'box': " + (sandboxes / "box").string() +
                " (3 files, 35 bytes)\nWould offer to delete distro 'linux-sdk-7.0.0', which no other "
                "sandbox uses: " +
                (distros / "kovane-zolt-linux-sdk-7.0.0").string() + " (1 files, 10 bytes)\n");
  // The confirmation is still asked (and answered by the environment).
  EXPECT_NE(alone.err.find("Do you still want to delete sandbox 'box' ?"), std::string::npos) << alone.err;
  EXPECT_EQ(store(), before);

  makeSandbox("other");
  // Naming box in the record makes the plan report it as running. That does not stop the dry run,
  // which still ends with status 0.
  writeText(sandboxes / ".kovane", "running = \"box\"\nPID = 4242\n");
  // The new sandbox and record have changed the store, so the earlier listing can no longer serve
  // for comparison.
  const std::string shared = store();
  runner.setEnv("KOVANE_CLI_OUTPUT", "json");
  RunResult json = runner.run({"sandbox", "delete", "box", "--dry-run"});
  EXPECT_EQ(json.status, 0) << json.err;
  nlohmann::json plan = nlohmann::json::parse(json.out);
  EXPECT_EQ(plan["sandbox"]["running"], true);
  EXPECT_EQ(plan["sandbox"]["files"], 3);
  EXPECT_EQ(plan["sandbox"]["bytes"], 35);
  EXPECT_TRUE(plan["distro"].is_null());  // another sandbox still uses it
  EXPECT_EQ(store(), shared);
}

TEST_F(SandboxDryRun, WithNoSandboxNoneIsOfferedForCreation) {
  // The distro made in the constructor stays, so it is the lack of sandboxes alone that leads to
  // the message below.
  fs::remove_all(sandboxes / "box");
  const std::string before = store();
  for (const char* command : {"delete", "upgrade"}) {
    RunResult result = runner.run({"sandbox", command, "--dry-run"});
    EXPECT_EQ(result.status, 0) << command;
    EXPECT_EQ(result.out, "No sandboxes found: a real run would offer to create one\n") << command;
    EXPECT_EQ(store(), before) << command;
  }
}

TEST_F(SandboxDryRun, PickingANewSandboxFromTheListCreatesNone) {
  // Asked which sandbox, the user picks "Create new sandbox" (option 1).
  runner.setEnv("KOVANE_CLI_NO_INPUT", std::nullopt);
  const std::string before = store();
  for (const char* command : {"delete", "upgrade"}) {
    RunResult result = runner.run({"sandbox", command, "--dry-run"}, "1\n");
    EXPECT_EQ(result.status, 0) << command << ": " << result.err;
    EXPECT_NE(result.out.find("A real run would create a new sandbox\n"), std::string::npos)
        << command << ": " << result.out;
    // The input holds a single line, so the run has to stop at the choice instead of going on to
    // ask for a name.
    EXPECT_EQ(result.err.find("Sandbox name"), std::string::npos) << command << ": nothing more is asked";
    EXPECT_EQ(store(), before) << command;
  }
}

TEST_F(SandboxDryRun, UpgradeShowsTheVersionsAndWhetherADownloadWouldBeNeeded) {
  const std::string before = store();
  RunResult result = runner.run({"sandbox", "upgrade", "box", "--version", "7.1.0", "--backup", "--dry-run"});
  EXPECT_EQ(result.status, 0) << result.err;
  const std::string out = result.out;
  // Only the beginning is compared, up to "box-", which leaves the rest of the backup's name open.
  EXPECT_TRUE(
      out.starts_with("Would upgrade sandbox 'box' from 'linux-sdk-7.0.0' to 'linux-sdk-7.1.0'\n"
                      "Distro 'linux-sdk-7.1.0' is not present: the next start downloads it\n"
                      "Would back the sandbox up first to '" +
                      (runner.home() / ".kovane/backups/box-").string()))
      << out;
  EXPECT_EQ(store(), before);
  // The plan leaves the download to the next start, so the dry run itself must fetch nothing.
  EXPECT_EQ(downloadsOf("7.1.0"), 0u);

  // From a local archive: installed from it, not downloaded.
  const fs::path archive = runner.home() / "kovane-zolt-linux-sdk-7.1.0.zip";
  // Two bytes are no readable archive, yet the plan names 7.1.0: without --version the target can
  // only come from the file's name.
  writeText(archive, "PK");
  RunResult local = runner.run({"sandbox", "upgrade", "box", "--distro-file", archive.string(), "--dry-run"});
  EXPECT_EQ(local.status, 0) << local.err;
  EXPECT_EQ(local.out,
            "Would upgrade sandbox 'box' from 'linux-sdk-7.0.0' to 'linux-sdk-7.1.0'\n"
            "Distro 'linux-sdk-7.1.0' is not present: it would be installed from '" +
                archive.string() + "'\n");
  fs::remove(archive);
  EXPECT_EQ(store(), before);

  // An upgrade to the version already in use is planned like a change of version. The folder made
  // in the constructor is enough for the distro to count as present.
  RunResult same = runner.run({"sandbox", "upgrade", "box", "--version", "7.0.0", "--dry-run"});
  EXPECT_EQ(same.out,
            "Would upgrade sandbox 'box' from 'linux-sdk-7.0.0' to 'linux-sdk-7.0.0'\n"
            "Distro 'linux-sdk-7.0.0' is present: no download is needed\n");
  EXPECT_EQ(store(), before);
}

}  // namespace
}  // namespace kovane::testing
