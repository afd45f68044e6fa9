/*
 * Runs the dump commands against the substitute server and a dump folder below ZOLT_HOME, and
 * checks the prompts, the request and the report. Listing reads the folder alone, while create,
 * load and upgrade post a request that starts a task and then poll that task until it finishes or
 * fails. The aliases of the one fixture only give each command its own test suite name. Tests
 * queue a task's steps with onTask before the run, and durations and repeated progress drawings
 * are normalised because they depend on timing.
 */
#include "dump_fixture.hpp"

namespace kovane::testing {
namespace {

using DumpList = DumpCommandTest;

TEST_F(DumpList, PrintsTheEntriesOfTheDumpFolderSortedOnStandardError) {
  addDump("nightly");
  addDump("Weekly", true);
  addDump("a_first");
  RunResult result = runner.run({"dump", "ls"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "");
  // The order is by byte value, so the capital W comes before the lower-case names, and a plain
  // file is listed like a folder.
  EXPECT_EQ(result.err, "Weekly\na_first\nnightly\n");
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(DumpList, AMissingFolderOrNoActiveHomePrintsNothing) {
  RunResult missing = runner.run({"dump", "list"});
  EXPECT_EQ(missing.status, 0);
  EXPECT_EQ(missing.err, "");
  runner.setEnv("ZOLT_HOME", std::nullopt);
  // With no active home, a dump path built from an empty home would be the relative data/dump.
  // This folder, with the working folder set beside it, would make such a path print "elsewhere".
  std::filesystem::create_directories(runner.home() / "data" / "dump" / "elsewhere");
  runner.setWorkingDir(runner.home());
  RunResult noHome = runner.run({"dump", "list"});
  EXPECT_EQ(noHome.status, 0);
  EXPECT_EQ(noHome.err, "");
}

TEST_F(DumpList, LoadsNoNetworkLibrary) {
  // Makes the dynamic loader report on standard error the libraries it loads while the command
  // runs.
  runner.setEnv("LD_DEBUG", "files");
  RunResult list = runner.run({"dump", "list"});
  EXPECT_EQ(list.err.find("libcurl"), std::string::npos);
  // The counterpart that proves the check above: a command that does use the network shows libcurl
  // in the same trace. Its own outcome does not matter here.
  RunResult create = runner.run({"dump", "create", "-d", "x"});
  EXPECT_NE(create.err.find("libcurl"), std::string::npos);
}

using DumpCreate = DumpCommandTest;

TEST_F(DumpCreate, SendsTheNameAndOnlyTheOptionsGiven) {
  struct Case {
    std::vector<std::string> flags;
    std::string body;
  };
  // Option values travel as the strings typed, so even "5x" is left for the server to judge.
  // "--skip-versions" is sent with its meaning turned round, true becoming includeVersions false,
  // and is left out when not given.
  const Case cases[] = {
      {{}, R"({"name":"Nightly"})"},
      {{"--max-version-age", "30"}, R"({"maxAge":"30","name":"Nightly"})"},
      {{"--max-versions", "5x", "--max-version-age", "30"},
       R"({"maxAge":"30","maxVersions":"5x","name":"Nightly"})"},
      {{"--skip-versions", "true"}, R"({"includeVersions":false,"name":"Nightly"})"},
      {{"--skip-versions", "false"}, R"({"includeVersions":true,"name":"Nightly"})"},
  };
  for (const Case& c : cases) {
    // bodySentTo expects exactly one request, so those of the previous case must go first.
    server.clearRequests();
    server.onTask("POST", "/system/dump", {TaskStep::finished(threeRepositories())});
    std::vector<std::string> args = {"dump", "create", "-d", "Nightly"};
    args.insert(args.end(), c.flags.begin(), c.flags.end());
    RunResult result = runner.run(args);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(bodySentTo("/system/dump"), c.body + "\n");
  }
}

TEST_F(DumpCreate, ReasksForAnInvalidOrClashingNameThenUsesTheTypedOne) {
  // Differs from the requested "Nightly" only in letter case, which is enough to count as a clash.
  addDump("nightly");
  server.onTask("POST", "/system/dump", {TaskStep::finished("")});
  // Each typed line answers one prompt: three names with a forbidden character, an empty line and
  // a line of blanks, which share one message, and finally a valid name.
  RunResult result = runner.run({"dump", "create", "-d", "Nightly"}, "a b\na-b\na.b\n\n   \nfresh_1\n");
  EXPECT_EQ(result.status, 0) << result.err;
  // The task finished with an empty result, which is reported as 0 repositories and a null list
  // rather than as an error.
  EXPECT_EQ(withoutDurations(result.err),
            "Dump name 'Nightly' already exists: "
            "Dump name 'a b' is not valid. Use letters, digits and underscore (_) only: "
            "Dump name 'a-b' is not valid. Use letters, digits and underscore (_) only: "
            "Dump name 'a.b' is not valid. Use letters, digits and underscore (_) only: "
            "Dump name can not be empty: "
            "Dump name can not be empty: "
            "Dumped 0 repositories in <t>:\n{\n    \"repositories\": null\n}\n\n");
  EXPECT_EQ(bodySentTo("/system/dump"), "{\"name\":\"fresh_1\"}\n");
}

TEST_F(DumpCreate, ABlankNameFromTheCommandLineAsksForOne) {
  server.onTask("POST", "/system/dump", {TaskStep::finished("")});
  RunResult result = runner.run({"dump", "create", "-d", "  "}, "n\n");
  // A blank value is treated as if no name was given: the plain question appears, not the message
  // for an empty answer.
  EXPECT_TRUE(result.err.starts_with("Dump name: ")) << result.err;
  EXPECT_EQ(bodySentTo("/system/dump"), "{\"name\":\"n\"}\n");
}

TEST_F(DumpCreate, PrintsTheSummaryAndTheRecordAfterAFinishedTask) {
  server.onTask("POST", "/system/dump", {TaskStep::finished(threeRepositories())});
  RunResult result = runner.run({"dump", "create", "-d", "n"});
  EXPECT_EQ(result.status, 0);
  // The task is finished at the first poll, so the bar goes straight from 0 to 100 percent.
  EXPECT_EQ(distinctDrawings(result.out), "\rCreating dump    0.00%\rCreating dump  100.00%\n");
  std::string entry =
      "        {\n"
      "            \"repositoryId\": \"r\",\n"
      "            \"versions\": 1,\n"
      "            \"branches\": []\n"
      "        }";
  EXPECT_EQ(withoutDurations(result.err), "Dumped 3 repositories in <t>:\n{\n    \"repositories\": [\n" +
                                              entry + ",\n" + entry + ",\n" + entry + "\n    ]\n}\n\n");
}

TEST_F(DumpCreate, AFailedTaskPrintsTheFailureAndTheEmptyRecord) {
  // One step of four is drawn as 25.00%. The failure then stops the bar there, without a drawing
  // of 100 percent.
  server.onTask("POST", "/system/dump", {TaskStep::running(1, 4), TaskStep::failed("disk full")});
  RunResult result = runner.run({"dump", "create", "-d", "n"});
  // A task that failed on the server does not change the exit status; only the text tells of it.
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "\nFailed to dump repository: disk full\n{\n    \"repositories\": null\n}\n\n");
  EXPECT_EQ(distinctDrawings(result.out), "\rCreating dump    0.00%\rCreating dump   25.00%\n");
}

using DumpLoad = DumpCommandTest;

TEST_F(DumpLoad, WithoutDumpsAsksTheWarningThenEndsWithoutARequest) {
  // The warning is asked before the dump folder is looked at, so it needs an answer even when
  // there is nothing to load.
  RunResult result = runner.run({"dump", "load"}, "y\n");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out,
            "? WARNING: This will delete all existing repositories that also present in the system-dump. "
            "Continue ? "
            "(y/N) \n");
  EXPECT_EQ(result.err, "No existing dumps found\n");
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(DumpLoad, DecliningTheWarningEndsAtOnce) {
  addDump("nightly");
  // An empty line takes the default of the (y/N) question, which is no. The named dump exists, so
  // the answer alone ends the command.
  RunResult result = runner.run({"dump", "load", "-d", "nightly"}, "\n");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(DumpLoad, AnUnmatchedNameOffersTheExistingDumps) {
  addDump("nightly");
  addDump("weekly");
  server.onTask("POST", "/system/load", {TaskStep::finished("")});
  // "-y" skips the warning, so the single line of input goes to the selection. "other" matches no
  // dump, and 2 picks the second of the listed names.
  RunResult result = runner.run({"dump", "load", "-y", "--upgrade", "-d", "other"}, "2\n");
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_TRUE(result.out.starts_with("? Select dump \n  1) nightly\n  2) weekly\n")) << result.out;
  EXPECT_EQ(bodySentTo("/system/load"), "{\"name\":\"weekly\",\"upgrade\":true}\n");
  EXPECT_TRUE(withoutDurations(result.err).starts_with("Loaded 0 repositories in <t>:\n")) << result.err;
}

TEST_F(DumpLoad, AnAbandonedSelectionEndsTheCommandAndSendsNothing) {
  addDump("nightly");
  addDump("weekly");
  // Both routes are ready to answer, so the empty request list at the end shows that the commands
  // stopped by themselves.
  server.onTask("POST", "/system/load", {TaskStep::finished("")});
  server.onTask("POST", "/system/upgrade", {TaskStep::finished("")});
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"dump", "load", "-y", "-d", "other"}, {"dump", "upgrade", "-d", "other"}}) {
    // The input is at its end at once, which the selection treats as an interrupt instead of
    // picking a dump.
    RunResult result = runner.run(args, "");
    EXPECT_EQ(result.status, 1) << args[1];
    EXPECT_TRUE(result.err.ends_with("No dump was chosen: interrupt\n")) << result.err;
  }
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(DumpLoad, NewCredentialsAreAskedAgainUntilWellFormedAndUsedForPolling) {
  addDump("nightly");
  // After the load the server knows the dump's credentials only.
  server.allowAnyAuth();
  // The returned id forms the path that the command polls, which is needed below to find the poll.
  std::string taskId = server.onTask("POST", "/system/load", {TaskStep::finished("")});
  // "nocolon" is refused for want of a colon and "fresh:pw" is typed instead. "NIGHTLY" matches
  // the folder "nightly" without regard to case, yet is sent as it was typed.
  RunResult result =
      runner.run({"dump", "load", "-y", "-d", "NIGHTLY", "--new-auth", "nocolon"}, "fresh:pw\n");
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_TRUE(result.err.starts_with("Authentication token must have the format <user>:<password>: Loaded"))
      << result.err;
  EXPECT_EQ(bodySentTo("/system/load"), "{\"name\":\"NIGHTLY\"}\n");
  // The load request itself still carries the credentials of the environment; the new ones apply
  // from the first poll on.
  EXPECT_EQ(server.requestsTo("/system/load").at(0).basicAuth(),
            std::make_pair(std::string("admin"), std::string("secret")));
  auto polls = server.requestsTo("/task/" + taskId);
  ASSERT_EQ(polls.size(), 1u);
  EXPECT_EQ(polls[0].basicAuth(), std::make_pair(std::string("fresh"), std::string("pw")));
}

using DumpUpgrade = DumpCommandTest;

TEST_F(DumpUpgrade, ReportsTheVersionsOfTheUpgrade) {
  addDump("nightly");
  struct Case {
    std::string result;
    std::string line;
  };
  // Equal versions mean there was nothing to upgrade and give a line without a duration; different
  // ones name both versions and the time taken.
  const Case cases[] = {
      {R"({"initialVersion":"7.3.1","upgradedVersion":"7.3.1"})",
       "You already have the latest version '7.3.1'\n"},
      {R"({"initialVersion":"7.0.0","upgradedVersion":"7.3.1"})",
       "Upgraded from version '7.0.0' to '7.3.1' in <t>\n"},
  };
  for (const Case& c : cases) {
    server.onTask("POST", "/system/upgrade", {TaskStep::finished(c.result)});
    RunResult result = runner.run({"dump", "up", "-d", "nightly"});
    EXPECT_EQ(result.status, 0);
    // The expected record is built from the same JSON the task returned, so each case states its
    // versions only once for the record.
    nlohmann::json record = nlohmann::json::parse(c.result);
    EXPECT_EQ(withoutDurations(result.err), c.line + "{\n    \"initialVersion\": \"" +
                                                record["initialVersion"].get<std::string>() +
                                                "\",\n    \"upgradedVersion\": \"" +
                                                record["upgradedVersion"].get<std::string>() + "\"\n}\n\n");
  }
}

TEST_F(DumpUpgrade, WithoutDumpsEndsBeforeAnyRequest) {
  // A name is given, but with no dump folder there is nothing to match it against or to offer, so
  // the command ends with status 0.
  RunResult result = runner.run({"dump", "upgrade", "-d", "nightly"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "No existing dumps found\n");
  EXPECT_TRUE(server.requests().empty());
}

}  // namespace
}  // namespace kovane::testing
