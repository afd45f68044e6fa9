// Commands run with KOVANE_CLI_OUTPUT=json, as programs read them: standard
// output carries the result alone, as one compact JSON document.
#include <re2/re2.h>

#include "dump_fixture.hpp"
#include "fakes/management_routes_app.hpp"
#include "fakes/management_routes_cms.hpp"
#include "fakes/management_routes_export.hpp"
#include "fakes/management_routes_repo.hpp"
#include "fakes/management_routes_snapshot.hpp"

namespace kovane::testing {
namespace {

// Runs commands with JSON output switched on and checks what reaches each of the two output
// streams. The constructor gives the substitute server its routes and finished tasks, and
// forPrograms() switches the setting on for a single run. firstDocument() takes the record out of
// the output meant for people, so one command can be run both ways and the results compared. The
// remaining tests cover exact bytes, failures, usage errors and questions, where standard output
// holds the result alone or nothing.
class JsonOutput : public DumpCommandTest {
 protected:
  JsonOutput() {
    installSnapshotRoutes(server, {fakeSnapshot("s1", "2019-03-01T10:00:00Z")});
    installRepoRoutes(server);
    installCmsRoutes(server);
    installAppRoutes(server);
    installExportRoutes(server);
    server.onTask("POST", "/system/dump", {TaskStep::finished(threeRepositories())});
    // The repository in this result has no "branches"; the test about questions expects the tool
    // to print it as null.
    server.onTask("POST", "/system/load",
                  {TaskStep::finished(
                      R"({"repositories":[{"repository":"r","versions":{"errors":[],"successful":2}}]})")});
    server.onTask("POST", "/system/upgrade",
                  {TaskStep::finished(R"({"initialVersion":"1.0","upgradedVersion":"2.0"})")});
    addDump("existing");
  }

  RunResult forPrograms(const std::vector<std::string>& args) {
    runner.setEnv("KOVANE_CLI_OUTPUT", "json");
    RunResult result = runner.run(args);
    // Taken back so that the next plain run prints for people again, as the tests that compare
    // both forms need.
    runner.setEnv("KOVANE_CLI_OUTPUT", std::nullopt);
    return result;
  }
};

// The first JSON document of a text, keys kept in their order.
nlohmann::ordered_json firstDocument(const std::string& text) {
  // Progress text may come before the record, so parsing starts at the first bracket. That text
  // must contain no bracket of its own.
  std::size_t start = text.find_first_of("{[");
  // Without a bracket the result is null and no failure is recorded, so it is left to the caller's
  // comparison to notice.
  if (start == std::string::npos) return nullptr;
  nlohmann::ordered_json document;
  try {
    // The document is taken to end at the last closing bracket of the same kind. Two objects in
    // one text would be cut out as one piece, fail to parse and be reported with the text, and
    // null is returned.
    std::size_t end = text.rfind(text[start] == '{' ? '}' : ']');
    document = nlohmann::ordered_json::parse(text.substr(start, end - start + 1));
  } catch (const std::exception& error) {
    ADD_FAILURE() << error.what() << " in " << text;
  }
  return document;
}

TEST_F(JsonOutput, EachResultIsTheRecordPrintedForPeopleAsOneCompactLineAlone) {
  const std::vector<std::vector<std::string>> commands = {
      {"snapshot", "list"},
      {"snapshot", "create"},
      {"snapshot", "restore", "--snapshot", "s1"},
      {"snapshot", "delete", "--snapshot", "s1"},
      {"dump", "create", "-d", "fresh"},
      {"dump", "load", "-y", "-d", "existing"},
      {"dump", "upgrade", "-d", "existing"},
      {"export", "create", "-t", "n", "--path", "r:b:/"},
      {"export", "import", "-t", "n", "--path", "r:b:/"},
      {"app", "install", "--url", "http://127.0.0.1:1/app.jar"},
      {"repo", "reindex", "-r", "system-repo", "-b", "master"},
      {"repo", "readonly", "true"},
      {"repo", "replicas", "2"},
      {"repo", "list"},
      {"cms", "reprocess", "--path", "draft:/"},
  };
  for (const std::vector<std::string>& args : commands) {
    SCOPED_TRACE(::testing::PrintToString(args));
    // Each run starts from the same snapshots: creating and deleting change them.
    installSnapshotRoutes(server, {fakeSnapshot("s1", "2019-03-01T10:00:00Z")});
    RunResult forPeople = runner.run(args);
    ASSERT_EQ(forPeople.status, 0) << forPeople.err;
    // For people the record can be on standard error, as with "repo replicas", so both streams are
    // searched.
    nlohmann::ordered_json record = firstDocument(forPeople.err + forPeople.out);

    installSnapshotRoutes(server, {fakeSnapshot("s1", "2019-03-01T10:00:00Z")});
    RunResult result = forPrograms(args);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    ASSERT_TRUE(result.out.ends_with("\n"));
    // The first newline is also the last character, which makes the output a single line.
    EXPECT_EQ(result.out.find('\n'), result.out.size() - 1) << result.out;
    // A blank after a key's colon is the sign of an indented document. A string value holding the
    // same three characters would fail here too.
    EXPECT_EQ(result.out.find("\": "), std::string::npos) << "not compact: " << result.out;
    // ordered_json compares keys in their sequence, so both outputs must agree in the order of
    // keys and not just in their values.
    EXPECT_EQ(nlohmann::ordered_json::parse(result.out), record) << result.out;
  }
}

TEST_F(JsonOutput, TheBytesOfAListingAndOfATaskResult) {
  RunResult listing = forPrograms({"snapshot", "ls"});
  // The keys are expected in the order shown, which is not alphabetical. The line break inside the
  // raw literal is the output's closing newline.
  EXPECT_EQ(listing.out,
            R"({"results":[{"name":"s1","reason":"","state":"SUCCESS","timestamp":"2019-03-01T10:00:00Z",)"
            R"("indices":["search-system-repo","search-com.kovane.cms"]}]}
)");
  RunResult upgraded = forPrograms({"dump", "upgrade", "-d", "existing"});
  EXPECT_EQ(upgraded.out, "{\"initialVersion\":\"1.0\",\"upgradedVersion\":\"2.0\"}\n");
  EXPECT_EQ(upgraded.err, "");
}

TEST_F(JsonOutput, TheDumpListIsAnArrayOfNames) {
  addDump("b_dump");
  EXPECT_EQ(forPrograms({"dump", "list"}).out, "[\"b_dump\",\"existing\"]\n");
  // With the whole dump folder gone, the list is an empty array and not an error.
  std::filesystem::remove_all(dumpFolder());
  EXPECT_EQ(forPrograms({"dump", "ls"}).out, "[]\n");
}

TEST_F(JsonOutput, AFailurePrintsNothingOnStandardOutputAndItsLineOnStandardError) {
  struct Case {
    std::vector<std::string> args;
    std::vector<TaskStep> dumpSteps;
    int status;
    std::string err;
  };
  // Registered after the constructor's routes, so that this error is the reply to the listing.
  server.on("GET", "/repo/list", Reply::error(503, "Repositories unavailable"));
  // The status alone does not tell whether the work was done: a dump task that fails or times out
  // ends with 0, while a refused request or a question that cannot be asked ends with 1. Empty
  // standard output is common to all four cases.
  const Case cases[] = {
      {{"repo", "list"}, {}, 1, "503 Repositories unavailable\n"},
      {{"dump", "create", "-d", "n"},
       {TaskStep::running(1, 2), TaskStep::failed("disk full")},
       0,
       "Failed to dump repository: disk full\n"},
      {{"dump", "create", "-d", "n"},
       {TaskStep::waiting("2020-01-01T00:00:00Z")},
       0,
       "Timeout waiting for a task\n"},
      {{"dump", "create", "-d", "bad name"},
       {},
       1,
       "Cannot ask \"Dump name 'bad name' is not valid. Use letters, digits and underscore (_) only\" with "
       "KOVANE_CLI_NO_INPUT set: give -d instead\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    if (!c.dumpSteps.empty()) server.onTask("POST", "/system/dump", c.dumpSteps);
    // "bad name" contains a blank, which leads to a question for another name. With input turned
    // off, that question becomes an error line.
    runner.setEnv("KOVANE_CLI_NO_INPUT", "1");
    RunResult result = forPrograms(c.args);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, c.err);
  }
}

TEST_F(JsonOutput, AUsageErrorIsReportedWholeOnStandardErrorWithItsStatus) {
  // The unknown flag is tried on a subcommand, on a command group and on the tool itself, beside a
  // flag without its value and a switch with a wrong one.
  const std::vector<std::vector<std::string>> commandLines = {
      {"repo", "list", "--bogus"},
      {"repo", "list", "--auth"},
      {"dump", "create", "--no-wait=maybe"},
      {"snapshot", "--bogus"},
      {"--bogus"},
  };
  for (const std::vector<std::string>& args : commandLines) {
    SCOPED_TRACE(::testing::PrintToString(args));
    RunResult forPeople = runner.run(args);
    ASSERT_EQ(forPeople.status, 1);
    ASSERT_TRUE(forPeople.out.starts_with("Incorrect Usage")) << forPeople.out;

    RunResult result = forPrograms(args);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    // The report, then the log line people see after it (its time taken out).
    static const RE2 logTime(R"(\d{4}/\d\d/\d\d \d\d:\d\d:\d\d )");
    std::string expected = forPeople.out + forPeople.err;
    std::string got = result.err;
    // Replace changes the first match only, which is enough for one log line in each text. The two
    // runs can fall into different seconds, so their times cannot be compared.
    RE2::Replace(&expected, logTime, "<time> ");
    RE2::Replace(&got, logTime, "<time> ");
    EXPECT_EQ(got, expected);
  }
  // Wrong arguments have to be found before anything is sent, in both forms of output.
  EXPECT_EQ(server.requests().size(), 0u);
}

TEST_F(JsonOutput, QuestionsAreAskedOnStandardErrorSoThatStandardOutputHoldsTheResultAlone) {
  runner.setEnv("KOVANE_CLI_OUTPUT", "json");
  RunResult loaded = runner.run({"dump", "load", "-d", "existing"}, "y\n");
  EXPECT_EQ(loaded.status, 0);
  EXPECT_EQ(loaded.out,
            "{\"repositories\":[{\"repository\":\"r\",\"versions\":{\"errors\":[],\"successful\":2},"
            "\"branches\":null}]}\n");
  EXPECT_NE(loaded.err.find("Continue ? (y/N) "), std::string::npos) << loaded.err;

  // No snapshot is named, so the user picks from a list, and "1" is s1, the only one installed.
  RunResult restored = runner.run({"snapshot", "restore"}, "1\n");
  EXPECT_EQ(restored.status, 0);
  EXPECT_TRUE(restored.out.starts_with("{\"message\":\"Restored\",")) << restored.out;
  EXPECT_EQ(restored.out.find('\n'), restored.out.size() - 1) << restored.out;
  EXPECT_NE(restored.err.find("1) s1\n"), std::string::npos) << restored.err;
}

TEST_F(JsonOutput, OtherValuesLeaveTheOutputForPeople) {
  // The value is matched with its case: "JSON" is not "json", so the record goes to standard
  // error, indented, after the progress line.
  runner.setEnv("KOVANE_CLI_OUTPUT", "JSON");
  RunResult result = runner.run({"repo", "replicas", "2"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "");
  EXPECT_TRUE(withoutSpinnerFrames(result.err).starts_with("\rSetting replicas number to 2...Done\n{\n"))
      << result.err;
}

}  // namespace
}  // namespace kovane::testing
